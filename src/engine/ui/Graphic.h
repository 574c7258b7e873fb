#pragma once
// Base of the UI elements that draw (images and texts). The renderer draws each one from its
// fields, in the canvas's draw order; the event system hit-tests the ones marked
// raycastTarget.

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    // Multiplied into the colour when drawn; a button writes its state colour here.
    Color tint = Color::white();

    RectTransform& rectTransform();
    // The canvas this element belongs to (nearest one above, itself included).
    Canvas* canvas() const;
    // The colour as drawn: colour times tint, alpha times the canvas groups above.
    Color drawColor() const;
    // True when this element takes a pointer at the screen point.
    virtual bool Raycast(Vector2 screenPoint);
};

}  // namespace engine
