#pragma once
// Things the car picks up on the way that are not coins or nitro: clocks that give the player
// time back, and decorative spinning pick-ups that fly to the corner of the screen.

#include "engine/Object.h"

namespace engine {
class ParticleSystem;
}

// A clock pick-up: the run clock goes back by the configured bonus ("+5").
class Timer : public engine::Behaviour {
public:
    static constexpr float kSpinDegreesPerSecond = 150.0f;
    bool picked = false;
    // What turns: the clock's look, under the still trigger (no pose for the physics to take
    // every step). Unset, the pick-up's own object turns.
    engine::Ref<engine::Transform> spin;

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Sequence Vanish();
};

class FixItem : public engine::Behaviour {
public:
    static constexpr float kSpinDegreesPerSecond = 150.0f;
    engine::Ref<engine::ParticleSystem> Glow;
    engine::Ref<engine::ParticleSystem> Sparkle;
    // As for the clock: the gear turns under a still trigger.
    engine::Ref<engine::Transform> spin;

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool taken_ = false;
};
