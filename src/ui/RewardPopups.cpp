/*
 * Pays gold, cars and boosts into the player record, then saves it and asks the panel controller
 * to show what was won. The daily cell and the wheel sector pay the base amount themselves; the
 * claim popup adds to it only after a finished ad. Ad requests first store their purpose in the
 * game controller's adType, and the later ad report reads it back to decide what to pay. Flags
 * such as done_, tripled_ and closed_ are set before the payment or close they guard, so a
 * repeated press or report finds them already set.
 */
#include "ui/RewardPopups.h"

#include <fmt/format.h>

#include <string>

#include "core/GameController.h"
#include "core/GarageHelper.h"
#include "core/record/DateTime.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "level/LevelLinks.h"
#include "services/LogController.h"

using namespace engine;
using popup_support::Player;
using popup_support::SaveRecord;

bool GrantCar(int carId) {
    PlayerModel* player = Player();
    if (!player) return false;
    const CarModel car = GarageHelper::GetCarInfo(carId);
    // The lookup yields a car even for an unknown id, so a miss is recognised by a different id or
    // an absent source.
    if (car.carId != carId || !car.carSource || car.carSource->empty()) {
        Debug::LogWarning(fmt::format("Car {} is not in the catalog; nothing granted", carId));
        return false;
    }
    for (const CarModel& owned : player->listCar)
        if (owned.carId == carId) {
            Debug::Log(fmt::format("{} is already owned; not granted again", *car.carName));
            return false;
        }
    // This changes the record in memory only; the callers in the daily cell and the claim popup
    // save it afterwards.
    player->listCar.push_back(car);
    return true;
}

namespace {

// Adds gold, never past the largest amount the record holds.
void AddGold(PlayerModel& player, long long amount) {
    // The sum is taken in 64 bits so it cannot wrap before the cap: 2147483000 + 1000 gives
    // 2147484000, which is stored as 2147483647.
    const long long total = static_cast<long long>(player.currentGold) + amount;
    player.currentGold = static_cast<std::int32_t>(std::min<long long>(total, INT32_MAX));
}

}  // namespace

// ---- Daily reward ----

void DailyRewardItem::Show(Look look) {
    look_ = look;
    if (GameObject* g = bgClaimed.get()) g->SetActive(look == Look::Claimed);
    if (GameObject* g = bgCurrent.get()) g->SetActive(look == Look::Current);
    if (GameObject* g = bgRemain.get()) g->SetActive(look == Look::Remain);
    Button* b = button.get();
    if (!b) return;
    // The previous handler goes first, so calling Show repeatedly never leaves two claims on one
    // button. Only an unclaimed current day gets a new one.
    if (listener_) b->onClick.Remove(listener_);
    listener_ = 0;
    PlayerModel* player = Player();
    const bool claimable = look == Look::Current && player && !player->dailyReward;
    b->interactable = claimable;
    if (claimable) {
        Ref<DailyRewardItem> self = this;
        listener_ = b->onClick.Add([self] {
            if (self) self->OnClaimReward();
        });
    }
}

void DailyRewardItem::ClaimedReward() { Show(Look::Claimed); }
void DailyRewardItem::CurrentReward() { Show(Look::Current); }
void DailyRewardItem::RemainReward() { Show(Look::Remain); }

// Compares the cell's day with the player's. On day 3, cells 1 and 2 look claimed whether or not
// they were collected, cell 4 onwards looks remaining, and cell 3 depends on dailyReward.
void DailyRewardItem::Start() {
    PlayerModel* player = Player();
    if (!player) return;
    if (dayLogin < player->dayLogin)
        ClaimedReward();
    else if (dayLogin != player->dayLogin)
        RemainReward();
    else if (player->dailyReward)
        ClaimedReward();
    else
        CurrentReward();
    if (Text* t = txtNumber.get()) t->text = type == RewardType::CAR ? "CAR" : std::to_string(number);
}

