/*
 * Turns presses and drags into a value and shows it by moving the fill's right anchor. A screen
 * point is projected onto the slider's axis as a fraction, mapped into the range and constrained;
 * only a result that differs from the stored value is kept, drawn and announced.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::Constrain(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN equals nothing, itself included, so left in it would defeat the equality test in
    // set_value.
    if (std::isnan(v)) v = lo;
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Constrain(v);
    UpdateFill();
}

void Slider::set_value(float v) {
    float next = Constrain(v);
    if (next == value_) return;
    value_ = next;
    UpdateFill();
    onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    // A range of zero width has no fractions, so the fill is shown empty.
    if (maxValue == minValue) return 0.0f;
    return Mathf::InverseLerp(minValue, maxValue, value_);
}

void Slider::set_normalizedValue(float t) { set_value(minValue + (maxValue - minValue) * Mathf::Clamp01(t)); }

bool Slider::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Slider::UpdateFill() {
    if (RectTransform* fill = fillRect.get()) {
        fill->set_anchorMin({0.0f, fill->anchorMin().y});
        fill->set_anchorMax({normalizedValue(), fill->anchorMax().y});
    }
}

void Slider::Awake() { SetValueWithoutNotify(value_); }

void Slider::SetFromPointer(Vector2 screenPoint) {
    if (!IsInteractable()) return;
    RectTransform& rt = EnsureRectTransform(gameObject());
    auto c = rt.GetWorldCorners();
    // Project onto the slider's own left-to-right axis, so a rotated or mirrored slider works.
    Vector2 origin{c[0].x, c[0].y};
    Vector2 axis{c[3].x - origin.x, c[3].y - origin.y};
    float len2 = Vector2::Dot(axis, axis);
    if (len2 <= 0.0f) return;
    // On an unrotated slider 200 pixels wide, a point 50 pixels from the left gives 50 * 200 /
    // 40000 = 0.25.
    set_normalizedValue(Vector2::Dot(screenPoint - origin, axis) / len2);
}

void Slider::OnPointerDown(PointerEventData& eventData) { SetFromPointer(eventData.position); }

void Slider::OnDrag(PointerEventData& eventData) { SetFromPointer(eventData.position); }

}  // namespace engine
