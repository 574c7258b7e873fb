/*
 * Takes the car out of the player's hands at the line and ends the level. The trigger starts two
 * sequences that run side by side. AutoPilot moves autoPilotStage on by timed steps, and
 * FixedUpdate turns the current stage into pedal and steering input. FinishShot meanwhile handles
 * the cameras and then reports the finish to the session.
 */
#include "level/FinishPoint.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraController.h"
#include "camera/SuccessCameraController.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "level/LevelController.h"
#include "level/LevelLinks.h"
#include "level/PlayerContact.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehicleController.h"

using namespace engine;

void FinishPoint::Start() {
    if (FinishLineBorderVfx) FinishLineBorderVfx->SetActive(false);
    _level = GetComponentInParent<LevelController>();
}

// Looked up on demand rather than in Start, since the session may not have a car yet at that
// point. Once found it is kept; with no car the result is null, which callers must check.
VehicleController* FinishPoint::Controller() {
    if (!_controller && _level && _level->car) _controller = _level->car->GetComponent<VehicleController>();
    return _controller.get();
}

void FinishPoint::FixedUpdate() {
    VehicleController* vehicle = Controller();
    if (!StageStarted || !vehicle) return;
    // Clearing all three inputs first means a stage sets just its own, and nothing carries over
    // from the stage before or from the player.
    vehicle->throttleInput = 0.0f;
    vehicle->steerInput = 0.0f;
    vehicle->brakeInput = 0.0f;
    switch (autoPilotStage) {
        case AutoPilotStates::Throttle: vehicle->throttleInput = 1.0f; break;
        // Positive steering turns right: the names are the other way round, and either swerve
        // is as likely, so the car's path does not care.
        case AutoPilotStates::SteerLeft: vehicle->steerInput = kSwerveSteer; break;
        case AutoPilotStates::SteerRight: vehicle->steerInput = -kSwerveSteer; break;
        case AutoPilotStates::Brake: vehicle->brakeInput = 1.0f; break;
        case AutoPilotStates::Idle: break;
    }
}

void FinishPoint::OnTriggerEnter(Collider& other) {
    if (!IsPlayer(other) || reached) return;
    AudioLink::Finish();
    reached = true;
    StageStarted = true;
    if (auto* own = GetComponent<Collider>()) own->set_enabled(false);
    if (FinishLineBorderVfx) FinishLineBorderVfx->SetActive(true);
    StartSequence(AutoPilot());
    StartSequence(FinishShot());
}

Sequence FinishPoint::AutoPilot() {
    VehicleController* vehicle = Controller();
    if (vehicle) vehicle->nitroInput = 0.0f;
    autoPilotStage = AutoPilotStates::Throttle;
    // A fast car gets a shorter push: about a tenth of a unit along the track either way.
    float pushSeconds = kLongestThrottle;
    if (vehicle) {
        if (Rigidbody* body = vehicle->rigidbody()) {
            const float vz = std::fabs(body->velocity().z);
            // The push lasts 1 / vz seconds, capped at 0.1: a speed of 20 gives 0.05, while 5
            // would give 0.2 and is cut to 0.1. A car with no speed along z keeps the cap, so
            // there is no division by zero.
            if (vz > 0.0f) pushSeconds = std::min(1.0f / vz, kLongestThrottle);
        }
    }
    co_await Wait(pushSeconds);

    autoPilotStage = Random::Range(0, 2) == 0 ? AutoPilotStates::SteerRight : AutoPilotStates::SteerLeft;
    co_await Wait(kSwerveSeconds);

    // The controller is asked for again because the pointer taken before the waits may be out of
    // date.
    if (VehicleController* braking = Controller()) braking->maxBrakeForce = kFinishBrakeForce;
    // The car brakes from here until the session pauses it.
    autoPilotStage = AutoPilotStates::Brake;
}

Sequence FinishPoint::FinishShot() {
    if (auto cameras = CameraController::Instance) cameras->SetCamera(CamMode::LookAt);
    co_await Wait(kShotSeconds);

    auto cameras = CameraController::Instance;
    Camera* mainCamera = Camera::main();
    if (cameras && cameras->currentCar && mainCamera) {
        GameObject& cameraObject = mainCamera->gameObject();
        auto* closeUp = cameraObject.GetComponent<SuccessCameraController>();
        // The target is set before the close-up is enabled, so it has one when it starts to run.
        if (closeUp) closeUp->Target = &cameras->currentCar->transform();
        if (auto* rig = cameraObject.GetComponent<VehicleCamera>()) rig->set_enabled(false);
        if (closeUp) {
            closeUp->set_enabled(true);
            closeUp->rotateAround = true;
            closeUp->isPlayCameraEffect = true;
        }
    }
    // The finish is booked whether or not there is a camera to show it.
    if (_level) _level->FinishLevel();
}
