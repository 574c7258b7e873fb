/*
 * While countTime is set, Update adds the frame time to the level's timeLevel and shows what is
 * left of goodTime; the hurry clip and the boost indicators are chosen from the same level data.
 * Coin and nitro pick-ups enter through Play calls that start short sequences. The coin sequence
 * only raises a target, and Update then moves the displayed value towards it. For ads, a click
 * stores the type in GameController, and the reward callback reads it back to set a flag in the
 * level model, which the next Update shows.
 */
#include "ui/HUDButtonScreen.h"

#include "driving/NitroButton.h"

#include <cmath>

#include "core/GameController.h"
#include "core/LocalConfig.h"
#include "driving/HUDInput.h"
#include "driving/HUDPosition.h"
#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "level/LevelController.h"
#include "level/LevelLinks.h"
#include "services/LogController.h"
#include "ui/PanelController.h"
#include "ui/StringCache.h"

using namespace engine;

namespace {

// Update calls this every frame, so SetActive is reached only when the state really changes. A
// button with fewer than two children has no indicator and is left alone.
void SetIndicator(GameObject* button, bool on) {
    if (!button || button->transform().childCount() < 2) return;
    GameObject& indicator = button->transform().GetChild(1)->gameObject();
    if (indicator.activeSelf() != on) indicator.SetActive(on);
}

}  // namespace

// Both are defined here, where LogController is a complete type: the header only forward-declares
// it, and the unique_ptr member could not delete it there.
HUDButtonScreen::HUDButtonScreen() = default;
HUDButtonScreen::~HUDButtonScreen() = default;

void HUDButtonScreen::Awake() { Instance = this; }

void HUDButtonScreen::OnEnable() {
    // The callback captures a Ref instead of a bare this, so a reward that arrives after the
    // screen is destroyed does nothing.
    reward_.Subscribe([self = Ref<HUDButtonScreen>(this)](bool isDone) {
        if (self) self->OnRewardAds(isDone);
    });
}

void HUDButtonScreen::OnDisable() { reward_.Unsubscribe(); }

void HUDButtonScreen::Start() {
    _log = std::make_unique<LogController>();
    // The labels are the scene's; they are all there by the first frame.
    StopTimeAnimation();
    UpdateGameItem();
}

// The index must be 0 to 4, as it is not checked. Index 0 is the minutes label, which the hurry
// methods test on behalf of all five.
Animation* HUDButtonScreen::Anim(int index) const {
    const Ref<Text>* labels[] = {&TimeLabelMinutes, &TimeLabelMinutesSep, &TimeLabelSeconds, &TimeLabelSecondsSep,
                                 &TimeLabelMiliseconds};
    Text* label = labels[index]->get();
    return label ? label->GetComponent<Animation>() : nullptr;
}

void HUDButtonScreen::UpdateGameItem() {
    if (auto gc = GameController::Instance; gc && gc->_player) set_Level(std::to_string(gc->_player->currentLevel));
    auto level = LevelController::Instance;
    // This shows the full allowed time, not the time left; once the clock runs, Update overwrites
    // it.
    if (level) set_Time(level->levelModel->goodTime);
    SetIndicator(btnMagnet.get(), level && level->levelModel->magnet);
    SetIndicator(btnX2.get(), level && level->levelModel->x2Coin);
    if (CollectedCoinLabel) CollectedCoinLabel->text = std::to_string(static_cast<int>(coinCurrentValue));
}

void HUDButtonScreen::set_Level(const std::string& text) {
    if (LevelLabel) LevelLabel->text = "Level " + text;
}

// For example, 83.5 gives 1 minute, then 23.5 left over, so 23 seconds and 500 milliseconds. The
// clamp keeps an overrun clock from producing negative parts.
void HUDButtonScreen::set_Time(float v) {
    if (v <= 0.0f) v = 0.0f;
    _minutes = static_cast<int>(v / 60.0f);
    float inMinute = std::fmod(v, 60.0f);
    _seconds = static_cast<int>(inMinute);
    _miliseconds = static_cast<int>((inMinute - static_cast<float>(_seconds)) * 1000.0f);
    if (TimeLabelMinutes) TimeLabelMinutes->text = StringCache::IntToStr_Tens(_minutes);
    if (TimeLabelSeconds) TimeLabelSeconds->text = StringCache::IntToStr_Tens(_seconds);
    if (TimeLabelMiliseconds) TimeLabelMiliseconds->text = StringCache::IntToStr_Hundreds(_miliseconds);
}

void HUDButtonScreen::OnPauseClick() {
    auto level = LevelController::Instance;
    // The HUD stays up for a moment after the finish or a fail; a pause there would release
    // the car at the end of the resume countdown.
    if (level && (level->state() == LevelState::Finished || level->state() == LevelState::Failed)) return;
    if (level) level->PauseCar(true);
    if (auto panel = PanelController::Instance) panel->LoadPopup(popup::Pause, true, true, false);
}

void HUDButtonScreen::OnClickMagnet() { OnClickAds(ADTYPE::MAGNET_INGAME); }
void HUDButtonScreen::OnClickX2() { OnClickAds(ADTYPE::X2_INGAME); }

void HUDButtonScreen::OnClickAds(ADTYPE type) {
    const char* placement = type == ADTYPE::MAGNET_INGAME ? "Ingame_magnet"
                            : type == ADTYPE::X2_INGAME   ? "Ingame_x2"
                                                          : nullptr;
    if (!placement) return;
    // The type is stored before the ad is requested, because OnRewardAds is told only whether the
    // ad was completed and takes the type from here.
    if (auto gc = GameController::Instance) gc->adType = type;
    AdsLink::ShowReward(placement);
}

