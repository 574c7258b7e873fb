/*
 * Finds an element's rectangle and canvas and works out its final colour; the default hit test
 * uses the rectangle alone, so transparent elements still take pointers.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform& Graphic::rectTransform() { return EnsureRectTransform(gameObject()); }

Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(true); }

Color Graphic::drawColor() const {
    // Colour alpha 0.8, tint alpha 0.5 and one group at 0.5 give 0.2.
    float groupAlpha = CanvasGroup::InheritedAlpha(gameObject());
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * groupAlpha};
}

bool Graphic::Raycast(Vector2 screenPoint) { return rectTransform().ContainsScreenPoint(screenPoint); }

}  // namespace engine
