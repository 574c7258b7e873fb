#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// Calls every live handler of the interface on one object. True when there was one.
template <class Handler, class Fn>
bool Execute(GameObject* go, PointerEventData& data, Fn fn) {
    if (!go) return false;
    std::vector<Ref<Component>> comps;
    for (const auto& c : go->components()) comps.emplace_back(c.get());
    bool handled = false;
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<Handler*>(c)) {
            data.used = false;
            (h->*fn)(data);
            handled = true;
        }
    }
    return handled;
}

template <class Handler>
bool HasHandler(const GameObject& go) {
    for (const auto& c : go.components())
        if (c->isActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return true;
    return false;
}

// The object itself or its nearest ancestor that handles the interface.
template <class Handler>
GameObject* FindHandler(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (HasHandler<Handler>(t->gameObject())) return &t->gameObject();
    return nullptr;
}

// Delivers to the first object up the tree that handles the interface; returns that object.
template <class Handler, class Fn>
GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& data, Fn fn) {
    GameObject* target = FindHandler<Handler>(go);
    if (target) Execute<Handler>(target, data, fn);
    return target;
}

struct HitSearch {
    Vector2 point;
    GameObject* best = nullptr;
    int bestOrder = 0;
    long bestSequence = -1;
    long sequence = 0;

    void Visit(GameObject& go, int order, bool isRoot) {
        if (!go.activeSelf()) return;
        if (!isRoot)
            if (auto* nested = go.GetComponent<Canvas>()) {
                if (!nested->enabled()) return;  // a switched-off canvas draws nothing
                if (nested->overrideSorting) order = nested->sortingOrder;
            }
        for (Graphic* g : go.GetComponents<Graphic>()) {
            if (!g->enabled() || !g->raycastTarget) continue;
            long seq = sequence++;
            if (!CanvasGroup::AllowsRaycasts(go) || !g->Raycast(point)) continue;
            if (!best || order > bestOrder || (order == bestOrder && seq > bestSequence)) {
                best = &go;
                bestOrder = order;
                bestSequence = seq;
            }
        }
        std::vector<Transform*> children = go.transform().children();
        for (Transform* child : children) Visit(child->gameObject(), order, false);
    }
};

}  // namespace

GameObject* EventSystem::RaycastTop(Vector2 screenPoint) {
    HitSearch search{screenPoint};
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) search.Visit(canvas->gameObject(), canvas->sortingOrder, true);
    return search.best;
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    if (pointerId == PointerEventData::kMousePointerId) {
        if (Input::touchCount() > 0) return false;
        return RaycastTop(Input::mousePosition()) != nullptr;
    }
    for (const Touch& t : Input::touches())
        if (t.fingerId == pointerId) return RaycastTop(t.position) != nullptr;
    return false;
}

bool EventSystem::IsPointerOverGameObject() const {
    if (Input::touchCount() == 0) return IsPointerOverUI(PointerEventData::kMousePointerId);
    for (const Touch& t : Input::touches())
        if (RaycastTop(t.position)) return true;
    return false;
}

const PointerEventData* EventSystem::GetPointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::Press(int pointerId, Vector2 position) {
    PointerEventData& p = pointers_[pointerId];
    p = PointerEventData{};
    p.pointerId = pointerId;
    p.position = position;
    p.pressPosition = position;
    p.pressed = true;
    p.eligibleForClick = true;
    GameObject* hit = RaycastTop(position);
    p.pointerEnter = hit;
    p.rawPointerPress = hit;
    if (!hit) return;
    GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(hit, p, &IPointerDownHandler::OnPointerDown);
    // Something that only listens for clicks still owns the press.
    if (!pressed) pressed = FindHandler<IPointerClickHandler>(hit);
    p.pointerPress = pressed;
    p.pointerDrag = FindHandler<IDragHandler>(hit);
}

