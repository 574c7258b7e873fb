/*
 * Runs the popups that end or interrupt a level: complete, fail, revive offer and pause. Those
 * with a rewarded ad follow one pattern: store the purpose in the game controller, set an own
 * request flag, show the ad, and act on the event only if both match. Buttons that leave the scene
 * set leaving_ first and take over the result of the load, so a failed load makes them usable
 * again. The complete popup also plays its parts one after another, each step triggered by a
 * "NextAnimation" message.
 */
#include "ui/ResultPopups.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/GameController.h"
#include "core/LevelHelper.h"
#include "core/LocalConfig.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "level/LevelController.h"
#include "level/LevelLinks.h"
#include "level/ResumeCountdown.h"
#include "services/LogController.h"
#include "ui/PanelController.h"
#include "ui/ScoreText.h"

using namespace engine;
using namespace popup_support;

namespace {

// The purpose lives in the game controller, shared by every popup that shows a reward video, so a
// later request overwrites an earlier one.
void StoreAdPurpose(ADTYPE type) {
    if (auto gc = GameController::Instance) gc->adType = type;
}

bool AdPurposeIs(ADTYPE type) {
    auto gc = GameController::Instance;
    return gc && gc->adType == type;
}

// Adds in 64 bits and stops at the 32-bit limits: 2147483000 + 1000 gives 2147483647 instead of
// overflowing.
int AddGold(int gold, std::int64_t amount) {
    return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(gold) + amount,
                                                      std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max()));
}

// "01:23.456": minutes within the hour, seconds and milliseconds, rounded to the millisecond.
std::string FormatRunTime(float seconds) {
    // Negative times count as 0. Rounding happens before the split, so 59.9996 seconds carries
    // over to "01:00.000" and cannot show 1000 milliseconds.
    const std::int64_t ms = std::max<std::int64_t>(0, std::llround(static_cast<double>(seconds) * 1000.0));
    return fmt::format("{:02}:{:02}.{:03}", (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000);
}

}  // namespace

// --- Complete ---------------------------------------------------------------------------------

pupComplete::pupComplete() = default;
pupComplete::~pupComplete() = default;

void pupComplete::OnEnable() {
    reward_.Subscribe([self = Ref<pupComplete>(this)](bool isDone) {
        if (self) self->OnRewardAds(isDone);
    });
}

void pupComplete::OnDisable() { reward_.Unsubscribe(); }

// Fills the labels from the finished level and queues the parts in the order they appear: earned
// stars, title, collected coins, then total coins. OnRewardAds steps back through this queue by a
// fixed distance, so the total's icon and label have to stay its last two entries.
void pupComplete::Start() {
    _log = std::make_unique<LogController>();
    _player = Player();
    AudioLink::FinishPopup();
    if (auto level = LevelController::Instance) {
        if (TitleLabel) TitleLabel->text = "Level " + std::to_string(level->currentLevel);
        if (TimeLabel) TimeLabel->text = FormatRunTime(level->timeLevel);
        const int stars = level->finishStars();
        // A star count outside 1 to 3 queues no stars, and the container's size limits the loop as
        // well. Two stars queue containers 0 and 1.
        if (stars >= 1 && stars <= 3)
            for (int i = 0; i < stars && i < static_cast<int>(StarContainer.size()); ++i)
                _animObjectList.push_back(StarContainer[static_cast<size_t>(i)]);
        if (CollectedCoinLabel) {
            // The target value is set now but the label shows 0 until its turn comes, when
            // NextAnimation plays it.
            CollectedCoinLabel->set_Value(static_cast<float>(level->collectedCoin));
            CollectedCoinLabel->PostText = "/" + std::to_string(level->totalCoin);
            CollectedCoinLabel->SetShown(0.0f);
        }
        coinReward = level->finishGold();
        if (TotalCoinLabel) {
            TotalCoinLabel->set_Value(static_cast<float>(coinReward));
            TotalCoinLabel->SetShown(0.0f);
        }
        // Multiplied in 64 bits, since three times a large reward can exceed an int. The text
        // shows the whole tripled reward: for 50 it reads "+150", although the video then adds 100
        // to the 50 already booked.
        if (txtAdsCoin) txtAdsCoin->text = "+" + std::to_string(3 * static_cast<std::int64_t>(coinReward));
    }
    if (TitleLabel) _animObjectList.emplace_back(&TitleLabel->gameObject());
    _animObjectList.push_back(CollectedCoinIcon);
    if (CollectedCoinLabel) _animObjectList.emplace_back(&CollectedCoinLabel->gameObject());
    _animObjectList.push_back(TotalCoinIcon);
    if (TotalCoinLabel) _animObjectList.emplace_back(&TotalCoinLabel->gameObject());
    // The buttons stay off during the entrance; the end of the chain in NextAnimation turns them
    // on.
    SetButtonsInteractable(false);
    NextAnimation();
}

