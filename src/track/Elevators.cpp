#include "track/Elevators.h"

#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "level/PlayerContact.h"
#include "physics/Collider.h"
#include "vehicle/VehicleController.h"

using namespace engine;

// --- ElevatorMover -------------------------------------------------------------------------------

void ElevatorMover::OnTriggerStay(Collider& other) {
    if (!IsPlayer(other)) return;
    Animation* animation = elevatorAnimator.get();
    if (!animation) {
        if (!warned_) Debug::LogWarning("ElevatorMover on " + name() + " has no elevator animation; it cannot move");
        warned_ = true;
        return;
    }
    if (!animation->IsPlaying(AnimationName) || !running_) StartRun();
}

void ElevatorMover::StartRun() {
    Animation& animation = *elevatorAnimator;
    const AnimationClip* clip = animation.GetClip(AnimationName);
    if (!clip) {
        if (!warned_) Debug::LogWarning("ElevatorMover on " + name() + ": no clip " + AnimationName);
        warned_ = true;
        return;
    }
    // Played held: the physics steps below move the platform, not the frames.
    animation.speed = 0.0f;
    if (!animation.Play(AnimationName)) return;
    running_ = true;
    time_ = 0.0f;
    length_ = clip->length();
}

void ElevatorMover::FixedUpdate() {
    if (!running_) return;
    Animation* animation = elevatorAnimator.get();
    if (!animation || !animation->IsPlaying(AnimationName)) {
        running_ = false;
        return;
    }
    time_ += Time::fixedDeltaTime;
    animation->Sample(AnimationName, time_);
    if (time_ >= length_) {
        running_ = false;
        animation->Stop(AnimationName);
    }
}

// --- HorizontalElevator --------------------------------------------------------------------------

void HorizontalElevator::OnTriggerEnter(Collider& other) {
    if (!IsPlayer(other)) return;
    auto* car = other.gameObject().GetComponentInParent<VehicleController>();
    if (!car) return;
    component = car;
    car->transform().SetParent(&transform(), true);
}

void HorizontalElevator::OnTriggerExit(Collider& other) {
    if (!IsPlayer(other)) return;
    VehicleController* car = component.get();
    if (!car || !car->isActiveAndEnabled()) return;
    if (car->transform().parent() == &transform()) car->transform().SetParent(nullptr, true);
}

// --- GateController ------------------------------------------------------------------------------

void GateController::OnTriggerEnter(Collider& other) {
    if (!IsPlayer(other)) return;
    if (Animation* animation = anim.get()) {
        if (animation->Play(kClipName)) opened_ = true;
    } else {
        Debug::LogWarning("GateController on " + name() + " has no gate animation; the gate stays shut");
    }
}
