/*
 * Builds the canvas the popups live on: a stretched, dimmed panel, a large centre digit and a
 * pickup label, with a PanelController on the canvas object itself. The controller is added last
 * and receives pointers to those pieces and to the two canvases from the caller. Only after that
 * wiring are the panel and the countdown switched off, and the finished manager is returned.
 * Registering the popup templates is a separate step that hands over to the two groups of popups.
 */
#include "content/popups/PopupCanvas.h"

#include "content/popups/PopupKit.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "level/ResumeCountdown.h"
#include "ui/PanelController.h"
#include "ui/TimerPickUp.h"

using namespace engine;

namespace content::popups {

namespace {
// Above the HUD (10), so a popup covers the controls.
constexpr int kPopupSortingOrder = 20;
}  // namespace

void RegisterPopups() {
    RegisterResultPopups();
    RegisterMenuPopups();
}

PanelController& BuildPopupCanvas(GameObject* ingameCanvas, GameObject* garageCanvas) {
    GameObject* canvasObject = CreateUIObject("PopupCanvas", nullptr);
    canvasObject->AddComponent<Canvas>()->sortingOrder = kPopupSortingOrder;

    GameObject* panel = CreateUIObject("Panel", &canvasObject->transform());
    panel->GetComponent<RectTransform>()->SetStretch();
    // The backdrop dims the scene and takes every press that misses the popup.
    auto* backdrop = panel->AddComponent<Image>();
    backdrop->color = kBackdrop;

    // A sibling of the panel, not a child, so the digit can show while the panel is switched off.
    // The pickup label below hangs from the canvas for the same reason.
    GameObject* countdown = CreateUIObject("Countdown", &canvasObject->transform());
    countdown->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {500, 400}, {0, 60});
    auto* digit = countdown->AddComponent<Text>();
    digit->fontSize = 300;
    digit->bold = true;
    digit->color = kGold;
    digit->raycastTarget = false;
    countdown->AddComponent<ResumeCountdown>()->timerText = digit;

    GameObject* bonus = CreateUIObject("TimerPickup", &canvasObject->transform());
    bonus->GetComponent<RectTransform>()->SetFixed({0.5f, 1.0f}, {240, 100}, {330, -75});
    auto* bonusText = bonus->AddComponent<Text>();
    bonusText->fontSize = 72;
    bonusText->bold = true;
    bonusText->color = Color{0.35f, 1.0f, 0.45f, 1.0f};
    bonusText->raycastTarget = false;
    auto* pickup = bonus->AddComponent<TimerPickUp>();
    // The pickup pointer taken above stays usable for the wiring below although its object is now
    // inactive.
    bonus->SetActive(false);

    auto* manager = canvasObject->AddComponent<PanelController>();
    manager->_panel = panel;
    manager->countdown = countdown;
    manager->timerPickup = pickup;
    manager->IngameCanvas = ingameCanvas;
    manager->GarageCanvas = garageCanvas;
    // Awake ran before the fields were set: hide what must start hidden.
    panel->SetActive(false);
    countdown->SetActive(false);
    return *manager;
}

}  // namespace content::popups
