/*
 * Draws a placeholder ad banner on a canvas of its own and switches it on and off. Sync is the way
 * in: the first visible call has Build make the objects and keep the root in root_, and later
 * calls only toggle that root. Hiding before anything was built creates nothing.
 */
#include "platform/AdBannerView.h"

#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace platform {

namespace {

// The text ignores raycasts, so taps on the words are left to the banner's face. The returned
// reference lets Build set bold afterwards.
Text& Label(Transform& parent, const char* name, std::string text, int size, Vector2 anchor, Vector2 box, Vector2 pos,
            Color color) {
    GameObject* go = CreateUIObject(name, &parent);
    go->GetComponent<RectTransform>()->SetFixed(anchor, box, pos);
    auto* t = go->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->color = color;
    t->raycastTarget = false;
    return *t;
}

}  // namespace

void AdBannerView::Build(std::string_view network, bool mediumRectangle) {
    GameObject* root = CreateUIObject(std::string("AdBanner_") + std::string(network), nullptr);
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    DontDestroyOnLoad(root);
    GameObject* box = CreateUIObject("Banner", &root->transform());
    const Vector2 size = mediumRectangle ? Vector2(450, 375) : Vector2(1100, 120);
    const Vector2 anchor = mediumRectangle ? Vector2(0, 0) : Vector2(0.5f, 0);
    // Half the size brings the box's edge to the screen's edge, and the rectangle adds a margin of
    // 20: 450 x 375 gives (245, 207.5), the 1100 x 120 strip gives (0, 60).
    const Vector2 at = mediumRectangle ? Vector2(size.x * 0.5f + 20, size.y * 0.5f + 20) : Vector2(0, size.y * 0.5f);
    box->GetComponent<RectTransform>()->SetFixed(anchor, size, at);
    auto* face = box->AddComponent<Image>();
    face->color = Color{0.97f, 0.97f, 0.95f, 1.0f};
    face->cornerRadius = 6.0f;
    // The banner takes the taps that land on it, as a real one does.
    GameObject* tag = CreateUIObject("AdTag", &box->transform());
    tag->GetComponent<RectTransform>()->SetFixed({0, 1}, {70, 40}, {40, -25});
    auto* tagFace = tag->AddComponent<Image>();
    tagFace->color = Color{1.0f, 0.75f, 0.1f, 1.0f};
    tagFace->raycastTarget = false;
    Label(tag->transform(), "Text", "AD", 28, {0.5f, 0.5f}, {70, 40}, {0, 0}, Color{0.1f, 0.1f, 0.1f, 1.0f}).bold = true;
    const std::string title = mediumRectangle ? "Demo medium rectangle" : "Demo banner";
    // Taking 160 off the width keeps the title clear of the tag: 940 in the strip, 290 in the
    // rectangle.
    Label(box->transform(), "Title", title, mediumRectangle ? 40 : 44, {0.5f, 0.5f}, {size.x - 160, 60},
          {mediumRectangle ? 0.0f : 40.0f, mediumRectangle ? 40.0f : 12.0f}, Color{0.15f, 0.15f, 0.2f, 1.0f})
        .bold = true;
    Label(box->transform(), "Network", std::string("served by ") + std::string(network), 28, {0.5f, 0.5f},
          {size.x - 160, 40}, {mediumRectangle ? 0.0f : 40.0f, mediumRectangle ? -20.0f : -30.0f},
          Color{0.4f, 0.4f, 0.45f, 1.0f});
    root_ = root;
}

void AdBannerView::Sync(std::string_view network, bool mediumRectangle, bool visible) {
    if (!visible) {
        if (root_ && root_->activeSelf()) root_->SetActive(false);
        return;
    }
    // The network name and the shape count only here; once root_ is set, different arguments do
    // not rebuild the banner.
    if (!root_) Build(network, mediumRectangle);
    if (!root_->activeSelf()) root_->SetActive(true);
}

}  // namespace platform
