#pragma once
// The popup manager of a scene. Every modal window (level result, pause, revive offer, level
// selection, settings, rewards, rating, loading) is a template "Popup/" + name, placed under
// one full-screen panel with a backdrop. Loading a popup either replaces every popup that is
// open or, when asked to keep the current one, hides it below the new one; closing reveals the
// popup below, or shrinks the last one away and gives the scene its canvas back.
//
// It also carries the small services other parts reach through it: the claim popup with its
// data, reloading the scene, the resume countdown after a pause and the time-bonus label.
//
//   if (auto panel = PanelController::Instance) panel->LoadPopup(popup::Pause, true, true, false);

#include <functional>
#include <string_view>
#include <vector>

#include "core/Enums.h"
#include "engine/Object.h"

class TimerPickUp;

// The claim popup's behaviour takes the reward it confirms through this, right after loading.
class IClaimPopup {
public:
    virtual ~IClaimPopup() = default;
    virtual void SetData(RewardType type, int number, bool ads) = 0;
};

// The name of a popup kind as the game writes it ("Completed", "ReviveAds"...).
std::string_view PopupName(popup kind);

class PanelController : public engine::Behaviour {
public:
    static inline engine::Ref<PanelController> Instance;

    // Seconds the last popup takes to shrink away when it closes.
    static constexpr float kCloseSeconds = 0.2f;
    static constexpr float kClosedScale = 0.1f;

    // The object with the resume countdown; optional.
    engine::Ref<engine::GameObject> countdown;
    // The full-screen popup panel with its backdrop image; every open popup is a child of it.
    engine::Ref<engine::GameObject> _panel;
    // The level scene's HUD canvas and the garage's main canvas; each optional.
    engine::Ref<engine::GameObject> IngameCanvas;
    engine::Ref<engine::GameObject> GarageCanvas;
    // The time-bonus label.
    engine::Ref<TimerPickUp> timerPickup;
    // The root of the popup loaded last.
    engine::Ref<engine::GameObject> instance;
    engine::Ref<engine::GameObject> _notifyPopup;
    // The garage refreshes its gold display here when the last popup closes (a popup may have
    // changed the gold).
    std::function<void()> onGarageShown;

    // Shows the popup of this kind on top. Without keepCurrent every open popup (hidden ones
    // too) is removed; with it they stay below, hidden. A kind without a template is logged and
    // leaves the popups as they are.
    void LoadPopup(popup _pop, bool hideCanvas, bool sound, bool keepCurrent);
    // Closes the popup on top: the one below comes back at once, or the last one shrinks away
    // and the canvases return. Always sets the time scale back to 1.
    void ClosePopup(bool sound);
    // Opens the claim popup for a reward.
    void ClaimReward(RewardType type, int number, bool ads, bool keep);
    // Reloads the active scene.
    void Restart();
    void DestroyNotify();
    // Flashes the time-bonus label.
    void TimePickup();
    // The pause popup's resume: closes the popup on top without sound and starts the resume
    // countdown, which lets the car drive again when it ends.
    void StartCountdown();

    // The kind of the popup on top (None when none is shown or the last one is shrinking away).
    popup current() const;
    // The kind of the popup loaded last in this scene, None before the first.
    popup lastOpened() const { return lastOpened_; }
    // Popups open, hidden ones of a stack included, not counting one that is shrinking away.
    int openCount() const;

    void Awake() override;
    void OnDestroy() override;

private:
    struct Open {
        engine::Ref<engine::GameObject> root;
        popup kind;
    };
    void Forget(engine::GameObject* root);

    std::vector<Open> stack_;
    engine::Ref<engine::GameObject> closing_;
    popup lastOpened_ = popup::None;
};
