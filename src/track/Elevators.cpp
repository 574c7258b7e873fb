/*
 * Trigger contacts drive the platforms and the gate. The mover's contact only starts a run;
 * FixedUpdate then carries it to the clip's end, even if the car leaves. The horizontal elevator
 * moves nothing itself and only changes the car's parent.
 */
#include "track/Elevators.h"

#include <algorithm>

#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "level/PlayerContact.h"
#include "physics/Collider.h"
#include "vehicle/VehicleController.h"

using namespace engine;

// --- ElevatorMover -------------------------------------------------------------------------------

void ElevatorMover::OnTriggerStay(Collider& other) {
    // Stay contacts repeat while the car is aboard, so the running flag keeps a run from
    // restarting midway.
    if (!IsPlayer(other) || running_) return;
    if (!elevatorAnimator) {
        // One flag covers both warnings of this class; without it the repeated contacts would
        // flood the log.
        if (!warned_) Debug::LogWarning("ElevatorMover on " + name() + " has no elevator animation; it cannot move");
        warned_ = true;
        return;
    }
    StartRun();
}

void ElevatorMover::StartRun() {
    const AnimationClip* clip = elevatorAnimator->GetClip(AnimationName);
    if (!clip) {
        if (!warned_) Debug::LogWarning("ElevatorMover on " + name() + ": no clip " + AnimationName);
        warned_ = true;
        return;
    }
    // The clip is played here, one sample per physics step, rather than by the animation's
    // own frame clock: the platform then moves in step with the car riding it.
    running_ = true;
    time_ = 0.0f;
    length_ = clip->length();
    elevatorAnimator->Sample(AnimationName, 0.0f);
}

void ElevatorMover::FixedUpdate() {
    if (!running_) return;
    Animation* animation = elevatorAnimator.get();
    if (!animation) {
        running_ = false;
        return;
    }
    // The cut makes the last sample land exactly on the clip's end: with 0.02 s steps and a 1.01 s
    // clip, step 51 gives 1.01, not 1.02.
    time_ = std::min(time_ + Time::fixedDeltaTime, length_);
    animation->Sample(AnimationName, time_);
    // A run that ends with the car still aboard starts again in the next step.
    if (time_ >= length_) running_ = false;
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
    // Detaches only a car that is still this platform's child; one that has since been given
    // another parent keeps it.
    if (car->transform().parent() == &transform()) car->transform().SetParent(nullptr, true);
}

// --- GateController ------------------------------------------------------------------------------

void GateController::OnTriggerEnter(Collider& other) {
    if (!IsPlayer(other)) return;
    if (Animation* animation = anim.get()) {
        // Marked open only if the clip really started. The flag does not block later entries,
        // which play the clip again.
        if (animation->Play(kClipName)) opened_ = true;
    } else {
        Debug::LogWarning("GateController on " + name() + " has no gate animation; the gate stays shut");
    }
}
