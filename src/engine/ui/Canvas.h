#pragma once
#include <cstdint>
// The root of a UI tree: a screen-space overlay drawn over the 3-D view. Its rectangle covers
// the screen; its units are pixels of a reference screen, so a layout authored for 1920x1080
// keeps its proportions on other screens. The scale follows the screen's width, its height,
// or a blend of the two (matchWidthOrHeight 0 = width, 1 = height).
//
// Canvases draw, and take pointers, in increasing sortingOrder; inside a canvas later
// siblings draw over earlier ones and children over their parent.

#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class RectTransform;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas final : public Component {
public:
    int sortingOrder = 0;
    // A canvas inside another one draws with its own sortingOrder only when this is set.
    bool overrideSorting = false;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.5f;
    // Used by ConstantPixelSize.
    float constantScaleFactor = 1.0f;

    // Screen pixels per canvas unit for the current screen.
    float scaleFactor() const;
    // The canvas rectangle in canvas units (the screen divided by the scale).
    Vector2 canvasSize() const;
    // No canvas above this one.
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The sort order this canvas draws with (its own, or the one it inherits).
    int effectiveSortingOrder();

    RectTransform& rectTransform();
    // Lays out the whole tree for the current screen, changed or not.
    void ForceUpdateCanvas();
    // Brings the layout up to date for the current screen, laying out only what changed since
    // the last time (a root canvas; the frame does it in LateUpdate).
    void UpdateLayout();
    // Puts the root canvas over the screen: centred, scaled, unrotated.
    void PlaceOnScreen();

    // Active and enabled root canvases, in draw order (lowest sortingOrder first, then
    // creation order).
    static std::vector<Canvas*> RootCanvasesInDrawOrder();
    // Active and enabled nested canvases that sort on their own, in the same order. Both come
    // from the list of enabled canvases, so no frame searches the scene for them.
    static std::vector<Canvas*> NestedSortingCanvasesInDrawOrder();

    void Awake() override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
private:
    // Canvases of equal sorting order draw in the order they were made.
    uint64_t creationIndex_ = NextCreationIndex();
    static uint64_t NextCreationIndex() {
        static uint64_t next = 0;
        return ++next;
    }
};

}  // namespace engine
