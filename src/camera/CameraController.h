#pragma once
// The main camera's entry point for the rest of the game: which car to follow, which view to
// show, and the screen-space pick-up effects played in front of the camera.

#include "camera/CamMode.h"
#include "engine/Object.h"
#include "engine/Sequence.h"

namespace engine {
class ParticleSystem;
class VehicleController;
class VehicleCamera;
}

class CameraController : public engine::Behaviour {
public:
    // Real time between the coin flash and its after-sparkle (runs while the game is paused).
    static constexpr float kCoinSecondEmissionDelay = 0.3f;

    static inline engine::Ref<CameraController> Instance;

    engine::Ref<engine::ParticleSystem> windParticle;
    engine::Ref<engine::ParticleSystem> nosParticle;
    engine::Ref<engine::ParticleSystem> coinParticle;
    engine::Ref<engine::VehicleController> currentCar;
    engine::Ref<engine::VehicleCamera> vehicleCamera;

    // Follows a freshly spawned car.
    void SetTarget(engine::GameObject* target);
    // Switches the rig on and asks it for a view.
    void SetCamera(CamMode mode);
    void WindParticle();
    void NosParitcle();
    void CoinParticle();

    void Awake() override;
    void OnEnable() override;

private:
    engine::Sequence CoinAfterSparkle();
    // The rig on this object, with the game's chase and orbit cameras in their slots.
    engine::VehicleCamera* Rig();
    bool tookRig_ = false;
};
