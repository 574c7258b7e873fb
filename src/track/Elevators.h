#pragma once
// Moving platforms and gates. An elevator platform runs its clip while the car stands on it
// and starts again when a run ends with the car still there; the clip is stepped with the
// physics, so the car on the platform rides a smooth motion. A horizontal elevator also takes
// the car along as a child while it is on board. A gate swings open when the car comes near.

#include <string>

#include "engine/Object.h"

namespace engine {
class Animation;
class VehicleController;
}  // namespace engine

class ElevatorMover : public engine::Behaviour {
public:
    engine::Ref<engine::Animation> elevatorAnimator;
    std::string AnimationName;

    // The clip's run is under way (the elevator is playing).
    bool running() const { return running_; }
    float runTime() const { return time_; }

    void OnTriggerStay(engine::Collider& other) override;
    void FixedUpdate() override;

private:
    void StartRun();
    bool running_ = false;
    float time_ = 0.0f;
    float length_ = 0.0f;
    bool warned_ = false;
};

class HorizontalElevator : public engine::Behaviour {
public:
    engine::Ref<engine::VehicleController> component;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

class GateController : public engine::Behaviour {
public:
    static constexpr const char* kClipName = "gate|ArmatureAction";
    engine::Ref<engine::Animation> anim;
    bool opened() const { return opened_; }

    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool opened_ = false;
};
