#pragma once
// The blast that throws the car when it touches an object tagged "Accident": the car's own
// drive stops for a second while the blast lifts it, with flames, debris and a bang. The
// accident piece itself decides what the hit costs (its solid part crashes the car).

#include "engine/Object.h"

namespace engine {
class AudioSource;
class Rigidbody;
class VehicleController;
class EngineSound;
}  // namespace engine

class CarExplosion : public engine::Behaviour {
public:
    static constexpr float kForce = 15000.0f;
    static constexpr float kRadius = 100.0f;
    static constexpr float kUpwardsModifier = 10.0f;
    static constexpr float kRecoverySeconds = 1.0f;

    engine::Ref<engine::GameObject> ExplosionParticleRig;
    engine::Ref<engine::Rigidbody> mRigidBody;
    engine::Ref<engine::Behaviour> mVehicleAudio;
    engine::Ref<engine::AudioSource> ExplosionSFX;
    engine::Ref<engine::VehicleController> vehicle;
    bool isExploded = false;

    int blastCount() const { return blasts_; }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override { OnTriggerEnter(other); }

private:
    engine::Sequence Recover();
    int blasts_ = 0;
};
