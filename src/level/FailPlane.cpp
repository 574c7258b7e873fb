/*
 * Catches a car that has dropped off the track and stages its crash. Solid contacts and trigger
 * contacts both end in Result, where _exploded lets the first one through and holds off the rest
 * until the ResetPlane timer clears it. Result swaps the camera behaviour, then Explode tells the
 * session and starts the burst, the shrinking and the delayed hiding of the car.
 */
#include "level/FailPlane.h"

#include <limits>

#include "camera/FailCameraController.h"
#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "engine/Tween.h"
#include "level/LevelController.h"
#include "level/PlayerContact.h"
#include "vehicle/VehicleCamera.h"

using namespace engine;

void FailPlane::LoadFailPlane() {
    // With no road at all the plane goes out of reach instead of somewhere arbitrary.
    float lowest = std::numeric_limits<float>::max();
    for (GameObject* go : AllGameObjects()) {
        if (go->isDestroyPending() || !go->activeInHierarchy() || !go->CompareTag("Road")) continue;
        // Road pieces at heights 4 and -2 put the plane at -2 - 35 = -37.
        lowest = std::min(lowest, go->transform().position().y);
    }
    const Vector3 here = transform().position();
    transform().set_position(Vector3(here.x, lowest - kDepthBelowRoad, here.z));
    gameObject().SetActive(true);
    _exploded = false;
}

void FailPlane::ResetPlane() { _exploded = false; }

void FailPlane::OnCollisionEnter(const Collision& collision) {
    if (IsPlayer(collision)) Result();
}

void FailPlane::OnTriggerEnter(Collider& other) {
    if (IsPlayer(other)) Result();
}

void FailPlane::Result() {
    if (_exploded) return;
    Camera* mainCamera = Camera::main();
    if (mainCamera)
        if (auto* rig = mainCamera->GetComponent<VehicleCamera>()) rig->set_enabled(false);
    _exploded = true;
    catches_ += 1;
    if (mainCamera)
        if (auto* rewind = mainCamera->GetComponent<FailCameraController>()) rewind->CreateRewindEffect();
    Explode();
    Invoke([this] { ResetPlane(); }, kRearmSeconds, "ResetPlane");
}

void FailPlane::Explode() {
    auto level = LevelController::Instance;
    if (!level) return;
    level->CrashCar();
    GameObject* car = level->car.get();
    if (!car) return;
    if (failParticleSystem) {
        failParticleSystem->transform().set_position(car->transform().position());
        failParticleSystem->Play();
    }
    // The shrink ends 0.2 + 0.8 = 1 second from now, which is also how long HideCar waits before
    // switching the car off.
    Tweens::CreateSequence().AppendInterval(kShrinkDelay).Append(Tweens::Scale(car->transform(), 0.0f, kShrinkSeconds));
    StartSequence(HideCar(car));
}

// The car is tested after the wait because it may be gone by then.
Sequence FailPlane::HideCar(Ref<GameObject> car) {
    co_await WaitRealtime(kHideAfterRealSeconds);
    if (car) car->SetActive(false);
}