void pupComplete::SetButtonsInteractable(bool value) {
    if (!Buttons) return;
    // Reaches direct children of the container only; a button nested deeper keeps its state.
    for (Transform* child : Buttons->transform().children())
        if (auto* button = child->gameObject().GetComponent<Button>()) button->interactable = value;
}

// Receives what PopIn and the entrance clips send upwards; other messages are ignored.
void pupComplete::OnMessage(std::string_view message) {
    if (message == "NextAnimation") NextAnimation();
}

void pupComplete::NextAnimation() {
    // Advances before it plays, so the index has to stand one before the wanted part; -1 therefore
    // starts the chain from the first.
    _animIndex += 1;
    const int count = static_cast<int>(_animObjectList.size());
    if (_animIndex >= 0 && _animIndex < count) {
        GameObject* go = _animObjectList[static_cast<size_t>(_animIndex)].get();
        if (!go) {
            // A part the template lacks: the chain goes on without it.
            NextAnimation();
            return;
        }
        // An entrance clip ends by sending "NextAnimation" up from one of its events.
        if (auto* clip = go->GetComponent<Animation>(); clip && !clip->clip.empty())
            clip->Play();
        else if (auto* pop = go->GetComponent<PopIn>())
            pop->Play();
        else if (auto* score = go->GetComponent<ScoreText>())
            score->Play();
        else
            NextAnimation();
        return;
    }
    // Past the block above, an index below count can only be negative. From count upwards the
    // entrance is over and the closing steps follow.
    if (_animIndex < count) return;
    SetButtonsInteractable(true);
    // The line before enables every button in the container, so the ad button has to be switched
    // off again once its bonus is paid.
    if (adsButton && adComplete) adsButton->interactable = false;
    settled_ = true;
    auto level = LevelController::Instance;
    auto panel = PanelController::Instance;
    // The rating popup is offered after level 5 only while the record's showRate is unset. The
    // flag is saved before the popup opens, so a later finish of that level does not offer it
    // again. This popup stays hidden below.
    if (level && level->currentLevel == 5 && panel && _player && !_player->showRate) {
        _player->showRate = true;
        SaveRecord();
        panel->LoadPopup(popup::Rate, true, false, true);
    }
}

void pupComplete::OnClickX3() {
    if (leaving_ || adComplete) return;
    StoreAdPurpose(ADTYPE::BONUS_FAIL);
    // Disabled only when an ad is ready, so a press without one leaves the button free for another
    // try.
    if (AdsLink::IsRewardReady() && adsButton) adsButton->interactable = false;
    // Set before the ad is shown, since OnRewardAds ignores a completion without it. The stored
    // purpose is the same one the fail popup uses, so this flag is what ties the reward to this
    // popup.
    bonusRequested_ = true;
    AdsLink::ShowReward("Complete_bonus");
}

void pupComplete::OnRewardAds(bool isDone) {
    // Only the ad this popup asked for pays, and only once.
    if (!isDone || !bonusRequested_ || adComplete || !AdPurposeIs(ADTYPE::BONUS_FAIL)) return;
    bonusRequested_ = false;
    adComplete = true;
    if (adsButton) adsButton->interactable = false;
    // Raises the label's target to the full tripled amount: from 50 to 150.
    if (TotalCoinLabel) TotalCoinLabel->set_Value(3.0f * static_cast<float>(coinReward));
    if (_player) {
        // The finish booked one coinReward; the level pays three in all.
        _player->currentGold = AddGold(_player->currentGold, 2 * static_cast<std::int64_t>(coinReward));
        SaveRecord();
    }
    // The popup counts as unsettled again while the total is replayed with its new value.
    settled_ = false;
    SetButtonsInteractable(false);
    // Goes back to replay the total's icon and label. With two stars the queue has 7 entries and
    // the index ends at 7; 7 - 3 = 4, and NextAnimation moves on to 5, the icon. The inner minimum
    // covers an index that ran past the end through extra messages, the outer maximum one near the
    // start.
    _animIndex = std::max(-1, std::min(_animIndex, static_cast<int>(_animObjectList.size())) - 3);
    NextAnimation();
}

