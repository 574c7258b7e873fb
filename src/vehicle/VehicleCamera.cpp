/*
 * Runs the camera modes as a small state machine. Requests only change currentMode; LateUpdate
 * compares it with lastMode_, the mode last enabled, and carries out the switch. It refreshes the
 * target and offset first, so the mode steps of that frame work from current values. Slots may be
 * empty and the target may be null.
 */
#include "vehicle/VehicleCamera.h"

#include "engine/Time.h"
#include "physics/Rigidbody.h"
#include "vehicle/VehicleController.h"

namespace engine {

// --- Built-in modes ---------------------------------------------------------------------------

void CameraAttachTo::Update(Transform& camera, Transform* target, Vector3) {
    // A mount works even without a target, so it is tried before the null check.
    if (Transform* mount = attachTarget.get()) {
        camera.set_position(mount->position());
        camera.set_rotation(mount->rotation());
        return;
    }
    if (!target) return;
    camera.set_position(target->TransformPoint(localPosition));
    camera.set_rotation(target->rotation());
}

void CameraLookAt::Reset(Transform& camera, Transform* target, Vector3 targetOffset) {
    // Turns at once, so entering this mode does not begin with a slow swing from the previous
    // view.
    if (target) camera.LookAt(target->position() + targetOffset);
}

void CameraLookAt::Update(Transform& camera, Transform* target, Vector3 targetOffset) {
    if (!target) return;
    Vector3 dir = target->position() + targetOffset - camera.position();
    // Within 0.1 mm of the aimed point there is no usable direction, so the rotation is kept.
    if (dir.sqrMagnitude() < 1e-8f) return;
    Quaternion wanted = Quaternion::LookRotation(dir);
    // With damping 6 and a 0.02 s frame, the view covers 12% of the remaining turn; the clamp
    // keeps a long frame from overshooting.
    camera.set_rotation(Quaternion::Slerp(camera.rotation(), wanted, Mathf::Clamp01(damping * Time::deltaTime)));
}

// --- The rig ----------------------------------------------------------------------------------

VehicleCamera::VehicleCamera() {
    modes_[kAttachTo] = std::make_unique<CameraAttachTo>();
    modes_[kLookAt] = std::make_unique<CameraLookAt>();
}

VehicleCamera::~VehicleCamera() = default;

VehicleCameraMode* VehicleCamera::mode(int index) const {
    return index >= 0 && index < kModeCount ? modes_[static_cast<size_t>(index)].get() : nullptr;
}

// A C++ remainder keeps the sign of the dividend: -1 % 4 is -1, and adding 4 before the second
// remainder gives 3.
int VehicleCamera::WrappedMode() const { return ((currentMode % kModeCount) + kModeCount) % kModeCount; }

Rigidbody* VehicleCamera::targetRigidbody() const { return targetBody_.get(); }

void VehicleCamera::SetMode(int index, std::unique_ptr<VehicleCameraMode> newMode) {
    if (index < 0 || index >= kModeCount) return;
    VehicleCameraMode* m = newMode.get();
    Transform* t = acquiredTarget_.get();
    // The outgoing mode needs its disable step now, because the assignment below destroys it.
    if (running_ && index == lastMode_)
        if (VehicleCameraMode* old = modes_[static_cast<size_t>(index)].get())
            old->OnDisable(transform(), t, targetOffset_);
    modes_[static_cast<size_t>(index)] = std::move(newMode);
    // On a stopped rig, the next OnEnable initialises the mode and passes it the view
    // configuration.
    if (!running_ || !m) return;
    m->Initialize(transform());
    if (t)
        if (auto* car = t->gameObject().GetComponent<VehicleController>()) m->SetViewConfiguration(car->viewConfiguration);
    // Tests lastMode_ rather than currentMode: if a switch to this slot is still pending,
    // LateUpdate will enable the mode, and doing it here too would enable it twice.
    if (index == lastMode_) {
        m->OnEnable(transform(), t, targetOffset_);
        m->Reset(transform(), t, targetOffset_);
    }
}

void VehicleCamera::AcquireTarget() {
    acquiredTarget_ = target;
    // Cleared first, so a target without a body does not inherit the previous car's centre of
    // mass.
    targetBody_.reset();
    Transform* t = acquiredTarget_.get();
    if (!t) return;
    if (auto* car = t->gameObject().GetComponent<VehicleController>())
        for (auto& m : modes_)
            if (m) m->SetViewConfiguration(car->viewConfiguration);
    Rigidbody* body = t->gameObject().GetComponent<Rigidbody>();
    if (!body) body = t->gameObject().GetComponentInParent<Rigidbody>();
    targetBody_ = body;
}

void VehicleCamera::ComputeTargetOffset() {
    Transform* t = acquiredTarget_.get();
    if (!t) {
        targetOffset_ = {};
        return;
    }
    // The camera aims at the car's centre of mass, which stays put while the body rolls
    // about it; a car without a body is aimed at its root.
    Vector3 offset;
    // For an unrotated car with the default settings this offset is (0, 0.35, 0.05); a
    // targetHeight of 0.5 then lifts y to 0.85.
    if (Rigidbody* body = targetBody_.get()) offset = body->worldCenterOfMass() - t->position();
    targetOffset_ = offset + Vector3::up() * targetHeight;
}

void VehicleCamera::OnEnable() {
    running_ = true;
    for (auto& m : modes_)
        if (m) m->Initialize(transform());
    // Follows the Initialize calls so that modes receive the view configuration afterwards, and
    // precedes the offset, which needs the acquired body.
    AcquireTarget();
    ComputeTargetOffset();
    currentMode = WrappedMode();
    // Marks the mode as already entered, so the first LateUpdate does not enable and reset it
    // again.
    lastMode_ = currentMode;
    if (VehicleCameraMode* m = mode(currentMode)) {
        m->OnEnable(transform(), acquiredTarget_.get(), targetOffset_);
        m->Reset(transform(), acquiredTarget_.get(), targetOffset_);
    }
}

void VehicleCamera::OnDisable() {
    // A requested switch may not have happened yet, so the mode to disable is the one last
    // entered.
    if (VehicleCameraMode* m = mode(lastMode_)) m->OnDisable(transform(), acquiredTarget_.get(), targetOffset_);
    running_ = false;
}

void VehicleCamera::SetCamera(CamMode request) {
    switch (request) {
        case CamMode::Top: currentMode = kOrbit; return;
        case CamMode::LookAt: currentMode = kLookAt; return;
        case CamMode::Follow:
        case CamMode::Driver: break;
    }
    currentMode = kSmoothFollow;
    // The chase camera starts from the car's own view values again (its distance and height
    // drift while it runs).
    if (Transform* t = target.get())
        if (auto* car = t->gameObject().GetComponent<VehicleController>())
            if (VehicleCameraMode* m = mode(kSmoothFollow)) m->SetViewConfiguration(car->viewConfiguration);
}

void VehicleCamera::NextCameraMode() {
    if (!isActiveAndEnabled()) return;
    currentMode = (WrappedMode() + 1) % kModeCount;
}

void VehicleCamera::Update() {
    if (nextModeKey != KeyCode::None && Input::GetKeyDown(nextModeKey)) NextCameraMode();
}

void VehicleCamera::LateUpdate() {
    if (acquiredTarget_.get() != target.get()) AcquireTarget();
    ComputeTargetOffset();
    currentMode = WrappedMode();
    Transform* t = acquiredTarget_.get();
    if (currentMode != lastMode_) {
        if (VehicleCameraMode* old = mode(lastMode_)) old->OnDisable(transform(), t, targetOffset_);
        lastMode_ = currentMode;
        if (VehicleCameraMode* m = mode(currentMode)) {
            m->OnEnable(transform(), t, targetOffset_);
            m->Reset(transform(), t, targetOffset_);
        }
    }
    // Also runs on the frame of a switch, right after Reset, so the new mode moves the camera
    // without a frame's wait.
    if (VehicleCameraMode* m = mode(currentMode)) m->Update(transform(), t, targetOffset_);
}

}  // namespace engine
