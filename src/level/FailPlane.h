#pragma once
// The wide plane under the whole track. A car that falls onto it crashes: the camera flies back
// up the track, the car bursts and shrinks away, and the session offers a revive or fails.

#include "engine/Object.h"
#include "engine/Sequence.h"

namespace engine {
class ParticleSystem;
}

class FailPlane : public engine::Behaviour {
public:
    // Set by the scene author: the burst played where the car lands.
    engine::Ref<engine::ParticleSystem> failParticleSystem;

    // How far below the lowest road the plane lies.
    static constexpr float kDepthBelowRoad = 35.0f;
    // A second landing within this time is the same fall.
    static constexpr float kRearmSeconds = 1.5f;
    static constexpr float kShrinkDelay = 0.2f;
    static constexpr float kShrinkSeconds = 0.8f;
    static constexpr float kHideAfterRealSeconds = 1.0f;

    // Called by the map loader once the track stands.
    void LoadFailPlane();
    void ResetPlane();

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

    bool isExploded() const { return _exploded; }
    // Falls caught since the scene started (telemetry and tests).
    int catchCount() const { return catches_; }

private:
    void Result();
    void Explode();
    engine::Sequence HideCar(engine::Ref<engine::GameObject> car);

    bool _exploded = false;
    int catches_ = 0;
};
