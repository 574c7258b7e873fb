#pragma once
// A push button: a press and release on it (without dragging away) calls its onClick
// listeners. While held it tints its target graphic with pressedColor; while not
// interactable (its own flag or a canvas group above) it shows disabledColor and ignores
// presses.

#include "engine/Scene.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Graphic;

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    // The button's own switch, as scripts set it.
    bool interactable = true;
    // The graphic that shows the state; the graphic on the same object unless set.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    Event<> onClick;

    // Own flag and every canvas group above allow interaction.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    // The tint for the current state.
    Color currentTint() const;

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;

private:
    void ApplyTint();
    bool pressed_ = false;
};

}  // namespace engine