void DailyRewardItem::OnDisable() {
    // Clear drops every handler on the button, not just this cell's, so the stored id is zeroed to
    // keep a later Show from removing a stale one.
    if (Button* b = button.get()) b->onClick.Clear();
    listener_ = 0;
}

void DailyRewardItem::OnClaimReward() {
    AudioLink::Click();
    AudioLink::GetReward();
    PlayerModel* player = Player();
    if (!player) return;
    // Today's reward is paid once, however often the cell is tapped.
    if (player->dailyReward || player->dayLogin != dayLogin) {
        Debug::Log(fmt::format("The reward of day {} is already claimed; nothing paid", dayLogin));
        return;
    }
    // Switching the look first also takes the click handler off and disables the button before
    // anything is paid.
    ClaimedReward();
    if (type == RewardType::GOLD) AddGold(*player, number);
    // For a car, number is the catalog id rather than an amount, which is why the cell's label
    // reads CAR instead of the number.
    if (type == RewardType::CAR) GrantCar(number);
    player->lastClaim = DateTime::UtcNow();
    player->dailyReward = true;
    SaveRecord();
    if (auto panel = PanelController::Instance) panel->ClaimReward(type, number, type == RewardType::GOLD, false);
}

void pupDailyReward::OnClose() {
    AudioLink::PopupClose();
    if (auto panel = PanelController::Instance) panel->ClosePopup(true);
    if (AdsLink::IsInterReady()) AdsLink::ShowInter("");
}

// ---- Reward wheel ----

void RewardItem::Start() {
    if (type == RewardType::GOLD)
        if (Text* t = quantity_text.get()) t->text = "+" + std::to_string(quantity);
}

void RewardItem::SetFocus(bool isFocus, Color spr) {
    if (Image* image = layout.get()) image->color = spr;
    if (GameObject* g = chose.get()) g->SetActive(isFocus);
}

void RewardItem::Claim(int multiple) {
    PlayerModel* player = Player();
    if (!player) return;
    const int amount = quantity * multiple;
    switch (type) {
        case RewardType::DOUBLE:
            player->x2coin += amount;
            break;
        case RewardType::MAGNET:
            player->magnet += amount;
            break;
        case RewardType::GOLD:
            AddGold(*player, amount);
            break;
        case RewardType::CAR:
            break;
    }
    if (auto panel = PanelController::Instance) panel->ClaimReward(type, amount, false, false);
    SaveRecord();
}

void pupSpinReward::OnEnable() {
    Ref<pupSpinReward> self = this;
    reward_.Subscribe([self](bool isDone) {
        if (self) self->OnRewardAds(isDone);
    });
    WaitAndInvoke(0.5f, [self] {
        if (self) self->StartSpin();
    });
}

void pupSpinReward::OnDisable() { reward_.Unsubscribe(); }

// The action is moved into the coroutine's own parameter, so it outlives this call and stays valid
// while the sequence waits.
void pupSpinReward::WaitAndInvoke(float secondsToWait, std::function<void()> action) {
    StartSequence(Delayed(secondsToWait, std::move(action)));
}

Sequence pupSpinReward::Delayed(float seconds, std::function<void()> action) {
    co_await WaitRealtime(seconds);
    if (action) action();
}

void pupSpinReward::StartSpin() {
    // An empty wheel would make the position step in Spin divide by zero. steps_ is never reset,
    // so one popup object spins at most once, even if it is enabled again.
    if (rewardGroups.empty() || landed_ || steps_ > 0) return;
    result = Random::Range(0, static_cast<int>(rewardGroups.size()));
    StartSequence(Spin(result, 4));
}

void pupSpinReward::Highlight(int index) {
    // Every sector is repainted on each step, which switches off the previous one without having
    // to remember it.
    for (size_t i = 0; i < rewardGroups.size(); ++i)
        if (RewardItem* item = rewardGroups[i].get())
            item->SetFocus(static_cast<int>(i) == index, static_cast<int>(i) == index ? reward_on : reward_off);
}

