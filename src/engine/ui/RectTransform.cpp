#include "engine/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include "engine/ui/Canvas.h"

namespace engine {

namespace {
Canvas* RootCanvasOn(const GameObject& go) {
    Canvas* c = go.GetComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}

// Elements marked since the last layout pass, in the order they were marked (a parent made
// before its children comes first, and its pass takes them along).
std::vector<RectTransform*>& DirtyRects() {
    static std::vector<RectTransform*> rects;
    return rects;
}

bool UnderCanvas(const Transform& t) {
    for (const Transform* p = &t; p; p = p->parent())
        if (p->gameObject().GetComponent<Canvas>()) return true;
    return false;
}

// A moved element takes its new parent's rectangle, and its subtree with it.
void MarkMovedElement(Transform& t) {
    if (auto* r = t.gameObject().GetComponent<RectTransform>()) {
        r->MarkLayoutDirty();
        return;
    }
    // An object without a rectangle can still carry elements below it.
    for (Transform* c : t.children()) MarkMovedElement(*c);
}
}  // namespace

RectTransform::RectTransform() {
    Transform::onParentChanged = &MarkMovedElement;
    MarkLayoutDirty();
}

RectTransform::~RectTransform() {
    if (layoutDirty_) std::erase(DirtyRects(), this);
}

void RectTransform::MarkLayoutDirty() {
    if (layoutDirty_) return;
    layoutDirty_ = true;
    DirtyRects().push_back(this);
}

size_t RectTransform::PendingLayoutCount() { return DirtyRects().size(); }

void RectTransform::LayOutDirty() {
    auto& dirty = DirtyRects();
    // A pass may mark more (a canvas placing itself on a new screen); those are taken too.
    while (!dirty.empty()) {
        std::vector<RectTransform*> batch;
        batch.swap(dirty);
        for (RectTransform* r : batch) {
            if (!r->layoutDirty_) continue;  // already taken by an ancestor's pass
            if (!UnderCanvas(r->transform())) {
                // Laid out when it joins a canvas (the move marks it) or when asked for its place.
                r->layoutDirty_ = false;
                continue;
            }
            r->RefreshLayoutTree();
        }
    }
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::rect() {
    Vector2 size = sizeDelta_;
    if (Canvas* canvas = RootCanvasOn(gameObject())) {
        size = canvas->canvasSize();
    } else if (RectTransform* p = parentRect()) {
        Rect pr = p->rect();
        size = {(anchorMax_.x - anchorMin_.x) * pr.width + sizeDelta_.x,
                (anchorMax_.y - anchorMin_.y) * pr.height + sizeDelta_.y};
    }
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
    Vector2 lo{parent.x + anchorMin_.x * parent.width, parent.y + anchorMin_.y * parent.height};
    Vector2 hi{parent.x + anchorMax_.x * parent.width, parent.y + anchorMax_.y * parent.height};
    return {lo.x + (hi.x - lo.x) * pivot_.x, lo.y + (hi.y - lo.y) * pivot_.y};
}

void RectTransform::RefreshSelf() {
    if (Canvas* canvas = RootCanvasOn(gameObject())) {
        canvas->PlaceOnScreen();
        laidOut_ = true;
        lastReference_ = {};
        lastParent_ = transform().parent();
        return;
    }
    RectTransform* pr = parentRect();
    Rect parent = pr ? pr->rect() : Rect{};
    RefreshUnder(pr ? &parent : nullptr);
}

Rect RectTransform::RectIn(const Rect* parent) const {
    Vector2 size = sizeDelta_;
    if (parent)
        size = {(anchorMax_.x - anchorMin_.x) * parent->width + sizeDelta_.x,
                (anchorMax_.y - anchorMin_.y) * parent->height + sizeDelta_.y};
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::RefreshUnder(const Rect* parentRect) {
    Transform* parent = transform().parent();
    Vector2 reference = parentRect ? AnchorReference(*parentRect) : Vector2{};
    Vector3 local = transform().localPosition();
    Vector2 shift;
    if (!laidOut_) {
        // Before its first layout an element's local position is its anchored position.
        shift = reference;
    } else if (lastParent_.get() == parent) {
        shift = reference - lastReference_;
    }
    // Moved under another parent: the Transform already put it where it belongs.
    if (shift.x != 0.0f || shift.y != 0.0f) transform().set_localPosition({local.x + shift.x, local.y + shift.y, local.z});
    laidOut_ = true;
    lastReference_ = reference;
    if (lastParent_.get() != parent) lastParent_ = parent;
}

void RectTransform::RefreshLayout() {
    std::vector<RectTransform*> chain;
    for (RectTransform* r = this; r; r = r->parentRect()) {
        chain.push_back(r);
        if (RootCanvasOn(r->gameObject())) break;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->RefreshSelf();
}

void RectTransform::RefreshLayoutTree() {
    RefreshLayout();
    layoutDirty_ = false;
    // One pass from the top: each element is laid out in its parent's rectangle, which was
    // worked out just before, instead of asking for it up the whole chain again.
    struct Pending {
        Transform* transform;
        bool parentHasRect;
        Rect parentRect;
    };
    std::vector<Pending> pending;
    Rect own = rect();
    for (Transform* c : transform().children()) pending.push_back({c, true, own});
    while (!pending.empty()) {
        Pending p = pending.back();
        pending.pop_back();
        GameObject& go = p.transform->gameObject();
        RectTransform* r = go.GetComponent<RectTransform>();
        Rect childRect{};
        if (r) {
            r->layoutDirty_ = false;
            if (RootCanvasOn(go)) {
                // A root canvas further down (only when this tree is not under a canvas).
                r->RefreshSelf();
                childRect = r->rect();
            } else {
                const Rect* parent = p.parentHasRect ? &p.parentRect : nullptr;
                r->RefreshUnder(parent);
                childRect = r->RectIn(parent);
            }
        }
        for (Transform* c : p.transform->children()) pending.push_back({c, r != nullptr, childRect});
    }
}

Vector2 RectTransform::anchoredPosition() {
    RefreshLayout();
    Vector3 local = transform().localPosition();
    return {local.x - lastReference_.x, local.y - lastReference_.y};
}

void RectTransform::set_anchoredPosition(Vector2 position) {
    RefreshLayout();
    Vector3 local = transform().localPosition();
    transform().set_localPosition({lastReference_.x + position.x, lastReference_.y + position.y, local.z});
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
    RefreshLayout();
    Rect r = rect();
    const Transform& t = transform();
    return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.y + r.height, 0}),
            t.TransformPoint({r.x + r.width, r.y + r.height, 0}), t.TransformPoint({r.x + r.width, r.y, 0})};
}

Rect RectTransform::screenRect() {
    auto corners = GetWorldCorners();
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector3& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Vector3 RectTransform::worldPosition() {
    RefreshLayout();
    return transform().position();
}

bool RectTransform::ContainsScreenPoint(Vector2 p) {
    auto c = GetWorldCorners();
    // The rectangle seen on screen is a parallelogram spanned from the bottom-left corner.
    Vector2 origin{c[0].x, c[0].y};
    Vector2 u{c[3].x - origin.x, c[3].y - origin.y};
    Vector2 v{c[1].x - origin.x, c[1].y - origin.y};
    float det = u.x * v.y - u.y * v.x;
    if (std::fabs(det) < 1e-6f) return false;  // scaled to nothing
    Vector2 d = p - origin;
    float a = (d.x * v.y - d.y * v.x) / det;
    float b = (u.x * d.y - u.y * d.x) / det;
    constexpr float kEdge = 1e-5f;
    return a >= -kEdge && a <= 1.0f + kEdge && b >= -kEdge && b <= 1.0f + kEdge;
}

void RectTransform::SetFixed(Vector2 anchor, Vector2 size, Vector2 position, Vector2 pivotPoint) {
    set_anchorMin(anchor);
    set_anchorMax(anchor);
    set_sizeDelta(size);
    set_pivot(pivotPoint);
    set_anchoredPosition(position);
}

void RectTransform::SetStretch(Vector2 minAnchor, Vector2 maxAnchor, float left, float bottom, float right,
                               float top) {
    set_anchorMin(minAnchor);
    set_anchorMax(maxAnchor);
    set_sizeDelta({-(left + right), -(bottom + top)});
    set_anchoredPosition({left + sizeDelta_.x * pivot_.x, bottom + sizeDelta_.y * pivot_.y});
}

RectTransform& EnsureRectTransform(GameObject& go) {
    if (auto* r = go.GetComponent<RectTransform>()) return *r;
    return *go.AddComponent<RectTransform>();
}

GameObject* CreateUIObject(std::string name, Transform* parent) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    EnsureRectTransform(*go);
    return go;
}

}  // namespace engine