void pupComplete::OnNextClick() {
    if (leaving_) return;
    // Set before the ad and the load, so that a second press meanwhile does nothing.
    leaving_ = true;
    AudioLink::Click();
    AdsLink::ShowInter("Complete_next");
    if (!GameController::Instance || !_player) return;
    const int every = _player->remoteConfig.NumberComplete;
    // Leads to the garage on every NumberComplete-th completion and to the level otherwise. With
    // 3, a count of 4 leaves 1 and goes to the level, while 6 leaves 0 and goes to the garage. The
    // first test also avoids a remainder by zero.
    const bool toLevel = every <= 0 || _player->completeCount % every != 0;
    leaving_ = LoadListedScene(toLevel ? 2 : 1);
}

void pupComplete::OnRetryClick() {
    if (leaving_) return;
    leaving_ = true;
    AudioLink::Click();
    // The finish moved the record on to the next level; retry plays this one again.
    if (auto level = LevelController::Instance; level && _player) _player->currentLevel = level->currentLevel;
    AdsLink::ShowInter("Complete_retry");
    // Logged after the record's level has been put back, because the event takes its level number
    // from the record.
    LogLevelRestart(_log.get());
    leaving_ = ReloadActiveScene();
}

void pupComplete::OnMainMenu() {
    if (leaving_) return;
    leaving_ = true;
    AudioLink::Click();
    AdsLink::ShowInter("Complete_garage");
    // False when the scene does not exist, which lets the player press a button again.
    leaving_ = LoadListedScene(1);
}

// --- Fail -------------------------------------------------------------------------------------

pupFail::pupFail() = default;
pupFail::~pupFail() = default;

void pupFail::OnEnable() {
    reward_.Subscribe([self = Ref<pupFail>(this)](bool isDone) {
        if (self) self->OnRewardAds(isDone);
    });
}

void pupFail::OnDisable() { reward_.Unsubscribe(); }

void pupFail::Start() {
    _log = std::make_unique<LogController>();
    if (TitleLabel) TitleLabel->text = "Out of Street";
}

void pupFail::OnBonusClick() {
    if (leaving_) return;
    StoreAdPurpose(ADTYPE::BONUS_FAIL);
    if (AdsLink::IsRewardReady() && btnAds) btnAds->interactable = false;
    // Has to be set before the ad starts, as the reward handler pays nothing without it.
    bonusRequested_ = true;
    AdsLink::ShowReward("Fail_bonus");
}

void pupFail::OnRewardAds(bool isDone) {
    if (!isDone || !bonusRequested_ || !AdPurposeIs(ADTYPE::BONUS_FAIL)) return;
    // Cleared before paying, so a repeated completion event adds no more gold.
    bonusRequested_ = false;
    if (PlayerModel* player = Player()) {
        player->currentGold = AddGold(player->currentGold, kBonusGold);
        SaveRecord();
    }
    // The gold is already in the record at this point; the claim popup is given the amount to
    // present. This popup is kept, hidden, and returns when the claim closes.
    if (auto panel = PanelController::Instance) panel->ClaimReward(RewardType::GOLD, kBonusGold, false, true);
}

void pupFail::OnRetryClick() {
    if (leaving_) return;
    leaving_ = true;
    AudioLink::Click();
    AdsLink::ShowInter("Fail_retry");
    LogLevelRestart(_log.get());
    leaving_ = ReloadActiveScene();
}

void pupFail::OnGarageClick() {
    if (leaving_) return;
    leaving_ = true;
    AdsLink::ShowInter("Fail_garage");
    AudioLink::Click();
    leaving_ = LoadNamedScene("GarageScene");
}

// --- Revive offer -----------------------------------------------------------------------------

pupReviveAds::pupReviveAds() = default;
pupReviveAds::~pupReviveAds() = default;

void pupReviveAds::OnEnable() {
    reward_.Subscribe([self = Ref<pupReviveAds>(this)](bool isDone) {
        if (self) self->OnRewardAds(isDone);
    });
}

void pupReviveAds::OnDisable() { reward_.Unsubscribe(); }

void pupReviveAds::Start() {
    running = true;
    ShowTime();
    _log = std::make_unique<LogController>();
    if (btnClose) {
        // The close button is hidden at first and appears after kSkipAfter, so the offer cannot be
        // dismissed by it at once.
        btnClose->SetActive(false);
        Ref<GameObject> skip = btnClose;
        Invoke(
            [skip] {
                if (skip) skip->SetActive(true);
            },
            kSkipAfter, "ShowSkip");
    }
}

