#pragma once
// The on-screen steering wheel. The finger turns it round its centre, up to
// steeringWheelMaximumsteerAngle either way (clockwise is right); let go, it swings back to
// the centre by a fixed step each frame. Its input is the turn as a share of full lock, -1 to
// 1 in steps of 0.01.

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class CanvasGroup;
class EventTrigger;
class Image;
class RectTransform;
struct PointerEventData;
}

class HUDSteering : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> steeringWheelGameObject;
    engine::Ref<engine::Image> steeringWheelTexture;
    engine::Ref<engine::RectTransform> steeringWheelRect;
    engine::Ref<engine::CanvasGroup> steeringWheelCanvasGroup;
    engine::Ref<engine::EventTrigger> eventTrigger;

    float input = 0.0f;
    float steeringWheelAngle = 0.0f;                 // degrees, positive clockwise (right)
    float steeringWheelMaximumsteerAngle = 270.0f;
    float steeringWheelResetPosSpeed = 20.0f;        // degrees per frame
    float steeringWheelCenterDeadZoneRadius = 5.0f;  // screen pixels
    float steeringWheelTempAngle = 0.0f;
    float steeringWheelNewAngle = 0.0f;
    bool steeringWheelPressed = false;
    engine::Vector2 steeringWheelCenter;
    engine::Vector2 steeringWheelTouchPos;

    bool isSteeringWheelPressed() const { return steeringWheelPressed; }
    float GetSteeringWheelInput() const { return input; }

    // Angle in degrees (0 to 180) between straight up and the direction from the wheel's
    // centre to the screen point.
    float FingerAngle(engine::Vector2 screenPoint) const;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void OnWheelDown(engine::PointerEventData& e);
    void OnWheelDrag(engine::PointerEventData& e);
    void OnWheelEndDrag(engine::PointerEventData& e);
    // The pivot of the wheel's rectangle on screen.
    void MeasureCenter();
};
