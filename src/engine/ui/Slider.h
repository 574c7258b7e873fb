#pragma once
// A value between minValue and maxValue, set by pressing or dragging along the slider from
// left (minimum) to right (maximum). Changing the value calls onValueChanged with the new
// value; the fill rectangle, when set, is stretched to show it.

#include "engine/Scene.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class RectTransform;

class Slider : public Component, public IPointerDownHandler, public IDragHandler {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    // Stretched from the left edge of its parent to the value.
    Ref<RectTransform> fillRect;

    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to the range (and rounded for wholeNumbers); listeners hear only a real change.
    void set_value(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void set_normalizedValue(float t);
    bool IsInteractable() const;

    void Awake() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;

private:
    float Constrain(float v) const;
    void SetFromPointer(Vector2 screenPoint);
    void UpdateFill();
    float value_ = 0.0f;
};

}  // namespace engine
