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
#include <cstring>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class RectTransform final : public Component {
public:
    // Setting any of these marks the element for the next layout (only a real change does).
    Vector2 anchorMin() const { return anchorMin_; }
    void set_anchorMin(Vector2 v) { Assign(anchorMin_, v); }
    Vector2 anchorMax() const { return anchorMax_; }
    void set_anchorMax(Vector2 v) { Assign(anchorMax_, v); }
    Vector2 pivot() const { return pivot_; }
    void set_pivot(Vector2 v) { Assign(pivot_, v); }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void set_sizeDelta(Vector2 v) { Assign(sizeDelta_, v); }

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

    // Something this element's layout, or its subtree's, depends on has changed: its own
    // rectangle, its parent, or (for a canvas) the screen. The next layout pass takes it.
    void MarkLayoutDirty();
    bool layoutDirty() const { return layoutDirty_; }
    // Lays out the subtrees marked since the last pass, and only those; elements under no
    // canvas are left for whoever asks for their position. Canvases run it in LateUpdate, so
    // the renderer sees every change of the frame.
    static void LayOutDirty();
    // Elements waiting for the next layout pass (for tests and benchmarks).
    static size_t PendingLayoutCount();

    RectTransform();
    ~RectTransform() override;

private:
    template <class V>
    void Assign(V& field, const V& value) {
        if (std::memcmp(&field, &value, sizeof(V)) == 0) return;
        field = value;
        MarkLayoutDirty();
    }
    RectTransform* parentRect() const;
    Vector2 AnchorReference(const Rect& parent) const;
    void RefreshSelf();
    // Lays this element out in the given parent rectangle (none: no parent rectangle).
    void RefreshUnder(const Rect* parentRect);
    Rect RectIn(const Rect* parentRect) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    bool layoutDirty_ = false;
    bool laidOut_ = false;
    Vector2 lastReference_;
    Ref<Transform> lastParent_;
};

// The rectangle of an object, added when the object has none yet.
RectTransform& EnsureRectTransform(GameObject& go);

// A new object with a rectangle, for building UI trees in code.
GameObject* CreateUIObject(std::string name, Transform* parent);

}  // namespace engine
