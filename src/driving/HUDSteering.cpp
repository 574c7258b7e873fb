#include "driving/HUDSteering.h"

#include <cmath>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

void HUDSteering::Awake() {
    steeringWheelTexture = GetComponent<Image>();
    // A wheel whose rectangle was given by the scene without a picture keeps that rectangle.
    bool keepGivenRect = steeringWheelRect && !steeringWheelTexture;
    if (!keepGivenRect)
        if (Image* image = steeringWheelTexture.get()) {
            GameObject& wheel = image->gameObject();
            steeringWheelGameObject = &wheel;
            steeringWheelRect = &EnsureRectTransform(wheel);
            steeringWheelCanvasGroup = wheel.GetComponent<CanvasGroup>();
            MeasureCenter();
        }
    if (!steeringWheelGameObject) steeringWheelGameObject = &gameObject();
    // The wheel cannot work without its pointer events, so it brings its own dispatcher.
    if (!eventTrigger) eventTrigger = GetComponent<EventTrigger>();
    if (!eventTrigger) eventTrigger = gameObject().AddComponent<EventTrigger>();
    eventTrigger->AddListener(EventTriggerType::PointerDown, [this](PointerEventData& e) { OnWheelDown(e); });
    eventTrigger->AddListener(EventTriggerType::Drag, [this](PointerEventData& e) { OnWheelDrag(e); });
    eventTrigger->AddListener(EventTriggerType::EndDrag, [this](PointerEventData& e) { OnWheelEndDrag(e); });
}

void HUDSteering::MeasureCenter() {
    if (RectTransform* rect = steeringWheelRect.get()) {
        Vector3 p = rect->worldPosition();
        steeringWheelCenter = {p.x, p.y};
    }
}

float HUDSteering::FingerAngle(Vector2 screenPoint) const {
    Vector2 from{0.0f, 1.0f};
    Vector2 to = screenPoint - steeringWheelCenter;
    float lengths = from.magnitude() * to.magnitude();
    if (lengths < 1e-15f) return 0.0f;
    float cosine = Mathf::Clamp(Vector2::Dot(from, to) / lengths, -1.0f, 1.0f);
    return std::acos(cosine) * Mathf::Rad2Deg;
}

void HUDSteering::OnWheelDown(PointerEventData& e) {
    e.Use();
    // The controls may have moved since the wheel was built (the player can switch them to the
    // other side), so the centre is taken where the wheel is now.
    MeasureCenter();
    steeringWheelPressed = true;
    steeringWheelTouchPos = e.position;
    steeringWheelTempAngle = FingerAngle(steeringWheelTouchPos);
}

void HUDSteering::OnWheelDrag(PointerEventData& e) {
    e.Use();
    steeringWheelTouchPos = e.position;
}

void HUDSteering::OnWheelEndDrag(PointerEventData&) { steeringWheelPressed = false; }

void HUDSteering::Update() {
    GameObject* wheel = steeringWheelGameObject.get();
    RectTransform* rect = steeringWheelRect.get();
    if (!steeringWheelCanvasGroup || !rect) {
        if (wheel) wheel->SetActive(false);
        return;
    }
    if (wheel && !wheel->activeSelf()) wheel->SetActive(true);

    if (steeringWheelPressed) {
        steeringWheelNewAngle = FingerAngle(steeringWheelTouchPos);
        if (Vector2::Distance(steeringWheelTouchPos, steeringWheelCenter) > steeringWheelCenterDeadZoneRadius) {
            // The angle from "up" grows clockwise on the right half and anticlockwise on the
            // left, so the left half counts the other way round.
            float d = steeringWheelNewAngle - steeringWheelTempAngle;
            if (steeringWheelTouchPos.x > steeringWheelCenter.x)
                steeringWheelAngle += d;
            else
                steeringWheelAngle -= d;
            steeringWheelAngle =
                Mathf::Clamp(steeringWheelAngle, -steeringWheelMaximumsteerAngle, steeringWheelMaximumsteerAngle);
        }
        steeringWheelTempAngle = steeringWheelNewAngle;
    } else if (steeringWheelAngle != 0.0f) {
        if (std::fabs(steeringWheelResetPosSpeed) > std::fabs(steeringWheelAngle)) {
            steeringWheelAngle = 0.0f;
            return;  // the drawn wheel and the input catch up next frame
        }
        float step = std::fabs(steeringWheelResetPosSpeed);
        steeringWheelAngle += steeringWheelAngle > 0.0f ? -step : step;
    }

    // Mirrored controls flip the drawn turn; turning the other way keeps the picture turning
    // with the finger.
    float drawn = -steeringWheelAngle;
    if (Transform* parent = rect->transform().parent()) {
        Vector3 s = parent->lossyScale();
        if (s.x * s.y < 0.0f) drawn = -drawn;
    }
    rect->transform().set_eulerAngles({0.0f, 0.0f, drawn});

    input = std::nearbyint(steeringWheelAngle / steeringWheelMaximumsteerAngle * 100.0f) / 100.0f;
}

void HUDSteering::OnDisable() {
    steeringWheelPressed = false;
    input = 0.0f;
}
