#pragma once
// The small UI kit every popup is built from, so that they share one look: a framed window
// on the popup panel, a title, labels, counting labels, icons and buttons with an icon and a
// label. Sizes are canvas units of the 1920x1080 reference screen; every window fits the
// height a 19.5:9 phone leaves (about 980 units).
//
//   RegisterPopup("Pause", [](engine::GameObject& root) {
//       engine::GameObject& window = BuildWindow(root, {900, 640}, "PAUSED");
//       AddIconButton(window, "ResumeButton", "play", "RESUME", {0, -40}, kWide, kGreen);
//   });

#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"

namespace engine {
class Button;
class Image;
}  // namespace engine
class ScoreText;

namespace content::popups {

// Colours of the popups.
inline constexpr engine::Color kFrame{0.98f, 0.62f, 0.12f, 1.0f};
inline constexpr engine::Color kWindow{0.1f, 0.13f, 0.22f, 0.97f};
inline constexpr engine::Color kInset{0.16f, 0.2f, 0.32f, 1.0f};
inline constexpr engine::Color kTitleBar{0.95f, 0.45f, 0.1f, 1.0f};
inline constexpr engine::Color kTextColor{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Color kGold{1.0f, 0.82f, 0.18f, 1.0f};
inline constexpr engine::Color kGreen{0.18f, 0.72f, 0.3f, 1.0f};
inline constexpr engine::Color kBlue{0.2f, 0.5f, 0.95f, 1.0f};
inline constexpr engine::Color kRed{0.88f, 0.25f, 0.2f, 1.0f};
inline constexpr engine::Color kPurple{0.6f, 0.3f, 0.9f, 1.0f};
inline constexpr engine::Color kGrey{0.4f, 0.43f, 0.5f, 1.0f};
inline constexpr engine::Color kBackdrop{0.0f, 0.0f, 0.0f, 0.6f};

// Button sizes.
inline constexpr engine::Vector2 kWideButton{420, 120};
inline constexpr engine::Vector2 kButton{300, 120};
inline constexpr engine::Vector2 kRoundButton{130, 130};

// Registers a popup template under "Popup/" + name. The builder gets the popup's root, which
// already fills the panel.
void RegisterPopup(const std::string& name, std::function<void(engine::GameObject& root)> builder);

// A framed window centred on the panel, with a title bar when the title is not empty. Returns
// the window; children are placed from its centre.
engine::GameObject& BuildWindow(engine::GameObject& root, engine::Vector2 size, const std::string& title,
                                engine::Text** titleLabel = nullptr);

// A layer over the whole screen for the popups wider than a narrow screen: StretchPopup sizes it
// to the screen's shape (a little beyond every edge) and shrinks `content`, once set, on screens
// narrower than 16:9. Build the window in it, then pass the window's frame to StretchContent.
engine::GameObject& AddStretchLayer(engine::GameObject& root);
void StretchContent(engine::GameObject& layer, engine::Transform& content);

// A hint across the popup that slides off to the left after `seconds` (OpeningEffectView) and
// takes no presses meanwhile.
engine::GameObject& AddOpeningHint(engine::GameObject& parent, const std::string& text, engine::Vector2 position,
                                   engine::Vector2 size, float seconds = 2.0f);

// A rounded rectangle in a colour with a thin lighter frame; returns the inner face.
engine::GameObject& AddFramedPanel(engine::GameObject& parent, const std::string& name, engine::Vector2 size,
                                   engine::Vector2 position, engine::Color fill, engine::Color frame = kFrame,
                                   float border = 6.0f);

engine::Text& AddLabel(engine::GameObject& parent, const std::string& name, const std::string& text, int fontSize,
                       engine::Vector2 position, engine::Vector2 size, engine::Color color = kTextColor,
                       engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);

// A counting label (ScoreText) showing 0 until its value is set and played.
ScoreText& AddScoreText(engine::GameObject& parent, const std::string& name, int fontSize, engine::Vector2 position,
                        engine::Vector2 size, engine::Color color = kTextColor,
                        engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);

// One of the built-in icons ("star", "coin", "retry"...), tinted.
engine::Image& AddIcon(engine::GameObject& parent, const std::string& name, const std::string& icon,
                       engine::Vector2 position, float size, engine::Color color = kTextColor);

// A solid button with an icon on the left and a label (either may be empty). The whole face
// takes the press.
engine::Button& AddIconButton(engine::GameObject& parent, const std::string& name, const std::string& icon,
                              const std::string& label, engine::Vector2 position, engine::Vector2 size,
                              engine::Color color);

// The button's label, or null.
engine::Text* ButtonLabel(engine::Button& button);

}  // namespace content::popups