void pupReviveAds::Update() {
    if (!running) return;
    // The frame that uses up the time only subtracts; the next one closes. From 0.01 with a frame
    // of 0.016 the rest is -0.006, shown as 00, and the following Update calls OnClose.
    if (timeRemain > 0.0f) {
        timeRemain -= Time::deltaTime;
    } else {
        timeRemain = 0.0f;
        running = false;
        OnClose();
    }
    ShowTime();
}

void pupReviveAds::ShowTime() {
    // Shows the nearest whole second, so 4.6 reads "05" and 4.4 reads "04"; a negative rest is
    // shown as zero.
    if (txtTime) txtTime->text = fmt::format("{:02}", Mathf::RoundToInt(std::max(timeRemain, 0.0f)));
}

void pupReviveAds::WatchAds() {
    // decided_ lets the offer end one way only: revived for free, revived by video, or declined.
    if (decided_) return;
    // A free revive skips the ad and returns to the checkpoint directly; the steps mirror those in
    // OnRewardAds.
    if (free) {
        decided_ = true;
        running = false;
        if (auto level = LevelController::Instance) level->LoadCheckPoint();
        if (auto panel = PanelController::Instance) panel->ClosePopup(true);
        LogLevelRevive(_log.get());
        return;
    }
    StoreAdPurpose(ADTYPE::REVIVE);
    // Must be set before the ad is shown, or OnRewardAds would reject its completion.
    adRequested_ = true;
    AdsLink::ShowReward("Revive");
}

void pupReviveAds::OnRewardAds(bool isDone) {
    // The test of decided_ keeps a reward that arrives after the offer was declined from reviving
    // a level already failed.
    if (!isDone || decided_ || !adRequested_ || !AdPurposeIs(ADTYPE::REVIVE)) return;
    decided_ = true;
    running = false;
    if (auto level = LevelController::Instance) level->LoadCheckPoint();
    if (auto panel = PanelController::Instance) panel->ClosePopup(true);
    LogLevelRevive(_log.get());
}

// Reached from the countdown in Update as well as from a direct call; whichever comes first fails
// the level, and later calls return at once.
void pupReviveAds::OnClose() {
    if (decided_) return;
    decided_ = true;
    running = false;
    if (auto level = LevelController::Instance) level->FailLevel(FAIL_TYPE::OUT_OF_ROAD);
    if (auto panel = PanelController::Instance) panel->ClosePopup(true);
}

// --- Pause ------------------------------------------------------------------------------------

pupPause::pupPause() = default;
pupPause::~pupPause() = default;

void pupPause::Start() {
    _log = std::make_unique<LogController>();
    // Freezes scaled time. PanelController::ClosePopup sets it back to 1, which the resume button
    // reaches through StartCountdown.
    Time::timeScale = 0.0f;
    // A pause during the resume countdown must not be ended by that countdown's release.
    if (auto panel = PanelController::Instance; panel && panel->countdown)
        if (auto* resume = panel->countdown->GetComponent<ResumeCountdown>()) resume->CancelCountdown();
}

void pupPause::OnResumeClick() {
    if (leaving_) return;
    // Stays set, because StartCountdown closes this popup.
    leaving_ = true;
    AudioLink::Click();
    if (auto panel = PanelController::Instance) panel->StartCountdown();
}

void pupPause::OnRetryClick() {
    if (leaving_) return;
    leaving_ = true;
    AudioLink::Click();
    AdsLink::ShowInter("Pause_retry");
    LogLevelRestart(_log.get());
    leaving_ = ReloadActiveScene();
}

void pupPause::OnSettingsClick() {
    // Checks leaving_ without setting it: the pause popup stays hidden below the settings, and its
    // buttons have to work when it returns.
    if (leaving_) return;
    AudioLink::Click();
    if (auto panel = PanelController::Instance) panel->LoadPopup(popup::Setting, true, false, true);
}

void pupPause::OnMenuMenuClick() {
    if (leaving_) return;
    leaving_ = true;
    AudioLink::Click();
    AdsLink::ShowInter("Pause_garage");
    // Takes the scene by name instead of its list position; a failed load clears leaving_ and the
    // buttons respond again.
    leaving_ = LoadNamedScene("GarageScene");
}
