#include "content/SaveNoticeCanvas.h"

#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/SaveNotice.h"

using namespace engine;

namespace content {

namespace {
// Above the HUD, the popups and even a full-screen advertisement (the demo network draws at
// 30000): the player must see it whatever is open. It only tells, so it blocks no button.
constexpr int kSortingOrder = 31000;
}  // namespace

GameObject* BuildSaveNotice() {
    GameObject* root = CreateUIObject("SaveNotice", nullptr);
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;

    GameObject* panel = CreateUIObject("Notice", &root->transform());
    // Below the level clock at the top of the HUD, above the road ahead.
    panel->GetComponent<RectTransform>()->SetFixed({0.5f, 1.0f}, {760, 96}, {0, -210});
    auto* backdrop = panel->AddComponent<Image>();
    backdrop->color = Color{0.12f, 0.04f, 0.04f, 0.85f};
    // It only tells; touches go through to the game below.
    backdrop->raycastTarget = false;

    GameObject* label = CreateUIObject("Label", &panel->transform());
    label->GetComponent<RectTransform>()->SetStretch();
    auto* text = label->AddComponent<Text>();
    text->text = SaveNotice::kMessage;
    text->fontSize = 44;
    text->bold = true;
    text->color = Color{1.0f, 0.82f, 0.3f, 1.0f};
    text->raycastTarget = false;
    panel->SetActive(false);

    auto* notice = root->AddComponent<SaveNotice>();
    notice->panel = panel;
    notice->label = text;
    return root;
}

}  // namespace content
