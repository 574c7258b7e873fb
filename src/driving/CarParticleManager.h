#pragma once
// Dust thrown up behind the rear wheels: denser the faster the car goes, and only from a side
// whose wheel touches the road.

#include <vector>

#include "engine/Object.h"

namespace engine {
class ParticleSystem;
class VehicleController;
class WheelCollider;
}  // namespace engine

class CarParticleManager : public engine::Behaviour {
public:
    static constexpr float kDustSpeed = 3.0f;
    engine::Ref<engine::ParticleSystem> leftRearParticle;
    engine::Ref<engine::ParticleSystem> rightRearParticle;
    std::vector<engine::Ref<engine::WheelCollider>> wheelColliders;

    void OnEnable() override;
    void Update() override;

private:
    engine::Ref<engine::VehicleController> car_;
};
