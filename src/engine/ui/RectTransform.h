#pragma once
// The rectangle of a UI element, kept next to the object's Transform.
//
// Anchors are fractions of the parent's rectangle; the pivot is a fraction of this one. With
// both anchors at one point the element has a fixed size (sizeDelta) and sits at
// anchoredPosition from that point; with anchors apart it stretches with the parent and
// sizeDelta is added to the stretched size.
//
// The Transform stays the one truth for position, rotation and scale: its local position is
// the pivot in the parent's units, measured from the parent's pivot. anchoredPosition is that
// position seen from the anchor point. When the parent's rectangle changes (a new screen size,
// a resized parent) the next layout moves the element so that its anchoredPosition holds.
// A tween or script that moves the Transform moves the element; rotation and scale (mirroring
// by a negative x scale included) turn and scale it about its pivot.
//
// The root canvas places its own rectangle over the screen, so a Transform's world position
// under a canvas is in screen pixels from the bottom-left corner.

#include <array>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.0f, 100.0f};

    Vector2 anchoredPosition();
    void set_anchoredPosition(Vector2 position);

    // This element's rectangle in its own units, measured from its pivot.
    Rect rect();
    // The four corners in world space (screen pixels under a canvas): bottom-left, top-left,
    // top-right, bottom-right.
    std::array<Vector3, 4> GetWorldCorners();
    // The smallest screen-aligned rectangle around the corners.
    Rect screenRect();
    // The pivot in world space, after bringing the layout up to date.
    Vector3 worldPosition();
    // True when the screen point lies inside the (possibly rotated or mirrored) rectangle.
    bool ContainsScreenPoint(Vector2 screenPoint);

    // Anchors and size in one call; anchors equal, pivot in the middle unless given.
    void SetFixed(Vector2 anchor, Vector2 size, Vector2 position = {}, Vector2 pivotPoint = {0.5f, 0.5f});
    // Anchors apart, filling the parent minus the given insets (left, bottom, right, top).
    void SetStretch(Vector2 minAnchor = {0, 0}, Vector2 maxAnchor = {1, 1}, float left = 0, float bottom = 0,
                    float right = 0, float top = 0);

    // Brings this element and its ancestors up to date with their parents' rectangles.
    void RefreshLayout();
    // Same for a whole subtree, from this element down.
    void RefreshLayoutTree();

private:
    RectTransform* parentRect() const;
    Vector2 AnchorReference(const Rect& parent) const;
    void RefreshSelf();
    // Lays this element out in the given parent rectangle (none: no parent rectangle).
    void RefreshUnder(const Rect* parentRect);
    Rect RectIn(const Rect* parentRect) const;

    bool laidOut_ = false;
    Vector2 lastReference_;
    Ref<Transform> lastParent_;
};

// The rectangle of an object, added when the object has none yet.
RectTransform& EnsureRectTransform(GameObject& go);

// A new object with a rectangle, for building UI trees in code.
GameObject* CreateUIObject(std::string name, Transform* parent);

}  // namespace engine
