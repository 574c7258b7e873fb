#pragma once
// The popup canvas of a scene: the popup manager with its full-screen panel and backdrop, the
// resume countdown's digit and the time-bonus label. The level scene and the garage each build
// one and hand it the canvas that a popup hides.

namespace engine {
class GameObject;
}
class PanelController;

namespace content::popups {

// Registers every popup template of the game that lives in content/popups.
void RegisterPopups();

// Builds the canvas and its manager. Either canvas may be null.
PanelController& BuildPopupCanvas(engine::GameObject* ingameCanvas, engine::GameObject* garageCanvas);

// The result popups of the level scene: "Complete", "Fail", "ReviveAds", "Pause".
void RegisterResultPopups();

// The popups of the garage and its menus: "SelectLevel", "DailyReward", "SpinReward", "Claim",
// "Setting", "SelectControl", "Rate", "Loading".
void RegisterMenuPopups();

}  // namespace content::popups
