#pragma once
// The menus' small UI kit: rounded panels, labels, icon and text buttons in the game's button
// colours, so the garage and its popups share one look.

#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"

namespace engine {
class Button;
}

namespace content::menu {

inline constexpr engine::Color kPanel{0.06f, 0.07f, 0.1f, 0.72f};
inline constexpr engine::Color kPanelEdge{1.0f, 0.55f, 0.1f, 0.9f};
inline constexpr engine::Color kButtonBlue{0.2f, 0.45f, 0.95f, 1.0f};
inline constexpr engine::Color kButtonGreen{0.15f, 0.72f, 0.3f, 1.0f};
inline constexpr engine::Color kButtonOrange{1.0f, 0.55f, 0.1f, 1.0f};
inline constexpr engine::Color kButtonGrey{0.4f, 0.43f, 0.5f, 1.0f};
inline constexpr engine::Color kButtonRed{0.88f, 0.22f, 0.2f, 1.0f};

// A rounded, dark panel of a fixed size hanging from `anchor` of its parent.
engine::GameObject& AddPanel(engine::Transform& parent, std::string name, engine::Vector2 anchor, engine::Vector2 size,
                             engine::Vector2 position = {}, engine::Color color = kPanel);
// A picture (an icon by name) that takes no pointer.
engine::GameObject& AddIcon(engine::Transform& parent, std::string name, std::string sprite, engine::Color color,
                            engine::Vector2 anchor, engine::Vector2 size, engine::Vector2 position = {});
engine::Text& AddLabel(engine::Transform& parent, std::string name, std::string text, int fontSize,
                       engine::Vector2 anchor, engine::Vector2 size, engine::Vector2 position,
                       engine::Color color = engine::Color::white(),
                       engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// A round button with an icon.
engine::Button& AddIconButton(engine::Transform& parent, std::string name, std::string sprite, engine::Vector2 anchor,
                              float size, engine::Color color, engine::Vector2 position = {});
// A rounded button with a bold label.
engine::Button& AddTextButton(engine::Transform& parent, std::string name, std::string label, engine::Vector2 anchor,
                              engine::Vector2 size, engine::Color color, engine::Vector2 position = {},
                              int fontSize = 0);

}  // namespace content::menu
