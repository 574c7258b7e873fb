/*
 * Creates the shared pieces of the popups as small trees of UI objects and returns the part a
 * caller goes on with. Panels and buttons are two layers, a coloured outer object that takes the
 * presses and an inset face that ignores them, while labels and icons let presses through. Larger
 * helpers are made from the smaller ones: a window is a framed panel with an optional title bar,
 * and a button is a rim and face with an icon and label. Popup builders are stored under a
 * prefixed name and run later on a root that has already been stretched.
 */
#include "content/popups/PopupKit.h"

#include <algorithm>

#include "engine/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/ScoreText.h"
#include "ui/SettingPopups.h"

using namespace engine;

namespace content::popups {

namespace {

// Each channel is capped at 1, so a bright colour shifts less than a dark one: adding 0.05 turns
// 0.4 into 0.45 but 0.98 into 1. Alpha is kept.
Color Lighter(Color c, float by) {
    return Color{std::min(1.0f, c.r + by), std::min(1.0f, c.g + by), std::min(1.0f, c.b + by), c.a};
}

Image& AddRounded(GameObject& go, Color color, float radius) {
    auto* image = go.AddComponent<Image>();
    image->shape = ImageShape::Rectangle;
    image->cornerRadius = radius;
    image->color = color;
    return *image;
}

}  // namespace

void RegisterPopup(const std::string& name, std::function<void(GameObject& root)> builder) {
    // The builder is moved into the stored closure because the caller's function object may be a
    // temporary that is gone when the template is built. The root is stretched before the builder
    // runs, so positions inside it can rely on the full area.
    Templates::Register("Popup/" + name, [builder = std::move(builder)](GameObject& root) {
        EnsureRectTransform(root).SetStretch();
        builder(root);
    });
}

GameObject& AddFramedPanel(GameObject& parent, const std::string& name, Vector2 size, Vector2 position, Color fill,
                           Color frame, float border) {
    // The frame is simply the outer rectangle showing around the smaller face. To move, hide or
    // animate the whole panel, use the parent of the returned face; changing the face alone leaves
    // the frame behind.
    GameObject* outer = CreateUIObject(name, &parent.transform());
    outer->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, size, position);
    AddRounded(*outer, frame, 34.0f).raycastTarget = true;
    GameObject* face = CreateUIObject("Face", &outer->transform());
    face->GetComponent<RectTransform>()->SetStretch({0, 0}, {1, 1}, border, border, border, border);
    // The inner radius shrinks by the border so that both curves run parallel: a border of 8 gives
    // 34 - 8 = 26. The floor of 4 keeps the corners round when the border is wider than 30.
    AddRounded(*face, fill, std::max(4.0f, 34.0f - border)).raycastTarget = false;
    return *face;
}

GameObject& AddStretchLayer(GameObject& root) {
    GameObject* layer = CreateUIObject("Stretch", &root.transform());
    // Centred with the reference size until StretchPopup measures the screen on its start.
    layer->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {1940, 1100});
    // Its mainContent is left unset here, since the window it should shrink does not exist until
    // the caller builds it inside this layer.
    layer->AddComponent<StretchPopup>();
    return *layer;
}

// A layer without a StretchPopup is left as it is. BuildWindow returns the inner face, so passing
// that directly would leave out the frame around it.
void StretchContent(GameObject& layer, Transform& content) {
    if (auto* stretch = layer.GetComponent<StretchPopup>()) stretch->mainContent = &content;
}

GameObject& AddOpeningHint(GameObject& parent, const std::string& text, Vector2 position, Vector2 size, float seconds) {
    GameObject& face = AddFramedPanel(parent, "OpeningHint", size, position, kInset, kGold, 4.0f);
    // Step back from the face to the frame, so that the effect added below moves the border, face
    // and text together. The frame also has its raycast turned off, undoing what AddFramedPanel
    // set.
    GameObject& hint = face.transform().parent()->gameObject();
    hint.GetComponent<Image>()->raycastTarget = false;
    Text& label = AddLabel(face, "Text", text, static_cast<int>(size.y * 0.5f), {0, 0}, size, kTextColor);
    label.bold = true;
    hint.AddComponent<OpeningEffectView>()->time = seconds;
    return hint;
}

// The pointer behind titleLabel is written only when a title bar is made. With an empty title it
// keeps its old value, so callers should start it at null and pass some text if they mean to use
// the label.
GameObject& BuildWindow(GameObject& root, Vector2 size, const std::string& title, Text** titleLabel) {
    GameObject& window = AddFramedPanel(root, "Window", size, {0, 0}, kWindow, kFrame, 8.0f);
    if (!title.empty()) {
        GameObject* bar = CreateUIObject("TitleBar", &window.transform());
        // Anchored to the top middle of the face and sized from the window: a width of 1100 gives
        // a bar of 770.
        bar->GetComponent<RectTransform>()->SetFixed({0.5f, 1.0f}, {size.x * 0.7f, 110}, {0, 0});
        AddRounded(*bar, kTitleBar, 30.0f).raycastTarget = false;
        Text& label = AddLabel(*bar, "TitleLabel", title, 64, {0, 0}, {size.x * 0.7f, 110});
        label.bold = true;
        if (titleLabel) *titleLabel = &label;
    }
    return window;
}

