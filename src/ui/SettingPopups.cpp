/*
 * The settings and control popups show the stored choices when they open and write changes back to
 * the player record, stepping through qualities and schemes in a ring. Player() can yield null, so
 * the code that touches the record checks it first; the ghost switch goes through GhostSettings
 * instead. The rating prompt accepts one answer and hands the review to a separate object, since
 * the popup may be gone before the result comes. The small behaviours at the end act on their
 * start or on a message.
 */
#include "ui/SettingPopups.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/GameController.h"
#include "core/LocalConfig.h"
#include "core/Utility.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "level/GhostRun.h"
#include "level/LevelLinks.h"
#include "platform/ReviewService.h"
#include "ui/HUDButtonScreen.h"
#include "ui/PanelController.h"
#include "ui/PopupSupport.h"

using namespace engine;
using popup_support::Player;
using popup_support::SaveRecord;

namespace {

// The store's page for an application identifier; the identifier is the build's own.
constexpr std::string_view kStorePageAddress = "https://play.google.com/store/apps/details?id=";

}  // namespace

// ---- Settings ----

void pupSetting::OnEnable() {
    // While this is set, SetQuality saves only if the stored quality was out of range: a stored 0
    // is clamped to 1 and written back, while a stored 2 causes no save.
    refreshing_ = true;
    const int scheme = Utility::GetControlType();
    // Schemes count from 1 and the labels from 0, so scheme 3 shows LstControl[2]; the clamp keeps
    // an unexpected scheme inside the array.
    if (Text* t = txtControl.get()) t->text = LstControl[static_cast<size_t>(std::clamp(scheme, 1, 4) - 1)];
    if (PlayerModel* player = Player()) {
        currentQuality = std::clamp(player->quality, 1, 3);
        SetQuality(currentQuality);
        // Filling in the stored volume is not a change by the player, so the slider's listeners
        // are not called.
        if (Slider* s = volumeSlider.get()) s->SetValueWithoutNotify(player->volume);
    }
    ShowGhost();
    refreshing_ = false;
}

void pupSetting::ShowGhost() {
    const bool on = GhostSettings::Enabled();
    if (Text* t = txtGhost.get()) t->text = on ? kGhostOn : kGhostOff;
    if (Button* b = btnGhost.get()) b->normalColor = on ? Color::white() : Color{0.55f, 0.55f, 0.55f, 1.0f};
}

void pupSetting::OnGhostToggle() {
    AudioLink::Click();
    // A level under way picks the change up on its next frame.
    GhostSettings::SetEnabled(!GhostSettings::Enabled());
    ShowGhost();
}

// Without a record or a game controller nothing changes, not even currentQuality, so the label and
// the applied quality stay in step.
void pupSetting::SetQuality(int index) {
    PlayerModel* player = Player();
    auto gc = GameController::Instance;
    if (!player || !gc) return;
    index = std::clamp(index, 1, 3);
    currentQuality = index;
    if (Text* t = txtQuality.get()) t->text = LstQuality[static_cast<size_t>(index - 1)];
    gc->SetQuality(index);
    // Outside a refresh this saves even when the quality is the same as before.
    if (player->quality != index || !refreshing_) {
        player->quality = index;
        SaveRecord();
    }
}

void pupSetting::NextQuality() {
    AudioLink::Click();
    SetQuality(currentQuality >= 3 ? 1 : currentQuality + 1);
}

void pupSetting::PreQuality() {
    AudioLink::Click();
    SetQuality(currentQuality <= 1 ? 3 : currentQuality - 1);
}

// The slider's value is limited to 0..1 before it is stored, and every call that gets past the
// null checks saves the record.
void pupSetting::OnChaneVolume() {
    PlayerModel* player = Player();
    Slider* s = volumeSlider.get();
    if (!player || !s) return;
    player->volume = std::clamp(s->value(), 0.0f, 1.0f);
    SaveRecord();
    AudioLink::SetPlayerVolume();
}

void pupSetting::OnSelectControl() {
    AudioLink::Click();
    if (auto panel = PanelController::Instance) panel->LoadPopup(popup::SelectControl, true, false, true);
}

void pupSetting::OnClose() {
    AudioLink::Click();
    if (auto panel = PanelController::Instance) panel->ClosePopup(true);
}

// ---- Control chooser ----

void pupSelectControl::Start() {
    // Showing the current scheme is no choice, hence the false: opening the chooser neither saves
    // nor touches the HUD.
    currentControl = Utility::GetControlType();
    LoadControl(currentControl, false);
}

void pupSelectControl::LoadControl(int index, bool _save) {
    // The record is written before the HUD is told to change, so a HUD that reads the scheme from
    // it finds the new one.
    if (_save && autoSave) {
        SaveControl(index);
        if (auto hud = HUDButtonScreen::Instance) hud->ChangeHUD();
    }
    // Child 0 stands for scheme 1, so index 2 leaves only child 1 active.
    if (Transform* list = ListControl.get())
        for (int i = 0; i < list->childCount(); ++i) list->GetChild(i)->gameObject().SetActive(i + 1 == index);
    static const std::array<const char*, 4> names{"Steering A", "Steering B", "Button C", "Button D"};
    if (Text* t = txtName.get(); t && index >= 1 && index <= 4) t->text = names[static_cast<size_t>(index - 1)];
}

// Splits the scheme into two fields: 1 is Steering and Left, 2 Steering and Right, 3 Button and
// Left, 4 Button and Right. An index outside 1..4 leaves the record as it is.
void pupSelectControl::SaveControl(int index) {
    PlayerModel* player = Player();
    if (!player || index < 1 || index > 4) return;
    player->driveType = index <= 2 ? DriveType::Steering : DriveType::Button;
    player->driveDirect = index % 2 == 1 ? DriveDirect::Left : DriveDirect::Right;
    SaveRecord();
}

