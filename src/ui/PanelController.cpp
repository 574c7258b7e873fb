/*
 * Keeps the open popups of a scene as a stack, bottom first, under one shared panel. LoadPopup
 * resolves a template, clears or hides what is there and pushes the new root; ClosePopup pops the
 * top, or shrinks the last one away. A shrinking popup has already left the stack and is tracked
 * in closing_, so that a load in the meantime can remove it. Objects can be destroyed from
 * elsewhere, so loading and closing first drop stack entries whose root is gone.
 */
#include "ui/PanelController.h"

#include <string>

#include "core/LocalConfig.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "level/LevelLinks.h"
#include "level/ResumeCountdown.h"
#include "ui/TimerPickUp.h"

using namespace engine;

// Without a default label the compiler can warn about a kind missing here; a value outside the
// enumeration falls through to "Unknown". LoadPopup also uses the result as a template name, so
// changing a string can change which template is found.
std::string_view PopupName(popup kind) {
    switch (kind) {
        case popup::None: return "None";
        case popup::Completed: return "Completed";
        case popup::Revive: return "Revive";
        case popup::ReviveAds: return "ReviveAds";
        case popup::Failed: return "Failed";
        case popup::Loading: return "Loading";
        case popup::TimeUp: return "TimeUp";
        case popup::Pause: return "Pause";
        case popup::Rate: return "Rate";
        case popup::SelectLevel: return "SelectLevel";
        case popup::Setting: return "Setting";
        case popup::Shop: return "Shop";
        case popup::DailyReward: return "DailyReward";
        case popup::Claim: return "Claim";
        case popup::SelectControl: return "SelectControl";
        case popup::SpinReward: return "SpinReward";
    }
    return "Unknown";
}

namespace {

// A popup on its way out takes no more presses: its buttons would act on a popup that is gone.
void StopInteraction(GameObject& root) {
    auto* group = root.GetComponent<CanvasGroup>();
    // Templates need not carry a CanvasGroup; one is added on the way out. Turning off raycast
    // blocking as well lets presses reach whatever lies beneath.
    if (!group) group = root.AddComponent<CanvasGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;
}

}  // namespace

void PanelController::Awake() {
    Instance = this;
    if (_panel) _panel->SetActive(false);
    if (countdown) countdown->SetActive(false);
}

void PanelController::OnDestroy() {
    // Clears the shared reference only while it still points here, so the late destruction of an
    // old manager cannot wipe out one that has registered since.
    if (Instance.get() == this) Instance = nullptr;
}

void PanelController::Forget(GameObject* root) {
    std::erase_if(stack_, [root](const Open& open) { return !open.root || open.root.get() == root; });
}

void PanelController::LoadPopup(popup _pop, bool hideCanvas, bool sound, bool keepCurrent) {
    if (sound) AudioLink::PopupOpen();
    std::string name = LocalConfig::GetPopup(_pop);
    // The free revive and the time-up fail have no entry in the popup table; the game's own
    // templates under their kind's name stand before the table's fallback.
    if ((_pop == popup::Revive || _pop == popup::TimeUp) && Templates::Exists("Popup/" + std::string(PopupName(_pop))))
        name = std::string(PopupName(_pop));
    const Template* tpl = Templates::Load("Popup/" + name);
    if (!tpl) {
        // A packaging fault: the popups that are open stay as they are.
        Debug::LogError("Popup not found : " + name + " (" + std::string(PopupName(_pop)) + ")");
        return;
    }
    if (!_panel) {
        Debug::LogError("The popup manager has no panel; the popup " + name + " is not shown");
        return;
    }
    // Clears dead entries before the new one is pushed, so the stack size counts real popups when
    // ClosePopup decides between revealing and shrinking.
    std::erase_if(stack_, [](const Open& open) { return !open.root; });
    for (Transform* child : std::vector<Transform*>(_panel->transform().children())) {
        GameObject& go = child->gameObject();
        // A popup that is still shrinking is removed even when the current ones are kept: it has
        // left the stack, so nothing would ever reveal it again.
        if (keepCurrent && &go != closing_.get()) {
            go.SetActive(false);
        } else {
            // Destroyed at the end of the frame; until then it takes no presses.
            StopInteraction(go);
            Forget(&go);
            Destroy(&go);
        }
    }
    closing_.reset();

    GameObject* root = Instantiate(*tpl, &_panel->transform());
    // Resets the local scale, position and rotation, so the popup does not depend on the values
    // saved in its template.
    root->transform().set_localScale(Vector3::one());
    root->transform().set_localPosition(Vector3::zero());
    root->transform().set_localRotation(Quaternion::identity());
    instance = root;
    // The back of the stack is the popup on top; current and ClosePopup rely on this order.
    stack_.push_back({root, _pop});
    lastOpened_ = _pop;

    if (hideCanvas) {
        if (IngameCanvas) IngameCanvas->SetActive(false);
        if (GarageCanvas) GarageCanvas->SetActive(false);
    }
    if (auto* backdrop = _panel->GetComponent<Image>()) backdrop->set_enabled(true);
    _panel->SetActive(true);
}