void EventSystem::Move(PointerEventData& p, Vector2 position) {
    p.delta = position - p.position;
    p.position = position;
    p.pointerEnter = RaycastTop(position);
    if (p.delta.x == 0.0f && p.delta.y == 0.0f) return;
    GameObject* drag = p.pointerDrag.get();
    if (!drag) return;
    if (!p.dragging) {
        Vector2 moved = position - p.pressPosition;
        float threshold = static_cast<float>(pixelDragThreshold);
        if (Vector2::Dot(moved, moved) < threshold * threshold) return;
        p.dragging = true;
        Execute<IBeginDragHandler>(drag, p, &IBeginDragHandler::OnBeginDrag);
    }
    GameObject* press = p.pointerPress.get();
    if (press && press != p.pointerDrag.get()) {
        Execute<IPointerUpHandler>(press, p, &IPointerUpHandler::OnPointerUp);
        p.eligibleForClick = false;
        p.pointerPress.reset();
        p.rawPointerPress.reset();
    }
    Execute<IDragHandler>(p.pointerDrag.get(), p, &IDragHandler::OnDrag);
}

void EventSystem::Release(int pointerId, bool allowClick) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    // Handlers run while the entry is live; it is taken out only at the end.
    PointerEventData& p = it->second;
    p.pressed = false;
    GameObject* over = allowClick ? RaycastTop(p.position) : nullptr;
    p.pointerEnter = over;
    if (GameObject* press = p.pointerPress.get()) {
        Execute<IPointerUpHandler>(press, p, &IPointerUpHandler::OnPointerUp);
        GameObject* clickTarget = FindHandler<IPointerClickHandler>(over);
        if (allowClick && p.eligibleForClick && p.pointerPress.get() == clickTarget && clickTarget)
            Execute<IPointerClickHandler>(clickTarget, p, &IPointerClickHandler::OnPointerClick);
    }
    if (p.dragging)
        if (GameObject* drag = p.pointerDrag.get()) Execute<IEndDragHandler>(drag, p, &IEndDragHandler::OnEndDrag);
    pointers_.erase(pointerId);
}

void EventSystem::Process() {
    if (processedFrame_ == Time::frameCount || processing_) return;
    processedFrame_ = Time::frameCount;
    processing_ = true;
    ProcessInput();
    processing_ = false;
    if (forgetWhenDone_) {
        forgetWhenDone_ = false;
        pointers_.clear();
    }
}

void EventSystem::ProcessInput() {
    // No layout pass here: each hit test brings its element's chain up to date itself, and the
    // canvases lay themselves out once a frame in LateUpdate.

    const std::vector<Touch> touches = Input::touches();
    const int mouse = PointerEventData::kMousePointerId;
    if (!touches.empty()) {
        // Fingers take over from the mouse (platforms also report touches as a mouse).
        Release(mouse, false);
        std::vector<int> seen;
        for (const Touch& t : touches) {
            seen.push_back(t.fingerId);
            bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            bool tracked = pointers_.count(t.fingerId) > 0;
            if (t.phase == TouchPhase::Began) {
                if (tracked) Release(t.fingerId, false);  // the finger id came back without an end
                Press(t.fingerId, t.position);
            } else if (tracked) {
                Move(pointers_.at(t.fingerId), t.position);
            }
            // A finger first seen after its start belongs to no press and is left alone.
            if (ended && pointers_.count(t.fingerId)) Release(t.fingerId, t.phase == TouchPhase::Ended);
        }
        // A finger that vanished without an end is treated as lifted where it was last seen.
        std::vector<int> lost;
        for (auto& [id, p] : pointers_)
            if (id != mouse && std::find(seen.begin(), seen.end(), id) == seen.end()) lost.push_back(id);
        for (int id : lost) Release(id, true);
        return;
    }

    std::vector<int> fingers;
    for (auto& [id, p] : pointers_)
        if (id != mouse) fingers.push_back(id);
    for (int id : fingers) Release(id, true);

    Vector2 position = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) {
        if (pointers_.count(mouse)) Release(mouse, false);
        Press(mouse, position);
    } else if (pointers_.count(mouse)) {
        Move(pointers_.at(mouse), position);
    }
    if (pointers_.count(mouse) && !Input::GetMouseButton(0)) Release(mouse, true);
}

void EventSystem::OnEnable() { current = this; }

// The system goes off mostly with its scene, when the pressed objects are being torn down
// too, so no events are sent: the presses are forgotten and each control lets go of itself
// when it is disabled. Fingers still down when it comes back belong to no press.
void EventSystem::OnDisable() {
    if (processing_)
        forgetWhenDone_ = true;
    else
        pointers_.clear();
    if (current.get() == this) current.reset();
}

void EventSystem::Update() { Process(); }

}  // namespace engine