// Walks the highlight one sector at a time and stops at the target once the required laps have
// begun. With 8 sectors, 4 laps and target 2, lap reaches 4 after 24 steps, sectors 0 and 1 light
// up, and it lands after 26. Target 0 is passed as the fourth lap begins, so it lands after 32.
Sequence pupSpinReward::Spin(int target, int laps) {
    if (GameObject* g = Claim.get()) g->SetActive(false);
    if (GameObject* g = Close.get()) g->SetActive(false);
    const int n = static_cast<int>(rewardGroups.size());
    int lap = 0, position = 0;
    for (;;) {
        if (lap >= laps && position == target) {
            Highlight(target);
            // The ad claims refuse to act until this is set. The claim button appears at once, the
            // close button two seconds later.
            landed_ = true;
            if (GameObject* g = Claim.get()) g->SetActive(true);
            co_await WaitRealtime(2.0f);
            if (GameObject* g = Close.get()) g->SetActive(true);
            co_return;
        }
        if (position == 0) ++lap;
        Highlight(position);
        ++steps_;
        position = (position + 1) % n;
        co_await WaitRealtime(0.1f);
    }
}

void pupSpinReward::GetReward(int multiple) {
    if (done_) return;
    // Checked before done_ is set, so an index outside the wheel does not use up the only payout.
    if (result < 0 || result >= static_cast<int>(rewardGroups.size())) return;
    done_ = true;
    if (RewardItem* item = rewardGroups[static_cast<size_t>(result)].get()) item->Claim(multiple);
}

void pupSpinReward::OnClaimStart() {
    if (done_ || !landed_ || adRequested_) return;
    if (auto gc = GameController::Instance) gc->adType = ADTYPE::SPIN_START_GAME;
    adRequested_ = true;
    AdsLink::ShowReward("Spin_start_game");
    // Nothing to show: the player may try again.
    if (!AdsLink::IsRewardReady()) adRequested_ = false;
}

void pupSpinReward::OnClaimEnd() {
    if (done_ || !landed_ || adRequested_) return;
    if (auto gc = GameController::Instance) gc->adType = ADTYPE::SPIN_END_LEVEL;
    adRequested_ = true;
    AdsLink::ShowReward("Spin_end_level");
    if (!AdsLink::IsRewardReady()) adRequested_ = false;
}

void pupSpinReward::OnRewardAds(bool isDone) {
    adRequested_ = false;
    if (isDone) adsFinish();
}

// The purpose stored when the ad was requested picks the payout: a start-of-game spin counts in
// adsSpin and pays the sector once, an end-of-level spin pays it three times. Another purpose pays
// nothing here.
void pupSpinReward::adsFinish() {
    auto gc = GameController::Instance;
    if (!gc || done_) return;
    if (gc->adType == ADTYPE::SPIN_START_GAME) {
        if (PlayerModel* player = Player()) player->adsSpin += 1;
        GetReward(1);
    }
    else if (gc->adType == ADTYPE::SPIN_END_LEVEL)
        GetReward(3);
    SaveRecord();
}

// Closing at the start of the game forfeits the sector: done_ is set without a payout, so an ad
// report arriving later pays nothing either.
void pupSpinReward::OnCloseStart() {
    if (done_) return;
    done_ = true;
    if (auto panel = PanelController::Instance) panel->ClosePopup(true);
    AdsLink::ShowInter("Close_Spin");
}

// Declining the ad at the end of a level still pays the sector once, unlike OnCloseStart.
void pupSpinReward::OnCloseEnd() { GetReward(1); }

// ---- Claim ----

pupClaim::pupClaim() = default;
// Defined here because the header only forward-declares LogController, and unique_ptr needs the
// complete type to delete it.
pupClaim::~pupClaim() = default;

