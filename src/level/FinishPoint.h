#pragma once
// The finish line. When the car crosses it the player's controls are taken away: the car gets
// a short burst of throttle, a small swerve and then full brakes, while the camera first
// watches it and then moves in for the close-up; two seconds after the line the finish is
// booked.

#include <cstdint>

#include "engine/Object.h"
#include "engine/Sequence.h"

class LevelController;
namespace engine {
class VehicleController;
}

// What the automatic stop does to the car in each physics step.
enum class AutoPilotStates : std::int32_t { Idle = 0, Throttle = 1, SteerLeft = 2, SteerRight = 3, Brake = 4 };

class FinishPoint : public engine::Behaviour {
public:
    // Set by the scene author: the border effect that lights up when the line is crossed.
    engine::Ref<engine::GameObject> FinishLineBorderVfx;
    // Carried by the template; the finish does not use it.
    engine::Ref<engine::GameObject> FinishText;

    static constexpr float kLongestThrottle = 0.1f;
    static constexpr float kSwerveSeconds = 0.1f;
    static constexpr float kSwerveSteer = 0.5f;
    static constexpr float kFinishBrakeForce = 15000.0f;
    static constexpr float kShotSeconds = 2.0f;

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    AutoPilotStates stage() const { return autoPilotStage; }
    bool isReached() const { return reached; }

private:
    engine::Sequence AutoPilot();
    engine::Sequence FinishShot();
    engine::VehicleController* Controller();

    engine::Ref<LevelController> _level;
    engine::Ref<engine::VehicleController> _controller;
    AutoPilotStates autoPilotStage = AutoPilotStates::Idle;
    bool reached = false;
    bool StageStarted = false;
};