void PanelController::ClosePopup(bool sound) {
    // Comes before the early returns, so time runs again even when there is nothing to close.
    Time::timeScale = 1.0f;
    if (sound) AudioLink::PopupClose();
    std::erase_if(stack_, [](const Open& open) { return !open.root; });
    if (!_panel || stack_.empty()) {
        // Nothing open (or only a popup already shrinking away): the canvases come back.
        if (!closing_) {
            // When closing_ is set, the close that began the shrinking has already brought the
            // canvases back.
            if (IngameCanvas) IngameCanvas->SetActive(true);
            if (GarageCanvas) GarageCanvas->SetActive(true);
        }
        return;
    }
    // A popup below means the panel and the canvases stay as they are. With Pause under Setting,
    // closing Setting destroys it at once and shows Pause again, without a shrink.
    if (stack_.size() > 1) {
        GameObject* top = stack_.back().root.get();
        stack_.pop_back();
        StopInteraction(*top);
        Destroy(top);
        // The new back entry has a live root, because dead entries were erased at the start of
        // this call.
        stack_.back().root->SetActive(true);
        instance = stack_.back().root;
        return;
    }

    if (IngameCanvas) IngameCanvas->SetActive(true);
    if (GarageCanvas) {
        GarageCanvas->SetActive(true);
        if (onGarageShown) onGarageShown();
    }
    GameObject* last = stack_.back().root.get();
    // Emptied before the shrink starts, so current() gives None and openCount() gives 0 while the
    // popup is still visible.
    stack_.clear();
    StopInteraction(*last);
    closing_ = last;
    // Both are captured as references and tested later, since a new popup or a scene change can
    // destroy the popup or the manager before the shrink ends.
    Ref<GameObject> closing = last;
    Ref<PanelController> self = this;
    Tweens::Scale(last->transform(), kClosedScale, kCloseSeconds).OnComplete([self, closing] {
        if (closing) Destroy(closing.get());
        PanelController* panel = self.get();
        if (!panel) return;
        // Another popup may have begun closing since, and its marker must not be cleared by this
        // one's end.
        if (panel->closing_.get() == closing.get()) panel->closing_.reset();
        // A popup opened while this one shrank keeps the panel.
        if (panel->stack_.empty() && panel->_panel) panel->_panel->SetActive(false);
    });
}

void PanelController::ClaimReward(RewardType type, int number, bool ads, bool keep) {
    LoadPopup(popup::Claim, true, false, keep);
    // LoadPopup returns early when the template or the panel is missing and leaves instance on the
    // earlier popup; checking the kind keeps the reward data from going to that one.
    if (!instance || current() != popup::Claim) return;
    // Looks for the interface instead of a concrete class, so the manager needs no knowledge of
    // the claim popup's type. The first component that implements it gets the data.
    for (const auto& component : instance->components()) {
        if (auto* claim = dynamic_cast<IClaimPopup*>(component.get())) {
            claim->SetData(type, number, ads);
            return;
        }
    }
    Debug::LogError("The claim popup has no claim behaviour; the reward is not shown");
}

void PanelController::Restart() {
    // Drops this object's pending delayed calls before the scene is loaded again.
    CancelInvoke();
    SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex());
}

void PanelController::DestroyNotify() {
    if (_notifyPopup) Destroy(_notifyPopup.get());
}

void PanelController::TimePickup() {
    if (!timerPickup) return;
    timerPickup->gameObject().SetActive(true);
    timerPickup->Pickup();
}

void PanelController::StartCountdown() {
    // Closing first puts the time scale back to 1 before the countdown starts. Without a countdown
    // object the method does no more than that close.
    ClosePopup(false);
    if (!countdown) return;
    countdown->SetActive(true);
    if (auto* resume = countdown->GetComponent<ResumeCountdown>()) resume->StartCountdown();
}

popup PanelController::current() const {
    // Searches from the top down and skips entries whose root is gone; being const, it cannot
    // erase them as LoadPopup does.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (it->root) return it->kind;
    return popup::None;
}

int PanelController::openCount() const {
    int n = 0;
    for (const Open& open : stack_)
        if (open.root) ++n;
    return n;
}
