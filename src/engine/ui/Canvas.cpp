#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Canvas::scaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor > 0.0f ? constantScaleFactor : 1.0f;
    float w = static_cast<float>(std::max(1, Input::screenWidth));
    float h = static_cast<float>(std::max(1, Input::screenHeight));
    float refW = referenceResolution.x > 0.0f ? referenceResolution.x : 1920.0f;
    float refH = referenceResolution.y > 0.0f ? referenceResolution.y : 1080.0f;
    // Blending in log space keeps the result symmetric: a screen twice as wide and half as
    // high as the reference scales by 1 at a match of 0.5.
    float logW = std::log2(w / refW);
    float logH = std::log2(h / refH);
    float match = Mathf::Clamp01(matchWidthOrHeight);
    return std::exp2(logW + (logH - logW) * match);
}

Vector2 Canvas::canvasSize() const {
    float s = scaleFactor();
    return {static_cast<float>(std::max(1, Input::screenWidth)) / s,
            static_cast<float>(std::max(1, Input::screenHeight)) / s};
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
    return root;
}

int Canvas::effectiveSortingOrder() {
    for (Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>())
            if (c->overrideSorting || c->isRootCanvas()) return c->sortingOrder;
    return sortingOrder;
}

RectTransform& Canvas::rectTransform() { return EnsureRectTransform(gameObject()); }

void Canvas::PlaceOnScreen() {
    RectTransform& rt = rectTransform();
    float s = scaleFactor();
    rt.set_sizeDelta(canvasSize());
    rt.set_pivot({0.5f, 0.5f});
    Transform& t = transform();
    t.set_localRotation(Quaternion::identity());
    t.set_localScale({s, s, 1.0f});
    t.set_position({static_cast<float>(std::max(1, Input::screenWidth)) * 0.5f,
                    static_cast<float>(std::max(1, Input::screenHeight)) * 0.5f, 0.0f});
}

void Canvas::ForceUpdateCanvas() { rectTransform().RefreshLayoutTree(); }

namespace {
// Enabled canvases in the order they were enabled: the event system asks for them every frame.
std::vector<Canvas*>& LiveCanvases() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
}  // namespace

void Canvas::OnEnable() {
    auto& live = LiveCanvases();
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void Canvas::OnDisable() { std::erase(LiveCanvases(), this); }

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    std::vector<Canvas*> roots;
    for (Canvas* c : LiveCanvases())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->creationIndex_ < b->creationIndex_;
    });
    return roots;
}

std::vector<Canvas*> Canvas::NestedSortingCanvasesInDrawOrder() {
    std::vector<Canvas*> nested;
    for (Canvas* c : LiveCanvases())
        if (c->isActiveAndEnabled() && !c->isRootCanvas() && c->overrideSorting) nested.push_back(c);
    std::sort(nested.begin(), nested.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->creationIndex_ < b->creationIndex_;
    });
    return nested;
}

// A canvas turns the elements below it into a tree of their own (or ends one above it).
void Canvas::Awake() { rectTransform().MarkLayoutDirty(); }

// Without the canvas its elements belong to the tree above (or to none).
void Canvas::OnDestroy() {
    if (auto* r = GetComponent<RectTransform>()) r->MarkLayoutDirty();
}

// The renderer reads positions after LateUpdate, so the layout is brought up to date here.
// Only what changed is laid out again: a new screen size marks the canvas (its rectangle
// follows the screen), a setter the element it changed.
void Canvas::LateUpdate() {
    if (isRootCanvas()) UpdateLayout();
}

void Canvas::UpdateLayout() {
    PlaceOnScreen();
    RectTransform::LayOutDirty();
}

}  // namespace engine