void pupSelectControl::NextControl() {
    AudioLink::Click();
    currentControl = currentControl >= totalControl ? 1 : currentControl + 1;
    LoadControl(currentControl, true);
}

void pupSelectControl::PreControl() {
    AudioLink::Click();
    currentControl = currentControl <= 1 ? totalControl : currentControl - 1;
    LoadControl(currentControl, true);
}

void pupSelectControl::OnClose() {
    if (auto panel = PanelController::Instance) panel->ClosePopup(true);
}

// ---- Rating prompt ----

std::string pupRate::StorePageUrl() { return std::string(kStorePageAddress) + std::string(LocalConfig::APPID_ANDROID); }

// The prompt is recorded as shown as soon as it starts, whatever the answer, even if the player
// gives none.
void pupRate::Start() {
    if (PlayerModel* player = Player()) {
        player->showRate = true;
        SaveRecord();
    }
}

void pupRate::OnClickYes() {
    if (answered_) return;
    // Set before anything else happens, so a second tap on either button cannot pay the bonus
    // again or close another popup.
    answered_ = true;
    // The callback captures nothing of this popup, which may be destroyed by the time it runs;
    // StorePageUrl is static.
    RequestReview([](bool success) {
        if (!success) platform::UrlOpener::Open(StorePageUrl());
    });
    AdsLink::SkipNextAppOpen();
    PlayerModel* player = Player();
    auto panel = PanelController::Instance;
    if (player && panel) {
        // The bonus does not wait for the review's outcome, and the gold is saved before the claim
        // popup opens.
        player->currentGold += LocalConfig::bonusRate;
        SaveRecord();
        panel->ClosePopup(true);
        panel->ClaimReward(RewardType::GOLD, LocalConfig::bonusRate, false, true);
    }
}

void pupRate::OnClickNo() {
    if (answered_) return;
    answered_ = true;
    if (auto panel = PanelController::Instance) panel->ClosePopup(true);
}

void pupRate::RequestReview(std::function<void(bool)> onDone) {
    // The review outlives the popup, which closes at once: it runs on an object of its own.
    GameObject* runner = GameObject::Create("ReviewRequest");
    auto* self = runner->AddComponent<pupRate>();
    // The runner is a pupRate too; marking it answered makes its own click handlers do nothing.
    self->answered_ = true;
    self->StartSequence(self->Review(std::move(onDone)));
}

// Runs in two steps, first requesting the review info and then launching the flow with it. If the
// request fails, the launch is skipped. Both endings report through onDone and then destroy the
// runner, so no runner is left behind once the flow has answered.
Sequence pupRate::Review(std::function<void(bool)> onDone) {
    co_await NextFrame();
    auto manager = std::make_shared<platform::ReviewManager>();
    Ref<GameObject> runner = &gameObject();
    // The sequence ends right after this call, so the callback's copy of the shared pointer keeps
    // the manager alive until the answer. The runner is held as a Ref and tested before use,
    // because it may have been destroyed meanwhile.
    manager->RequestReviewFlow([manager, onDone, runner](platform::ReviewErrorCode code, platform::ReviewInfo info) {
        if (code != platform::ReviewErrorCode::NoError) {
            Debug::LogError("Handle error when loading review prompt");
            if (onDone) onDone(false);
            if (runner) Destroy(runner.get());
            return;
        }
        manager->LaunchReviewFlow(info, [onDone, code, runner](bool success) {
            if (onDone) onDone(success);
            Debug::Log(fmt::format("LaunchReviewFlow: {} {} {}", success ? "True" : "False", "True",
                                   platform::ReviewErrorName(code)));
            if (runner) Destroy(runner.get());
        });
    });
}

// ---- Small behaviours ----

void OpeningEffectView::Start() { StartSequence(SlideAway()); }

Sequence OpeningEffectView::SlideAway() {
    co_await Wait(time);
    // The tween can outlast the panel, so its completion checks the Ref before hiding it.
    Ref<GameObject> self = &gameObject();
    Tweens::MoveX(transform(), -1000.0f, 0.3f).OnComplete([self] {
        if (self) self->SetActive(false);
    });
}

// Screens narrower than 1.7 to 1 get their content shrunk to 0.7: 1024 x 768 is about 1.33 and
// shrinks, 1920 x 1080 is about 1.78 and does not.
void StretchPopup::Start() {
    auto* rect = GetComponent<RectTransform>();
    // A height of 0 would divide by zero below.
    const int w = Input::screenWidth, h = std::max(1, Input::screenHeight);
    // Scales the width to a height of 1080 and adds 20 units; the integer division drops the
    // fraction, so 1366 x 768 gives 1920 + 20 = 1940.
    if (rect) rect->set_sizeDelta(Vector2(static_cast<float>(w * 1080 / h + 20), 1100.0f));
    // Depth keeps its scale: a flat scale would leave the content without a world-to-local
    // mapping, and anything under it moved in world space (the opening hint) would jump.
    if (static_cast<float>(w) / static_cast<float>(h) < 1.7f)
        if (Transform* content = mainContent.get()) content->set_localScale({0.7f, 0.7f, 1.0f});
}

void SuccessStarEffects::PlayRestOfFXs() {
    AudioSource* sfx = HitSFX.get();
    if (!sfx) return;
    // Read at each play, so a volume changed since the last star is respected.
    if (PlayerModel* player = Player()) sfx->set_volume(player->volume);
    sfx->Play();
}

// Lets a sender start the sound by message name, without knowing this type; other messages are
// ignored.
void SuccessStarEffects::OnMessage(std::string_view message) {
    if (message == "PlayRestOfFXs") PlayRestOfFXs();
}
