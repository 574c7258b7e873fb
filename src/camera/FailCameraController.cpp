#include "camera/FailCameraController.h"

#include "engine/Log.h"

using namespace engine;

// One recording loop runs: enabling restarts it (with a record at once) instead of adding a
// second one, so the six records always cover the last three seconds. Disabling the component
// leaves the loop running; deactivating the camera object stops it.
void FailCameraController::OnEnable() {
    if (recording_) StopSequence(recording_);
    recording_ = StartSequence(RecordPoses());
}

Sequence FailCameraController::RecordPoses() {
    for (;;) {
        cameraData.push_back({transform().position(), transform().rotation()});
        if (cameraData.size() > kMaxRecords) cameraData.pop_front();
        co_await Wait(kRecordInterval);
    }
}

void FailCameraController::CreateRewindEffect() {
    if (cameraData.empty()) {
        Debug::LogWarning("No camera pose recorded to rewind to");
        return;
    }
    DestroyRewindEffect();
    const CameraData& oldest = cameraData.front();
    moveTween = Tweens::Move(transform(), oldest.lastPoisition, kRewindSeconds);
    rotateTween = Tweens::Rotate(transform(), oldest.lastRotation, kRewindSeconds);
}

void FailCameraController::DestroyRewindEffect() {
    if (moveTween) moveTween.Kill();
    if (rotateTween) rotateTween.Kill();
}

Vector3 FailCameraController::GetFailPosition() const {
    return cameraData.empty() ? transform().position() : cameraData.front().lastPoisition;
}
