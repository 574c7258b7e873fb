#pragma once
// Turns the frame's touches (and the mouse, as pointer -1, while no finger is down) into
// pointer events on UI elements.
//
// A press goes to the top-most raycast target under the pointer: the highest canvas sort
// order, then the latest in draw order. The event climbs from that object to the first
// ancestor that handles it. The object that took the press receives the release; a release
// over the same object is a click. Moving past pixelDragThreshold from the press point starts
// a drag on the nearest drag handler; from then on it receives a drag event every frame the
// pointer moves, and an end-drag on release. A drag that leaves the pressed object releases
// it at once and cancels its click.
//
// The system runs in its Update, so scenes create it before the UI that reads pointer state.

#include <map>

#include "engine/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class EventSystem : public Component {
public:
    // The enabled event system of the scene, if any.
    static inline Ref<EventSystem> current;

    int pixelDragThreshold = 10;

    // True when any pointer of this frame (a finger, else the mouse) is over a UI target.
    bool IsPointerOverGameObject() const;
    // True when that finger (or -1, the mouse) is down this frame over a UI target.
    bool IsPointerOverUI(int pointerId) const;
    // The state of a pointer that is down, or null.
    const PointerEventData* GetPointer(int pointerId) const;
    // The top-most raycast target at a screen point, or null.
    static GameObject* RaycastTop(Vector2 screenPoint);

    // Handles this frame's input; a second call in the same frame does nothing.
    void Process();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Press(int pointerId, Vector2 position);
    void Move(PointerEventData& pointer, Vector2 position);
    void Release(int pointerId, bool allowClick);

    void ProcessInput();

    std::map<int, PointerEventData> pointers_;
    int processedFrame_ = -1;
    // Handlers run inside Process; switching the system off there forgets the pointers once
    // the handlers are done with them.
    bool processing_ = false;
    bool forgetWhenDone_ = false;
};

}  // namespace engine
