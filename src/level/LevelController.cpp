/*
 * Carries one attempt from loading the track to the result popups as a chain of delayed steps.
 * Start loads the map at once, the car spawns 0.5 s later and StartLevel switches on the crash
 * watch at 1.5 s. A crash leads through ShowRevive either to FailLevel or to a revive popup;
 * LoadCheckPoint and ReControlCar then put the car back on the road. The steps share countTime,
 * checkCrash and phase_, and PauseCar writes all three, so a method that wants another phase must
 * set it after that call.
 */
#include "level/LevelController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <exception>
#include <string>

#include "camera/CameraController.h"
#include "core/GameController.h"
#include "core/GarageHelper.h"
#include "core/LevelHelper.h"
#include "core/LocalConfig.h"
#include "core/Utility.h"
#include "driving/HUDInput.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "level/FinishPoint.h"
#include "level/LevelLinks.h"
#include "level/LoadLevel.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "services/LogController.h"
#include "ui/SaveNotice.h"
#include "vehicle/VehicleController.h"

using namespace engine;

namespace {

PlayerModel* Player() {
    // Looked up afresh on each call. The result is null without a controller or a player record,
    // so callers must test it.
    GameController* controller = GameController::Instance.get();
    return controller ? controller->_player.get() : nullptr;
}

RemoteConfig RemoteValues() {
    // Hands out a copy; without a player the default-built values decide how revives are offered.
    if (PlayerModel* player = Player()) return player->remoteConfig;
    return RemoteConfig{};
}

// Negative infinity on all three axes is the marker for a missing start. A vector with only one or
// two such axes still counts as a start position.
bool IsNoStart(Vector3 v) {
    return std::isinf(v.x) && v.x < 0 && std::isinf(v.y) && v.y < 0 && std::isinf(v.z) && v.z < 0;
}

}  // namespace

// The switch has no default branch, so "Unknown" is reached only by a value outside the enum, such
// as a bad cast from an integer.
std::string_view LevelStateName(LevelState state) {
    switch (state) {
        case LevelState::Loading: return "Loading";
        case LevelState::Ready: return "Ready";
        case LevelState::Driving: return "Driving";
        case LevelState::Paused: return "Paused";
        case LevelState::Crashed: return "Crashed";
        case LevelState::Reviving: return "Reviving";
        case LevelState::Failed: return "Failed";
        case LevelState::Finished: return "Finished";
        case LevelState::Error: return "Error";
    }
    return "Unknown";
}

// The detached entry gives levelModel something to point at before Start binds the real one, and
// for the whole run when there is no player record, since FinishLevel dereferences it without a
// test.
LevelController::LevelController() : levelModel(RecordRef<LevelModel>::Detached(LevelModel{})) {}

// Defined here because the header only forward-declares LogController, and the unique_ptr needs
// the full type to delete it.
LevelController::~LevelController() = default;

void LevelController::Awake() { Instance = this; }

void LevelController::Start() {
    // Both scales are reset so that a slowed or stopped clock left by an earlier scene does not
    // carry over into this attempt.
    Time::timeScale = 1.0f;
    Tweens::timeScale = 1.0f;
    Input::multiTouchEnabled = true;
    _log = std::make_unique<LogController>();
    lastCheckpoint = nullptr;
    phase_ = LevelState::Loading;

    if (PlayerModel* player = Player()) {
        player->completeLevel = false;
        // The entry must be bound before the boosts below are spent, because their flags are set
        // on it; on the detached default they would never reach the record.
        levelModel = player->GetLevel(player->currentLevel);
        // One stocked boost of each kind goes into every start, restarts included.
        if (player->magnet > 0) {
            player->magnet -= 1;
            levelModel->magnet = true;
        }
        if (player->x2coin > 0) {
            player->x2coin -= 1;
            levelModel->x2Coin = true;
        }
        // A failed save is told to the player; the level is still played and the next save retries.
        GameController::Instance->SaveRecord();
        // The 0.5 s spawn wait begins inside this call and the 1.5 s start delay right after it,
        // so the car has about a second to settle before crashes count.
        PrepareLevel(player->currentLevel);
        Invoke([this] { StartLevel(); }, kStartDelay, "StartLevel");
        LogLevelEvent(&LogController::LevelStart);
        // When set, FailLevel and FinishLevel do not show their ad themselves.
        delayInter = player->remoteConfig.DelayInter > 0;
    }
    AudioLink::BackgroundIngame();
}

void LevelController::OnDestroy() {
    // Nothing of this level may keep moving into the next scene.
    Tweens::KillAll(false);
}

void LevelController::PrepareLevel(int level) {
    currentLevel = level;
    timeLevel = 0.0f;
    countTime = false;
    numberRevive = 0;
    // Map names run two ahead of the level index: level 0 loads "Level2" and level 5 loads
    // "Level7".
    const std::string mapName = "Level" + std::to_string(level + 2);
    if (LoadLevel* loader = GetComponent<LoadLevel>()) {
        startPointPos = loader->LoadLevelFromFile(mapName);
        // The method carries on after a failure. The spawn sequence still starts below, but finds
        // the marker and builds no car.
        if (IsNoStart(startPointPos))
            CannotStart(loader->loadError.empty() ? "the map " + mapName + " has no start point" : loader->loadError);
    } else {
        Debug::LogError("No level loader next to the level session; the map " + mapName + " was not loaded");
        startPointPos = Vector3::negativeInfinity();
        CannotStart("no level loader for the map " + mapName);
    }
    StartSequence(SpawnAfterLoad());
}

