#pragma once
// Remembers where the camera was over the last few seconds and, when the car falls off the
// track, flies the camera back to the oldest of those poses while the rig is switched off.
// A pose that has track above it (the chase camera had followed the car down) is passed over
// for a later one, so the rewind never ends under the road; when every pose is under it, the
// camera rises to just above the road over the newest one.

#include <list>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Sequence.h"
#include "engine/Tween.h"

struct CameraData {
    engine::Vector3 lastPoisition;
    engine::Quaternion lastRotation;
};

class FailCameraController : public engine::Behaviour {
public:
    static constexpr size_t kMaxRecords = 6;
    static constexpr float kRecordInterval = 0.5f;  // seconds of game time
    static constexpr float kRewindSeconds = 2.0f;
    // How far above a pose the road is looked for, and how high over it the camera stops.
    static constexpr float kLookUp = 300.0f;
    static constexpr float kAboveRoad = 3.0f;

    engine::Tween moveTween;
    engine::Tween rotateTween;
    // Oldest first.
    std::list<CameraData> cameraData;

    // Flies the camera to the oldest recorded pose.
    void CreateRewindEffect();
    void DestroyRewindEffect();
    // The oldest recorded position (the camera's own position before anything is recorded).
    engine::Vector3 GetFailPosition() const;
    // The pose the rewind flies to: the oldest recorded one with no track above it.
    CameraData RewindTarget() const;

    void OnEnable() override;

private:
    engine::Sequence RecordPoses();
    engine::SequenceHandle recording_;
};
