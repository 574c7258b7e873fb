#pragma once
// A touch pedal or steering button of the HUD. It reads 1 while a finger holds it and 0
// otherwise; a button that is switched off (not interactable) reads 0 and forgets a press.
// On screens narrower than 1.7:1 the control is shown at 70 % of its authored size.

#include "engine/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Button;
}

class HUDButton : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    static constexpr float kNarrowScreenAspect = 1.7f;
    static constexpr float kNarrowScreenScale = 0.7f;

    engine::Ref<engine::Button> button;
    engine::Ref<engine::GameObject> ImgPress;
    engine::Ref<engine::GameObject> ImgRelease;
    float input = 0.0f;
    bool pressing = false;

    // For scene bindings that hold the control down or let it go.
    void OnPress(bool isPressed) { pressing = isPressed; }

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

protected:
    // A switched-off UI button ignores the finger.
    bool Ignored() const;
};
