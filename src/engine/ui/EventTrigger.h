/*
 * Gathers six pointer interfaces into one listener list: each override passes its event kind to
 * Fire, which calls the matching callbacks in the order they were added.
 */
#pragma once
// Pointer events as callbacks: a component that receives every pointer event on its object
// and calls the listeners registered for that kind of event.

#include <functional>
#include <vector>

#include "engine/ui/PointerEvents.h"

namespace engine {

enum class EventTriggerType { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };

// Implementing all six interfaces makes the object a handler for each of them, so an event
// climbing the tree stops here even when no listener is registered for its kind.
class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    using Callback = std::function<void(PointerEventData&)>;
    // Returns an id for RemoveListener.
    int AddListener(EventTriggerType type, Callback callback);
    // An unknown or already removed id changes nothing.
    void RemoveListener(int id);
    void RemoveAllListeners();
    int listenerCount(EventTriggerType type) const;

    void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
    void OnBeginDrag(PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }

private:
    struct Entry {
        int id;
        EventTriggerType type;
        Callback callback;
    };
    void Fire(EventTriggerType type, PointerEventData& e);
    std::vector<Entry> entries_;
    // Last id handed out, raised before use: the first listener gets 1, and clearing the list does
    // not restart the count.
    int nextId_ = 0;
};

}  // namespace engine
