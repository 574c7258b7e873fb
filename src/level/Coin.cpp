#include "level/Coin.h"

#include "camera/CameraController.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "engine/Time.h"
#include "level/LevelController.h"
#include "level/LevelLinks.h"
#include "level/PlayerContact.h"
#include "physics/Collider.h"
#include "vehicle/VehicleController.h"

using namespace engine;

void Coin::Start() {
    isMove = false;
    coinRadius = kMagnetRadius;
    coinCollect = kCollectDistance;
    Transform& look = coinRenderer ? coinRenderer->transform() : transform();
    look.Rotate(Vector3(0, static_cast<float>(Random::Range(0, 180)), 0), true);
}

void Coin::Update() {
    // Coins off screen stay still: neither spinning nor flying costs anything there. Whether
    // one is on screen does not hang on how far it has turned.
    MeshRenderer* look = coinRenderer.get();
    if (!look || !look->isVisibleAnyTurn()) return;
    // The look spins; where it sits on a child of its own, the trigger stays still and costs
    // the physics nothing.
    look->transform().RotateBy(spin_(kSpinDegreesPerSecond * Time::deltaTime), true);

    auto level = LevelController::Instance;
    if (!level || !level->levelModel->magnet || picked) return;
    // The magnet pulls towards the car the camera follows.
    auto cameras = CameraController::Instance;
    if (!cameras || !cameras->currentCar) return;
    carPosition = cameras->currentCar->transform().position();
    const float distance = Vector3::Distance(carPosition, transform().position());
    if (distance <= coinCollect) {
        Collect();
        return;
    }
    if (distance <= coinRadius && !isMove) isMove = true;
    if (isMove) {
        // Aimed afresh every frame at where the car is now, so the coin chases a moving car.
        flight_.Kill();
        flight_ = Tweens::Move(transform(), carPosition + kFlightAim, kFlightSeconds);
    }
}

void Coin::OnTriggerEnter(Collider& other) {
    if (IsPlayer(other) && !picked) Collect();
}

void Coin::Collect() {
    if (picked) return;
    picked = true;
    flight_.Kill();
    if (auto* box = GetComponent<BoxCollider>()) box->set_enabled(false);
    Transform* piece = transform().parent();
    (piece ? piece->gameObject() : gameObject()).SetActive(false);
    AudioLink::ItemCoin();
    if (auto cameras = CameraController::Instance) cameras->CoinParticle();
    HudLink::PlayGetCoinAnimation();
    if (auto level = LevelController::Instance) level->collectedCoin += 1;
}

void Coin::OnDestroy() { Tweens::Kill(&transform()); }