void HUDButtonScreen::OnRewardAds(bool isDone) {
    if (!isDone) return;
    auto gc = GameController::Instance;
    auto level = LevelController::Instance;
    if (!gc || !level) return;
    // For this run of the level only: nothing is saved.
    if (gc->adType == ADTYPE::MAGNET_INGAME) level->levelModel->magnet = true;
    if (gc->adType == ADTYPE::X2_INGAME) level->levelModel->x2Coin = true;
}

void HUDButtonScreen::PlayGetCoinAnimation() { StartSequence(DelayGetCoin()); }

Sequence HUDButtonScreen::DelayGetCoin() {
    co_await Wait(kCoinDelay);
    getCoin = true;
    auto level = LevelController::Instance;
    // The boost is read after the wait, so one gained in the meantime still doubles this coin.
    // Adding to the target lets coins collected in quick succession pile up into one climb.
    const bool doubled = level && level->levelModel->x2Coin;
    coinTargetValue += static_cast<float>(LocalConfig::CoinBonus * (doubled ? 2 : 1));
}

void HUDButtonScreen::PlayHurryAnimation() {
    Animation* minutes = Anim(0);
    // Update calls this every frame past the limit; without this return the clip would be started
    // again each time.
    if (minutes && minutes->IsPlaying("TimerHurry")) return;
    for (int i = 0; i < 5; ++i)
        if (Animation* a = Anim(i)) a->Play("TimerHurry");
}

void HUDButtonScreen::StopHurryAnimation() {
    Animation* minutes = Anim(0);
    // Only a running hurry is ended. Without this test the resting clip would be restarted on
    // every frame before the limit.
    if (!minutes || !minutes->IsPlaying("TimerHurry")) return;
    for (int i = 0; i < 5; ++i)
        if (Animation* a = Anim(i)) a->Stop("TimerHurry");
    StopTimeAnimation();
}

void HUDButtonScreen::PlayTimerAddAnimation() {
    for (int i = 0; i < 5; ++i)
        if (Animation* a = Anim(i)) a->Play("TimerAddition");
}

void HUDButtonScreen::StopTimeAnimation() {
    // The labels' default clip is their resting look, which also ends a hurry.
    for (int i = 0; i < 5; ++i)
        if (Animation* a = Anim(i); a && a->gameObject().activeInHierarchy() && !a->clip.empty()) a->Play();
}

// At 10.4 seconds left, whole is 11 and lastTick_ stays -1. At 10.0 it becomes 10 without a sound,
// since -1 marks a fresh entry, and the first tick comes when whole drops to 9. Gaining time
// beyond the range, or running out, resets it.
void HUDButtonScreen::Tick(float remaining) {
    const int whole = static_cast<int>(std::ceil(remaining));
    if (remaining <= 0.0f || whole > kTickSeconds) {
        lastTick_ = -1;
        return;
    }
    if (whole != lastTick_) {
        if (lastTick_ != -1) AudioLink::TimerTick();
        lastTick_ = whole;
    }
}

void HUDButtonScreen::Update() {
    // The back key of a phone is Escape here; a pad's Start presses it too.
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickStart)) {
        OnPauseClick();
        return;
    }
    if (getCoin) {
        // A fixed step per frame, as the counter has always climbed.
        coinCurrentValue += kCoinStep;
        // From 0 to a target of 10, the eighth frame holds 9.6 and shows 9; the ninth reaches 10.8
        // and is cut back to 10, which ends the climb.
        if (coinCurrentValue >= coinTargetValue) {
            coinCurrentValue = coinTargetValue;
            getCoin = false;
        }
        if (CollectedCoinLabel) CollectedCoinLabel->text = std::to_string(static_cast<int>(coinCurrentValue));
    }
    auto level = LevelController::Instance;
    if (!level) return;
    // The level clock runs only while the session says so (after the clock starter, not while
    // paused, crashed or finished).
    if (level->countTime) {
        level->timeLevel += Time::deltaTime;
        const float remaining = level->levelModel->goodTime - level->timeLevel;
        set_Time(remaining);
        Tick(remaining);
    }
    // This stands outside the countTime test, so the clip also follows timeLevel while the clock
    // is stopped, and ends if timeLevel falls below goodTime again.
    if (level->timeLevel >= level->levelModel->goodTime)
        PlayHurryAnimation();
    else
        StopHurryAnimation();
    SetIndicator(btnMagnet.get(), level->levelModel->magnet);
    SetIndicator(btnX2.get(), level->levelModel->x2Coin);
}

void HUDButtonScreen::PlayGetNosAnimation() { StartSequence(DelayGetNos()); }

engine::Sequence HUDButtonScreen::DelayGetNos() {
    co_await engine::Wait(0.5f);
    // The button is looked up after the wait, so one that has gone by then is skipped.
    if (NitroButton* button = nitro.get()) button->GetNosTub();
}

void HUDButtonScreen::PlayNosAnimation() {
    if (NitroButton* button = nitro.get()) button->Pulse();
}

void HUDButtonScreen::ChangeHUD() {
    GameController* gc = GameController::Instance.get();
    if (!gc || !gc->_player) return;
    if (auto* input = GetComponent<HUDInput>()) {
        // HUDType has to be set first, because SetHUDType receives no argument that would carry
        // the new scheme.
        input->HUDType = static_cast<int>(gc->_player->driveType);
        input->SetHUDType();
    }
    if (auto* layout = GetComponent<HUDPosition>()) layout->ChangePosition(gc->_player->driveDirect);
}
