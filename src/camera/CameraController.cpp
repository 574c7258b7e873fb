/*
 * Passes the game's camera requests to the vehicle camera rig on the same object and plays the
 * pick-up particles. SetTarget and SetCamera both reach the rig through Rig(), which looks it up
 * when the reference is empty and fills vacant mode slots, so neither depends on OnEnable having
 * run. Without a rig no view changes.
 */
#include "camera/CameraController.h"

#include <memory>

#include "camera/CameraMouseOrbit.h"
#include "camera/CameraSmoothFollow.h"
#include "engine/Particles.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehicleController.h"

using namespace engine;

void CameraController::Awake() {
    Instance = this;
    Rig();
}

void CameraController::OnEnable() {
    if (tookRig_) return;
    tookRig_ = true;
    vehicleCamera = GetComponent<VehicleCamera>();
    Rig();
}

VehicleCamera* CameraController::Rig() {
    if (!vehicleCamera) vehicleCamera = GetComponent<VehicleCamera>();
    VehicleCamera* rig = vehicleCamera.get();
    if (!rig) return nullptr;
    // A scene may bring its own tuned modes; the game's defaults fill empty slots.
    if (!rig->mode(VehicleCamera::kSmoothFollow)) rig->SetMode(VehicleCamera::kSmoothFollow, std::make_unique<CameraSmoothFollow>());
    // Filling only an empty slot matters because Rig() runs on every request: a new orbit each
    // time would lose its current angle and height.
    if (!rig->mode(VehicleCamera::kOrbit)) rig->SetMode(VehicleCamera::kOrbit, std::make_unique<CameraMouseOrbit>());
    return rig;
}

void CameraController::SetTarget(GameObject* target) {
    if (!target) return;
    // Empty when the target has no VehicleController; the rig follows the target's transform all
    // the same.
    currentCar = target->GetComponent<VehicleController>();
    if (VehicleCamera* rig = Rig()) rig->target = &target->transform();
}

void CameraController::SetCamera(CamMode mode) {
    VehicleCamera* rig = Rig();
    if (!rig) return;
    rig->set_enabled(true);
    rig->SetCamera(mode);
}

void CameraController::WindParticle() {
    if (ParticleSystem* p = windParticle.get()) p->Play();
}

void CameraController::NosParitcle() {
    if (ParticleSystem* p = nosParticle.get()) p->Play();
}

void CameraController::CoinParticle() {
    if (ParticleSystem* p = coinParticle.get()) p->Play();
    StartSequence(CoinAfterSparkle());
}

Sequence CameraController::CoinAfterSparkle() {
    co_await WaitRealtime(kCoinSecondEmissionDelay);
    // The reference is read again after the wait, as it may have changed meanwhile.
    if (ParticleSystem* p = coinParticle.get()) p->Emit(1);
}
