/*
 * Runs the garage screen around currentCar, the id on display, which may differ from the car
 * selected in the player's record. Start reads the catalog size and launches Arrival, which waits
 * for the player record before showing a car. Browsing goes through LoadCar, which rebuilds the
 * model and labels and selects the car if it is owned. Purchases and video rewards change the
 * record first, then save it. Methods that need the game controller or the player check for them
 * and leave quietly when they are absent.
 */
#include "garage/GarageController.h"

#include <fmt/format.h>

#include <string>

#include "core/GameController.h"
#include "core/GarageHelper.h"
#include "core/LocalConfig.h"
#include "core/RecordSave.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "level/LevelLinks.h"
#include "services/LogController.h"
#include "ui/PanelController.h"

using namespace engine;

namespace {

std::string CarName(const CarModel& car) { return car.carName ? *car.carName : std::string(); }

}  // namespace

GarageController::GarageController() = default;
GarageController::~GarageController() = default;

void GarageController::Awake() { Instance = this; }

void GarageController::OnDestroy() {
    // Another garage may have registered itself in the meantime; its entry must stay.
    if (Instance.get() == this) Instance.reset();
}

void GarageController::OnEnable() {
    Ref<GarageController> self = this;
    // The callback holds a Ref, not a bare this, so a result that arrives after the garage is gone
    // does nothing.
    rewardListener_ = AdsLink::SubscribeReward([self](bool isDone) {
        if (self) self->OnRewardAds(isDone);
    });
    AdsLink::DisplayBanner(true);
}

void GarageController::OnDisable() {
    if (rewardListener_) AdsLink::UnsubscribeReward(rewardListener_);
    // Zero means no subscription, so a second disable does not unsubscribe again.
    rewardListener_ = 0;
}

void GarageController::Start() {
    _log = std::make_unique<LogController>();
    // Must be set before Arrival starts, which checks the recorded car against it.
    totalCar = static_cast<std::int32_t>(GarageHelper::GetListCar().size());
    // Both clocks go back to normal speed, whatever the previous scene left them at.
    Time::timeScale = 1.0f;
    Tweens::timeScale = 1.0f;
    if (auto panel = PanelController::Instance) {
        Ref<GarageController> self = this;
        panel->onGarageShown = [self] {
            if (self) self->UpdateGoldUI();
        };
    }
    StartSequence(Arrival());
    AudioLink::Background();
    UpdateGoldUI();
}

Sequence GarageController::Arrival() {
    auto gc = GameController::Instance;
    if (!gc) co_return;
    // Opened straight from the command line, the garage may start in the boot's own frame.
    while (gc && !gc->_player) co_await NextFrame();
    // The controller may have vanished during the wait, which also ends the loop.
    if (!gc) co_return;
    if (gc->firstLogin && AdsLink::IsAppOpenAvailable()) AdsLink::ShowAppOpenAds();
    // Cleared even when no ad was available, so a later visit does not show it instead.
    gc->firstLogin = false;
    PlayerModel& player = *gc->_player;
    currentCar = player.currentCar;
    // Ids run from 1 to totalCar. Only the displayed id is corrected here; LoadCar writes it to
    // the record if the player owns car 1.
    if (currentCar < 1 || currentCar > totalCar) {
        Debug::LogWarning(fmt::format("The record's current car {} is not in the catalog; showing car 1", currentCar));
        currentCar = 1;
    }
    LoadCar();
    UpdateGoldUI();
    co_await Wait(1.0f);
    // Everything is looked up again, as the panel, controller or player may have gone during that
    // second.
    if (auto panel = PanelController::Instance; panel && gc && gc->_player) {
        PlayerModel& p = *gc->_player;
        // The first visit of a day opens the daily reward, once.
        if (!p.dailyReward && !p.dailyRewardShow) {
            // Set before the popup opens and stored by the save below, so returning to the garage
            // does not open it again.
            p.dailyRewardShow = true;
            if (_log) _log->LogRetention(p.dayLogin, p.currentLevel, p.unlockedLevel);
            panel->LoadPopup(popup::DailyReward, true, true, false);
        }
        SavePlayerRecord();
    }
    // Stays false when the sequence gives up early for want of a controller.
    arrived_ = true;
}

void GarageController::LoadCar() {
    if (Transform* anchor = carModel.get())
        for (Transform* child : anchor->children()) Destroy(&child->gameObject());
    // Cleared now so that a missing template leaves no reference to the car just destroyed.
    carInstance.reset();

    // Name and price come from the catalog, so they are updated even if the model fails to load.
    const CarModel car = GarageHelper::GetCarInfo(currentCar);
    if (Text* t = txtPrice.get()) t->text = std::to_string(car.price);
    if (Text* t = txtCarName.get()) t->text = CarName(car);

    const std::string path = "Car/CarGarage/" + (car.carSource ? *car.carSource : std::string());
    const Template* tpl = Resources::LoadTemplate(path);
    if (!tpl) {
        Debug::LogError("Garage car not found : " + path);
    } else if (Transform* anchor = carModel.get()) {
        GameObject* go = Instantiate(*tpl, Vector3(), Quaternion::identity());
        go->transform().SetParent(anchor, false);
        go->transform().set_localPosition(Vector3());
        go->transform().set_localScale(Vector3(1, 1, 1));
        // Sets the world rotation to the anchor's, so the car lines up with the turntable however
        // far it has spun.
        go->transform().set_rotation(anchor->rotation());
        carInstance = go;
    }

    auto gc = GameController::Instance;
    if (!gc || !gc->_player) return;
    const bool owned = Owns(currentCar);
    ShowOwnership(owned);
    // Browsing onto an owned car selects it.
    if (owned && gc->_player->currentCar != currentCar) {
        // The record is saved only on a real change; looking at a car that isn't owned leaves the
        // selection alone.
        gc->_player->currentCar = currentCar;
        SavePlayerRecord();
    }
}