Text& AddLabel(GameObject& parent, const std::string& name, const std::string& text, int fontSize, Vector2 position,
               Vector2 size, Color color, TextAnchor alignment) {
    GameObject* go = CreateUIObject(name, &parent.transform());
    go->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, size, position);
    auto* label = go->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    label->bold = true;
    label->raycastTarget = false;
    return *label;
}

ScoreText& AddScoreText(GameObject& parent, const std::string& name, int fontSize, Vector2 position, Vector2 size,
                        Color color, TextAnchor alignment) {
    Text& label = AddLabel(parent, name, "0", fontSize, position, size, color, alignment);
    // ScoreText sits on the same object as the Text it belongs with, so both go when that object
    // is destroyed.
    return *label.gameObject().AddComponent<ScoreText>();
}

Image& AddIcon(GameObject& parent, const std::string& name, const std::string& icon, Vector2 position, float size,
               Color color) {
    GameObject* go = CreateUIObject(name, &parent.transform());
    go->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {size, size}, position);
    auto* image = go->AddComponent<Image>();
    image->sprite = icon;
    image->color = color;
    image->preserveAspect = true;
    image->raycastTarget = false;
    return *image;
}

Button& AddIconButton(GameObject& parent, const std::string& name, const std::string& icon, const std::string& label,
                      Vector2 position, Vector2 size, Color color) {
    GameObject* go = CreateUIObject(name, &parent.transform());
    go->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, size, position);
    // A darker rim under the face reads as a raised key on any backdrop.
    Image& rim = AddRounded(*go, Color{color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, 1.0f}, 28.0f);
    rim.raycastTarget = true;
    GameObject* face = CreateUIObject("Face", &go->transform());
    // The uneven insets leave a thicker strip of rim along one side than along the other three.
    face->GetComponent<RectTransform>()->SetStretch({0, 0}, {1, 1}, 4, 10, 4, 4);
    AddRounded(*face, Lighter(color, 0.05f), 24.0f).raycastTarget = false;

    // The icon is bounded by both dimensions, so it stays inside narrow buttons too. A 340 by 120
    // button gives min(74.4, 210.8) = 74.4.
    const float iconSize = std::min(size.y * 0.62f, size.x * 0.62f);
    const bool hasLabel = !label.empty();
    if (!icon.empty()) {
        // With a label, the icon starts 20 units in from the left edge: at width 340 its centre is
        // -170 + 20 + 37.2 = -112.8. Without one it sits in the middle.
        const float x = hasLabel ? -size.x * 0.5f + 20.0f + iconSize * 0.5f : 0.0f;
        AddIcon(*go, "Icon", icon, {x, 3}, iconSize);
    }
    if (hasLabel) {
        const float left = icon.empty() ? 0.0f : iconSize + 12.0f;
        // The label shrinks to fit beside the icon: bold capitals run about 0.7 of the font size wide.
        const float width = size.x - left - 28.0f;
        // For "SETTINGS" at 340 by 120, left is 86.4 and width 225.6, so fitting is 225.6 / 5.6 =
        // 40.3. That is below both 48 (0.4 of the height) and the cap of 52, and the font size
        // becomes 40. Shorter words such as "RETRY" are held by the height instead.
        const float fitting = width / (0.7f * static_cast<float>(std::max<size_t>(label.size(), 1)));
        const int fontSize = static_cast<int>(std::min({size.y * 0.4f, 52.0f, fitting}));
        // Shifting the centre by half of left keeps the text clear of the icon. In the same 340
        // wide button the text area starts at -69.6 and the icon ends at -75.6.
        Text& text = AddLabel(*go, "Label", label, fontSize, {left * 0.5f, 3}, {width, size.y - 10.0f});
        text.bold = true;
    }
    auto* button = go->AddComponent<Button>();
    // The face is the button's graphic while the rim takes the press. The rim's raycast must stay
    // on, because the face, icon and label all let presses through.
    button->targetGraphic = face->GetComponent<Image>();
    return *button;
}

Text* ButtonLabel(Button& button) {
    // Relies on the child name "Label" used in AddIconButton, so the two must change together. A
    // button made with an empty label has no such child and gives null.
    Transform* label = button.transform().Find("Label");
    return label ? label->gameObject().GetComponent<Text>() : nullptr;
}

}  // namespace content::popups