Sequence LevelController::SpawnAfterLoad() {
    // The start position is tested after the wait, so the sequence uses whatever startPointPos
    // holds by then.
    co_await Wait(kSpawnDelay);
    if (!IsNoStart(startPointPos)) SpawnCar(startPointPos);
}

void LevelController::SpawnCar(Vector3 position) {
    PlayerModel* player = Player();
    const int carId = player ? player->currentCar : 1;
    const std::string source = GarageHelper::GetCarInfo(carId).carSource.value_or("");
    const Template* tpl = Templates::Load("Car/" + source);
    // On this path car stays unset, which is why PauseCar and LoadCheckPoint test it before use.
    if (!tpl) {
        Debug::LogError("Car not found : " + source);
        CannotStart("the car template Car/" + source + " does not exist");
        return;
    }
    // The car takes its heading from this object's own rotation; the start point supplies only a
    // position.
    GameObject* spawned = Instantiate(*tpl, position + kSpawnLift, transform().localRotation());
    car = spawned;
    if (HUDCanvas)
        if (auto* driving = HUDCanvas->GetComponentInChildren<HUDInput>(true)) driving->InitCar(spawned);
    if (auto cameras = CameraController::Instance) cameras->SetTarget(spawned);
}

void LevelController::CannotStart(std::string why) {
    // Read before the reason is overwritten. A second failure replaces the text but must not start
    // a second trip back to the garage.
    const bool first = startFailure_.empty();
    startFailure_ = std::move(why);
    if (first) StartSequence(LeaveUnplayableLevel());
}

Sequence LevelController::LeaveUnplayableLevel() {
    // Real time: the empty level may well be paused.
    co_await WaitRealtime(kUnplayableDelay);
    if (!Engine::Drawing()) co_return;
    if (auto notice = SaveNotice::Instance) notice->Show(kUnplayableNotice);
    SceneManager::LoadScene(LocalConfig::sceneName[1]);
}

void LevelController::StartLevel() {
    if (HUDCanvas) HUDCanvas->SetActive(true);
    // Until this is set CrashCar returns at once, so nothing that happens while the car drops onto
    // the road can end the attempt.
    checkCrash = true;
    phase_ = LevelState::Ready;
}

// The flags change even when there is no car. Since phase_ ends as Paused or Driving, FailLevel,
// FinishLevel and LoadCheckPoint each set their own phase after calling this.
void LevelController::PauseCar(bool pause) {
    if (car) {
        if (auto* body = car->GetComponent<Rigidbody>()) body->set_isKinematic(pause);
        if (auto* vehicle = car->GetComponent<VehicleController>()) vehicle->set_paused(pause);
    }
    // Releasing the car starts the run clock directly, so a revived car is timed at once without
    // passing the time starter again.
    countTime = !pause;
    checkCrash = !pause;
    phase_ = pause ? LevelState::Paused : LevelState::Driving;
}

void LevelController::SavePoint(GameObject& savePoint) {
    // Keeps the transform, not a copy of the position; LoadCheckPoint reads where it stands at the
    // moment of the revive.
    lastCheckpoint = &savePoint.transform();
    // The checkpoint moves itself back down right after, so the revive point is where it stood.
    savePoint.transform().Translate(Vector3(0, 0.5f, 0), true);
}

void LevelController::CrashCar() {
    // Drops repeated reports of one crash: the flag is cleared below, or by PauseCar when the
    // attempt fails.
    if (!checkCrash) return;
    // Without a checkpoint no revive is offered and the attempt fails straight away.
    if (!lastCheckpoint) {
        FailLevel(FAIL_TYPE::OUT_OF_ROAD);
        return;
    }
    checkCrash = false;
    if (HUDCanvas) HUDCanvas->SetActive(false);
    countTime = false;
    // The car is not frozen here and may still roll on, so the finish trigger is switched off
    // until LoadCheckPoint restores it.
    ControlFinishPoint(false);
    phase_ = LevelState::Crashed;
    Invoke([this] { ShowRevive(); }, kReviveDelay, "ShowRevive");
}

void LevelController::ShowRevive() {
    if (!PopupLink::Exists()) return;
    const RemoteConfig remote = RemoteValues();
    // numberRevive counts offers, accepted or not. With ReviveFree 1 and NumberRevive 2, the first
    // crash gets the free popup, the second the ad popup, and the third fails because 2 >= 2. The
    // free offer is tested first, so it is made even when NumberRevive is 0.
    if (numberRevive == 0 && remote.ReviveFree > 0) {
        PopupLink::LoadPopup(popup::Revive);
    } else if (numberRevive >= remote.NumberRevive) {
        FailLevel(FAIL_TYPE::OUT_OF_ROAD);
        numberRevive += 1;
        return;
    } else {
        PopupLink::LoadPopup(popup::ReviveAds);
    }
    numberRevive += 1;
}