// The two states exclude each other: an owned car can be started, any other shows the purchase
// list.
void GarageController::ShowOwnership(bool owned) {
    if (Button* b = btnStart.get()) b->interactable = owned;
    if (GameObject* g = ListPurchase.get()) g->SetActive(!owned);
}

bool GarageController::Owns(std::int32_t carId) {
    auto gc = GameController::Instance;
    if (!gc || !gc->_player) return false;
    for (const CarModel& car : gc->_player->listCar)
        if (car.carId == carId) return true;
    return false;
}

void GarageController::NextCar() {
    AudioLink::Click();
    // With 5 cars, next from 5 gives 1, and PreCar from 1 gives 5.
    currentCar = currentCar >= totalCar ? 1 : currentCar + 1;
    LoadCar();
}

void GarageController::PreCar() {
    AudioLink::Click();
    currentCar = currentCar < 2 ? totalCar : currentCar - 1;
    LoadCar();
}

void GarageController::OnBuyCar() {
    AudioLink::CarUnlock();
    auto gc = GameController::Instance;
    if (!gc || !gc->_player) return;
    const CarModel car = GarageHelper::GetCarInfo(currentCar);
    // A second tap on the buy button before it has gone must not pay twice.
    if (Owns(currentCar)) {
        Debug::Log(fmt::format("{} is already owned; nothing paid", CarName(car)));
        ShowOwnership(true);
        return;
    }
    // Gold equal to the price is enough.
    if (gc->_player->currentGold < car.price) {
        Debug::Log(fmt::format("Not enough gold for {}: {} needed, {} in hand", CarName(car), car.price,
                               gc->_player->currentGold));
        return;
    }
    PerformBuyCar();
    UpdateGoldUI();
}

void GarageController::PerformBuyCar() {
    auto gc = GameController::Instance;
    if (!gc || !gc->_player) return;
    PlayerModel& player = *gc->_player;
    const CarModel car = GarageHelper::GetCarInfo(currentCar);
    // Checked again because this method is public and can be called without OnBuyCar; it must
    // neither pay twice nor take gold below zero.
    if (Owns(currentCar) || player.currentGold < car.price) return;
    // With 700 gold and a price of 500, 200 remain. Payment, ownership and selection all change
    // before the single save, so the record isn't written half done.
    player.currentGold -= car.price;
    player.listCar.push_back(car);
    player.currentCar = currentCar;
    SavePlayerRecord();
    ShowOwnership(true);
}

namespace {
// Shared by the menu entries that open a popup; without a panel only the click is heard.
void OpenPopup(popup kind) {
    AudioLink::Click();
    if (auto panel = PanelController::Instance) panel->LoadPopup(kind, true, true, false);
}
}  // namespace

void GarageController::OnSelectLevel() { OpenPopup(popup::SelectLevel); }

void GarageController::OnRouteMap() {
    AudioLink::Click();
    engine::SceneManager::LoadScene("RouteScene");
}

void GarageController::OnDailyReward() { OpenPopup(popup::DailyReward); }

void GarageController::OnSetting() { OpenPopup(popup::Setting); }

void GarageController::OnSpinReward() {
    auto gc = GameController::Instance;
    if (!gc || !gc->_player) return;
    // The wheel turns for a video a few times a day.
    if (gc->_player->adsSpin >= LocalConfig::maxAdsSpin) {
        Debug::Log("No spins of the reward wheel left today");
        return;
    }
    OpenPopup(popup::SpinReward);
}

void GarageController::OnWatchVideo() {
    // Marks the coming reward as the garage's own; OnRewardAds pays nothing under another mark.
    if (auto gc = GameController::Instance) gc->adType = ADTYPE::FREE_SPIN;
    AudioLink::Click();
    AdsLink::ShowReward("Ads_garage");
}

void GarageController::OnRewardAds(bool isDone) {
    auto gc = GameController::Instance;
    auto panel = PanelController::Instance;
    if (!isDone || !gc || !gc->_player || !panel || gc->adType != ADTYPE::FREE_SPIN) return;
    // Paid here, before the claim popup shows it, as every other claim is.
    gc->adType = ADTYPE::NONE;
    gc->_player->currentGold += LocalConfig::DailyAdsBonus;
    SavePlayerRecord();
    panel->ClaimReward(RewardType::GOLD, LocalConfig::DailyAdsBonus, false, false);
}

void GarageController::UpdateGoldUI() {
    auto gc = GameController::Instance;
    if (!gc || !gc->_player) return;
    if (Text* t = txtGold.get()) t->text = std::to_string(gc->_player->currentGold);
}
