#pragma once
// The orbit camera (the Top view): circles the car at a fixed radius. Horizontal swipes turn
// it round the car, vertical swipes raise or lower it between yMinHeight and yMaxHeight. A
// swipe that starts on a HUD control does not move it.

#include "engine/Object.h"
#include "vehicle/VehicleCamera.h"

class CameraMouseOrbit : public engine::VehicleCameraMode {
public:
    engine::Ref<engine::Transform> camTarget;
    engine::Ref<engine::Transform> gameCamera;
    float radius = 8.0f;
    float xSensitivity = 0.01f;  // radians per pixel
    float ySensitivity = 0.01f;  // units of height per pixel
    float yMaxHeight = 15.0f;
    float yMinHeight = 2.0f;
    float xShift = 0.0f;
    engine::Vector3 lastPos;
    engine::Vector3 delta;
    engine::Vector3 targetPosition;
    float xPhase = 0.0f;
    float yPhase = 0.0f;
    float xPhaseTarget = 0.0f;
    float yPhaseTarget = 0.0f;
    bool standartMode = true;
    bool locked = false;

    // The orbit ignores the car's view values.
    void SetViewConfiguration(const engine::ViewConfiguration&) override {}
    void Update(engine::Transform& camera, engine::Transform* target, engine::Vector3 targetOffset) override;

private:
    // The finger went down on a HUD control: its whole swipe belongs to the HUD, also once it
    // slides off the control.
    bool swipeOnHud_ = false;
};
