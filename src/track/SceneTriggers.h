#pragma once
// Triggers that change the scene around the car: things that vanish some time after the car
// touched them, things hidden from the start, things that appear when the car arrives, and a
// squirrel that starts running the first time anything passes.

#include <vector>

#include "engine/Object.h"

namespace engine {
class Animation;
}

class ObjectDestroyer : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Root;
    int Duration = 10;  // seconds

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Begin();
    engine::Sequence HideLater();
};

class ObjectHider : public engine::Behaviour {
public:
    void OnEnable() override;

private:
    bool hidOnce_ = false;
};

class SetActiveAfterTrigger : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> ObjectsToShow;  // entries may be absent

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Show();
};

class SquirrelController : public engine::Behaviour {
public:
    engine::Ref<engine::Animation> _animator;

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
