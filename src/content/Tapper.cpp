/*
 * Plays one tap over two calls of WriteTouches, a press and then a release, at the point Tap
 * stored when it accepted the button. Tap refuses while a tap is running or when something else
 * covers the button's centre. WriteTouches has to keep running, or busy() stays true and later
 * taps are refused.
 */
#include "content/Tapper.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace content {

Vector2 Tapper::ScreenCentre(Button& button) {
    auto* rect = button.GetComponent<RectTransform>();
    if (!rect) return {};
    // Brings the layout up to date before the corners are read. Corners 0 and 2 are opposite, so
    // their midpoint is the centre.
    rect->RefreshLayout();
    const auto corners = rect->GetWorldCorners();
    return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
}

bool Tapper::Reachable(Button& button) {
    if (!button.isActiveAndEnabled() || !button.IsInteractable()) return false;
    GameObject* top = EventSystem::RaycastTop(ScreenCentre(button));
    // The press climbs from the image under the finger to the button that handles it.
    for (Transform* t = top ? &top->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &button.gameObject()) return true;
    return false;
}

bool Tapper::Tap(Button& button) {
    if (busy() || !Reachable(button)) return false;
    at_ = ScreenCentre(button);
    phase_ = Phase::Down;
    return true;
}

void Tapper::WriteTouches(InputState& state) {
    // Removes the touch of the previous frame first, so this finger is never listed twice and
    // disappears after its release.
    std::erase_if(state.touches, [](const Touch& t) { return t.fingerId == kFingerId; });
    if (phase_ == Phase::Idle) return;
    Touch touch;
    touch.fingerId = kFingerId;
    touch.position = at_;
    touch.phase = phase_ == Phase::Down ? TouchPhase::Began : TouchPhase::Ended;
    state.touches.push_back(touch);
    phase_ = phase_ == Phase::Down ? Phase::Up : Phase::Idle;
}

}  // namespace content
