#include "camera/FailCameraController.h"

#include <algorithm>

#include "engine/Log.h"
#include "physics/Collider.h"
#include "physics/Physics.h"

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
    const CameraData goal = RewindTarget();
    moveTween = Tweens::Move(transform(), goal.lastPoisition, kRewindSeconds);
    rotateTween = Tweens::Rotate(transform(), goal.lastRotation, kRewindSeconds);
}

namespace {
// The track (any solid that is not the car) straight above a point, if there is some.
bool TrackAbove(Vector3 point, float reach, RaycastHit& hit) {
    if (!Physics::Raycast(point, Vector3::up(), hit, reach)) return false;
    return !(hit.collider && hit.collider->CompareTag("Player"));
}
}  // namespace

CameraData FailCameraController::RewindTarget() const {
    if (cameraData.empty()) return {transform().position(), transform().rotation()};
    RaycastHit hit;
    for (const CameraData& pose : cameraData)
        if (!TrackAbove(pose.lastPoisition, kLookUp, hit)) return pose;
    CameraData newest = cameraData.back();
    if (TrackAbove(newest.lastPoisition, kLookUp, hit)) {
        // The hit is the underside of the road; its top lies within the piece's thickness.
        float top = hit.point.y;
        RaycastHit down;
        const Vector3 high{newest.lastPoisition.x, hit.point.y + kLookUp, newest.lastPoisition.z};
        if (Physics::Raycast(high, Vector3::down(), down, kLookUp * 2.0f)) top = std::max(top, down.point.y);
        newest.lastPoisition.y = top + kAboveRoad;
    }
    return newest;
}

void FailCameraController::DestroyRewindEffect() {
    if (moveTween) moveTween.Kill();
    if (rotateTween) rotateTween.Kill();
}

Vector3 FailCameraController::GetFailPosition() const {
    return cameraData.empty() ? transform().position() : cameraData.front().lastPoisition;
}
