#pragma once
// The garage camera: it orbits the turntable at a fixed distance, a horizontal swipe turning
// it round the car and a vertical one raising or lowering it. It opens zoomed out and closes
// in on the car; it can fly to a detail of the car (the "View" child of the shown car) and
// back, and holds still while a popup covers the garage.

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/Sequence.h"

class GarageCameraController : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Camera> garageCamera;
    float radius = 12.0f;
    float xSensitivity = 0.01f;
    float ySensitivity = 0.01f;
    float xShift = 0.0f;
    bool standartMode = true;
    bool locked = false;

    // The orbit angle (radians) and height, and where they are heading.
    float xPhase = 0.0f, yPhase = 0.0f, xPhaseTarget = 0.0f, yPhaseTarget = 0.0f;

    // The field of view the opening zoom settles on (from the aspect-ratio adapter).
    float DefaultFieldOfView() const;

    void MoveToTarget(float x);
    void FocusObject(engine::GameObject& go);
    void CameraRelease();
    void OnPopupOpened() { locked = true; }
    void OnPopupClosed() { locked = false; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static constexpr float kStartPhase = -11.97f;
    static constexpr float kStartHeight = 1.08f;
    static constexpr float kOpeningExtraFov = 45.0f;

private:
    engine::Sequence OpeningZoom();

    engine::Vector3 lastPos, delta;
    engine::Vector3 lastCameraPosition;
    engine::Quaternion lastCameraRotation = engine::Quaternion::identity();
    bool started_ = false;
};
