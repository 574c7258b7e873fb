#pragma once
// Pointer events as the event system delivers them. A pointer is one finger (its finger id)
// or the mouse (id -1). Positions are screen pixels from the bottom-left corner.
//
// A component receives an event by deriving from the matching handler interface:
//
//   class HUDButton : public Component, public IPointerDownHandler, public IPointerUpHandler { ... };
//
// Every active and enabled component of the receiving object that implements the interface is
// called, in component order.

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

struct PointerEventData {
    static constexpr int kMousePointerId = -1;

    int pointerId = kMousePointerId;
    Vector2 position;       // where the pointer is now
    Vector2 delta;          // movement since the previous frame
    Vector2 pressPosition;  // where the current press began
    // What the pointer is over now, what received the press, and what is being dragged.
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    bool pressed = false;           // the pointer is down
    bool dragging = false;          // a drag has begun (moved past the drag threshold)
    bool eligibleForClick = false;  // release on the pressed object counts as a click

    // A handler that consumes the event says so; the flag is cleared before every delivery.
    bool used = false;
    void Use() { used = true; }
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

// Press and release on the same object without a drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

// Every frame in which a dragging pointer moved.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine
