/*
 * Pointer events flip the pressed flag and swap the two pictures; Update then turns the flag into
 * the number that driving code reads, so a press reaches input at the next Update rather than at
 * once.
 */
#include "driving/HUDButton.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/ui/Button.h"

using namespace engine;

void HUDButton::Awake() {
    button = GetComponent<Button>();
    // The divisor is at least 1, so a screen height of 0 cannot divide by zero. 1280 by 800 gives
    // 1.6 and shrinks the control; 1920 by 1080 gives about 1.78 and does not.
    float aspect = static_cast<float>(Input::screenWidth) / static_cast<float>(std::max(1, Input::screenHeight));
    if (aspect < kNarrowScreenAspect) {
        Vector3 s = transform().localScale();
        transform().set_localScale({s.x * kNarrowScreenScale, s.y * kNarrowScreenScale, 1.0f});
    }
}

bool HUDButton::Ignored() const {
    Button* b = button.get();
    return b && !b->interactable;
}

void HUDButton::OnPointerDown(PointerEventData&) {
    if (Ignored()) return;
    if (GameObject* img = ImgPress.get()) img->SetActive(true);
    if (GameObject* img = ImgRelease.get()) img->SetActive(false);
    pressing = true;
}

void HUDButton::OnPointerUp(PointerEventData&) {
    if (Ignored()) return;
    if (GameObject* img = ImgPress.get()) img->SetActive(false);
    if (GameObject* img = ImgRelease.get()) img->SetActive(true);
    pressing = false;
}

void HUDButton::Update() {
    if (Ignored()) {
        pressing = false;
        input = 0.0f;
        return;
    }
    input = pressing ? 1.0f : 0.0f;
}

void HUDButton::OnDisable() {
    input = 0.0f;
    pressing = false;
}
