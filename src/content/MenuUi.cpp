/*
 * Builds the menus' widgets in code. Each function makes a UI object under the given parent, pins
 * it with a fixed anchored rectangle and adds its graphic, then returns the part a caller would go
 * on to use: the object, the text or the button. Panels, icons and labels turn raycastTarget off,
 * so a pointer passes through them to whatever lies beneath. The two button builders leave that
 * flag alone on their background image and switch it off on the icon or text laid over it.
 */
#include "content/MenuUi.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace content::menu {

GameObject& AddPanel(Transform& parent, std::string name, Vector2 anchor, Vector2 size, Vector2 position, Color color) {
    GameObject* go = CreateUIObject(std::move(name), &parent);
    go->GetComponent<RectTransform>()->SetFixed(anchor, size, position);
    auto* image = go->AddComponent<Image>();
    // Callers may override the colour, but the corner radius is fixed whatever the panel's size.
    image->color = color;
    image->cornerRadius = 24.0f;
    image->raycastTarget = false;
    return *go;
}

GameObject& AddIcon(Transform& parent, std::string name, std::string sprite, Color color, Vector2 anchor, Vector2 size,
                    Vector2 position) {
    GameObject* go = CreateUIObject(std::move(name), &parent);
    go->GetComponent<RectTransform>()->SetFixed(anchor, size, position);
    auto* image = go->AddComponent<Image>();
    image->sprite = std::move(sprite);
    image->color = color;
    // A sprite whose proportions differ from `size` is fitted without being distorted.
    image->preserveAspect = true;
    image->raycastTarget = false;
    return *go;
}

// Returns the Text itself, so a caller can keep the reference and change the wording later.
Text& AddLabel(Transform& parent, std::string name, std::string text, int fontSize, Vector2 anchor, Vector2 size,
               Vector2 position, Color color, TextAnchor alignment) {
    GameObject* go = CreateUIObject(std::move(name), &parent);
    go->GetComponent<RectTransform>()->SetFixed(anchor, size, position);
    auto* label = go->AddComponent<Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    label->raycastTarget = false;
    return *label;
}

Button& AddIconButton(Transform& parent, std::string name, std::string sprite, Vector2 anchor, float size, Color color,
                      Vector2 position) {
    GameObject* go = CreateUIObject(std::move(name), &parent);
    go->GetComponent<RectTransform>()->SetFixed(anchor, {size, size}, position);
    auto* disc = go->AddComponent<Image>();
    disc->shape = ImageShape::Ellipse;
    disc->color = color;
    // The icon is 58% of the disc's diameter: a 100-unit button gets a 58-unit square, whose
    // corners lie about 41 units from the centre, inside the 50-unit radius.
    AddIcon(go->transform(), "Icon", std::move(sprite), Color::white(), {0.5f, 0.5f}, {size * 0.58f, size * 0.58f});
    return *go->AddComponent<Button>();
}

Button& AddTextButton(Transform& parent, std::string name, std::string label, Vector2 anchor, Vector2 size, Color color,
                      Vector2 position, int fontSize) {
    GameObject* go = CreateUIObject(std::move(name), &parent);
    go->GetComponent<RectTransform>()->SetFixed(anchor, size, position);
    auto* back = go->AddComponent<Image>();
    back->color = color;
    // Rounding follows the height, so a 90-unit button gets a radius of 27.
    back->cornerRadius = size.y * 0.3f;
    GameObject* text = CreateUIObject("Label", &go->transform());
    // The label fills the button, so it needs no size of its own.
    text->GetComponent<RectTransform>()->SetStretch();
    auto* t = text->AddComponent<Text>();
    t->text = std::move(label);
    // Zero or less means the font size is taken from the height, cut to a whole number: 90 units
    // high gives 37.
    t->fontSize = fontSize > 0 ? fontSize : static_cast<int>(size.y * 0.42f);
    t->bold = true;
    t->color = Color::white();
    t->raycastTarget = false;
    return *go->AddComponent<Button>();
}

}  // namespace content::menu