void pupClaim::Start() { _log = std::make_unique<LogController>(); }

void pupClaim::OnEnable() {
    Ref<pupClaim> self = this;
    reward_.Subscribe([self](bool isDone) {
        if (self) self->OnRewardAds(isDone);
    });
}

void pupClaim::OnDisable() { reward_.Unsubscribe(); }

// Fills the popup for one reward. With ads set, the triple and cancel buttons show; otherwise only
// the OK button does. A car shows fixed text, since its number is an id.
void pupClaim::SetData(RewardType _type, int number, bool ads) {
    AudioLink::GetReward();
    numberReward = number;
    type = _type;
    if (Text* t = txtTitle.get()) t->text = defaultTitle;
    if (type == RewardType::CAR) {
        if (Text* t = txtNumber.get()) t->text = getCarButton;
        if (Image* i = imgIcon.get()) {
            i->sprite = sprCar;
            i->transform().set_localScale({0.8f, 0.8f, 0});
        }
        if (Button* x3 = btnX3.get())
            if (Transform* label = x3->transform().Find("Label"))
                if (auto* text = label->gameObject().GetComponent<Text>()) text->text = getCarTitle;
    } else {
        if (Text* t = txtNumber.get()) t->text = std::to_string(number);
        if (Image* i = imgIcon.get()) {
            i->sprite = type == RewardType::GOLD ? sprGold : type == RewardType::MAGNET ? sprMagnet : sprX2;
            // Restores full size in case the same popup showed a car before, which shrinks the
            // icon to 0.8.
            i->transform().set_localScale({1, 1, 1});
        }
    }
    if (Button* b = btnX3.get()) b->gameObject().SetActive(ads);
    if (Button* b = btnCancel.get()) b->gameObject().SetActive(ads);
    if (Button* b = btnOk.get()) b->gameObject().SetActive(!ads);
}

void pupClaim::OnClickX3() {
    if (closed_ || tripled_ || adRequested_) return;
    if (auto gc = GameController::Instance) gc->adType = ADTYPE::CLAIM_X3;
    // The button locks only when an ad is ready; otherwise it stays usable for another try.
    if (AdsLink::IsRewardReady()) {
        if (Button* b = btnX3.get()) b->interactable = false;
        adRequested_ = true;
    }
    AdsLink::ShowReward("Claim_X3");
}

void pupClaim::OnRewardAds(bool isDone) {
    adRequested_ = false;
    // The buttons change before the result is examined, so a failed or skipped ad also ends the
    // triple offer and leaves just OK.
    if (Button* b = btnX3.get()) b->gameObject().SetActive(false);
    if (Button* b = btnCancel.get()) b->gameObject().SetActive(false);
    if (Button* b = btnOk.get()) b->gameObject().SetActive(true);
    auto gc = GameController::Instance;
    PlayerModel* player = Player();
    if (!isDone || !gc || !player || gc->adType != ADTYPE::CLAIM_X3 || tripled_ || closed_) return;
    tripled_ = true;
    if (type == RewardType::CAR) {
        GrantCar(numberReward);
    } else if (type == RewardType::GOLD) {
        // Only the missing part is added: for 500 gold and a factor of 3 this books 1000, while
        // the label shows 1500. The cast makes the product 64-bit before AddGold caps the total.
        AddGold(*player, static_cast<long long>(numberReward) * (multiplyAds - 1));
        if (Text* t = txtNumber.get()) t->text = std::to_string(numberReward * multiplyAds);
        numberReward = 0;
    }
    SaveRecord();
}

// The base amount was paid by whoever opened the claim; the confirm only closes.
void pupClaim::OnConfirm() { OnClose(); }

void pupClaim::OnClose() {
    if (closed_) return;
    // Lets the panel be asked to close only once, and makes OnRewardAds ignore a report that
    // arrives after closing.
    closed_ = true;
    if (auto panel = PanelController::Instance) panel->ClosePopup(true);
}
