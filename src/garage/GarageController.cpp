#include "garage/GarageController.h"

#include <fmt/format.h>

#include <string>

#include "core/GameController.h"
#include "core/GarageHelper.h"
#include "core/LocalConfig.h"
#include "core/RecordSave.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "services/LogController.h"

using namespace engine;

namespace {

std::string CarName(const CarModel& car) { return car.carName ? *car.carName : std::string(); }

}  // namespace

GarageController::GarageController() = default;
GarageController::~GarageController() = default;

void GarageController::Awake() { Instance = this; }

void GarageController::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
}

void GarageController::OnEnable() {}

void GarageController::OnDisable() {}

void GarageController::Start() {
    _log = std::make_unique<LogController>();
    totalCar = static_cast<std::int32_t>(GarageHelper::GetListCar().size());
    Time::timeScale = 1.0f;
    Tweens::timeScale = 1.0f;
    StartSequence(Arrival());
    UpdateGoldUI();
}

Sequence GarageController::Arrival() {
    auto gc = GameController::Instance;
    if (!gc) co_return;
    // Opened straight from the command line, the garage may start in the boot's own frame.
    while (gc && !gc->_player) co_await NextFrame();
    if (!gc) co_return;
    gc->firstLogin = false;
    PlayerModel& player = *gc->_player;
    currentCar = player.currentCar;
    if (currentCar < 1 || currentCar > totalCar) {
        Debug::LogWarning(fmt::format("The record's current car {} is not in the catalog; showing car 1", currentCar));
        currentCar = 1;
    }
    LoadCar();
    UpdateGoldUI();
    co_await Wait(1.0f);
    arrived_ = true;
}

void GarageController::LoadCar() {
    if (Transform* anchor = carModel.get())
        for (Transform* child : anchor->children()) Destroy(&child->gameObject());
    carInstance.reset();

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
        go->transform().set_rotation(anchor->rotation());
        carInstance = go;
    }

    auto gc = GameController::Instance;
    if (!gc || !gc->_player) return;
    const bool owned = Owns(currentCar);
    ShowOwnership(owned);
    // Browsing onto an owned car selects it.
    if (owned && gc->_player->currentCar != currentCar) {
        gc->_player->currentCar = currentCar;
        SavePlayerRecord();
    }
}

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
    currentCar = currentCar >= totalCar ? 1 : currentCar + 1;
    LoadCar();
}

void GarageController::PreCar() {
    currentCar = currentCar < 2 ? totalCar : currentCar - 1;
    LoadCar();
}

void GarageController::OnBuyCar() {
    auto gc = GameController::Instance;
    if (!gc || !gc->_player) return;
    const CarModel car = GarageHelper::GetCarInfo(currentCar);
    // A second tap on the buy button before it has gone must not pay twice.
    if (Owns(currentCar)) {
        Debug::Log(fmt::format("{} is already owned; nothing paid", CarName(car)));
        ShowOwnership(true);
        return;
    }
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
    if (Owns(currentCar) || player.currentGold < car.price) return;
    player.currentGold -= car.price;
    player.listCar.push_back(car);
    player.currentCar = currentCar;
    SavePlayerRecord();
    ShowOwnership(true);
}

void GarageController::OnSelectLevel() {}

void GarageController::OnDailyReward() {}

void GarageController::OnSetting() {}

void GarageController::OnWatchVideo() {
    if (auto gc = GameController::Instance) gc->adType = ADTYPE::FREE_SPIN;
}

void GarageController::OnRewardAds(bool isDone) { (void)isDone; }

void GarageController::UpdateGoldUI() {
    auto gc = GameController::Instance;
    if (!gc || !gc->_player) return;
    if (Text* t = txtGold.get()) t->text = std::to_string(gc->_player->currentGold);
}