void LevelController::LoadCheckPoint() {
    Vector3 position = startPointPos;
    Vector3 angles = Vector3::zero();
    if (lastCheckpoint) {
        position = lastCheckpoint->position();
        angles = lastCheckpoint->eulerAngles();
    }
    if (car) {
        // The fail plane shrank and hid the car; it comes back whole, and any shrinking still
        // under way must not carry on into the revived car.
        Tweens::Kill(&car->transform());
        car->transform().set_localScale(Vector3::one());
        car->SetActive(true);
        if (auto* vehicle = car->GetComponent<VehicleController>()) vehicle->ResetVehicle(position, angles);
    }
    if (HUDCanvas) HUDCanvas->SetActive(false);
    // Holds the car still at the revive point until ReControlCar runs. It must come before phase_
    // is set to Reviving, which it would otherwise overwrite with Paused.
    PauseCar(true);
    if (auto cameras = CameraController::Instance) cameras->SetCamera(CamMode::Follow);
    ControlFinishPoint(true);
    phase_ = LevelState::Reviving;
    Invoke([this] { ReControlCar(); }, kReControlDelay, "ReControlCar");
}

void LevelController::ReControlCar() {
    if (HUDCanvas) HUDCanvas->SetActive(true);
    PauseCar(false);
}

void LevelController::FailLevel(FAIL_TYPE type) {
    // Kept in a member because ShowFail runs 1.5 s later and picks its popup from it.
    failType = type;
    PauseCar(true);
    phase_ = LevelState::Failed;
    Time::timeScale = 1.0f;
    AudioLink::Fail();
    Invoke([this] { ShowFail(); }, kFailPopupDelay, "ShowFail");
    LogLevelEvent(&LogController::LevelFail);
    if (!delayInter) AdsLink::ShowInter("Level_fail");
}

void LevelController::ShowFail() {
    if (!PopupLink::Exists()) return;
    switch (failType) {
        case FAIL_TYPE::TIME_UP: PopupLink::LoadPopup(popup::TimeUp); break;
        case FAIL_TYPE::OUT_OF_ROAD: PopupLink::LoadPopup(popup::Failed); break;
        // This type opens no popup.
        case FAIL_TYPE::CRASH: break;
    }
}

void LevelController::FinishLevel() {
    PauseCar(true);
    phase_ = LevelState::Finished;
    LogLevelEvent(&LogController::LevelSuccess);
    // Copied into the entry before it is passed to the star, gold and booking calls below.
    levelModel->collectedCoin = collectedCoin;
    finishStars_ = LevelHelper::CalculateStar(*levelModel, timeLevel);
    {
        // The cast on the first factor makes the whole product 64-bit, so a large coin count
        // cannot overflow before the clamp limits the sum to 0 through 2147483647. With the boost,
        // 30 coins count as 60 before CoinBonus is applied.
        const std::int64_t coinGold = static_cast<std::int64_t>(levelModel->x2Coin ? 2 : 1) * collectedCoin *
                                      LocalConfig::CoinBonus;
        finishGold_ = static_cast<int>(std::clamp<std::int64_t>(
            LevelHelper::collectGold(*levelModel, timeLevel) + coinGold, 0, std::numeric_limits<std::int32_t>::max()));
    }
    try {
        LevelHelper::SetLevelData(*levelModel, currentLevel, timeLevel);
    } catch (const std::exception& e) {
        // The result is booked in memory; the next save that succeeds writes it.
        GameController::ReportSaveFailure(e.what());
    }
    // Counted whether or not the booking above threw.
    if (PlayerModel* player = Player()) player->completeCount += 1;
    Invoke([this] { ShowComplete(); }, kCompletePopupDelay, "ShowComplete");
    if (!delayInter) AdsLink::ShowInter("Level_complete");
}

void LevelController::ShowComplete() {
    if (PopupLink::Exists()) PopupLink::LoadPopup(popup::Completed);
}

void LevelController::ControlFinishPoint(bool value) {
    FinishPoint* finish = GetComponentInChildren<FinishPoint>(true);
    if (!finish) return;
    if (auto* box = finish->GetComponent<BoxCollider>()) box->set_enabled(value);
}

LevelState LevelController::state() const {
    // Tested first because StartLevel still runs after a failed load and sets phase_ to Ready,
    // which would hide the error.
    if (!startFailure_.empty()) return LevelState::Error;
    // The time starter on the track sets countTime by itself: that is when a ready car drives.
    if (phase_ == LevelState::Ready && countTime) return LevelState::Driving;
    return phase_;
}

// Taking the event as a member pointer lets start, fail and success share the same checks; without
// a logger or a player record nothing is sent.
void LevelController::LogLevelEvent(void (LogController::*event)(int, int, int)) {
    if (!_log) return;
    PlayerModel* player = Player();
    if (!player) return;
    ((*_log).*event)(1, player->currentLevel, player->currentCar);
}
