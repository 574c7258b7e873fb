#pragma once
// The nitro things on the track: the tub that fills the tank when the car drives through it,
// and the hint bar that makes the HUD's nitro button pulse the first time anything passes.

#include "engine/Object.h"

namespace engine {
class BoxCollider;
}

class NosTub : public engine::Behaviour {
public:
    static constexpr float kSpinDegreesPerSecond = 150.0f;
    bool isCollected = false;
    engine::Ref<engine::BoxCollider> trigger;
    // What turns: the bottle, under the still trigger. Unset, the tub's own object turns.
    engine::Ref<engine::Transform> spin;

    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Sequence HideAndReport();
};

class NosBar : public engine::Behaviour {
public:
    bool isTriggered = false;
    void OnTriggerEnter(engine::Collider& other) override;
};
