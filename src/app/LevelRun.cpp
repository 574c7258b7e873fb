#include "app/LevelRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/GameController.h"
#include "core/LevelHelper.h"
#include "core/Utility.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "driving/NitroButton.h"
#include "level/LevelController.h"
#include "level/LevelLinks.h"
#include "ui/PanelController.h"
#include "ui/ResultPopups.h"
#include "track/Hazards.h"
#include "vehicle/VehicleController.h"

using namespace engine;

namespace {
bool HasMap(int level) { return Resources::LoadText("Level/Level" + std::to_string(level + 2)).has_value(); }
}  // namespace

LevelRun::LevelRun(int level, bool keepPlaying)
    : level_(level), keepPlaying_(keepPlaying), catalogSize_(static_cast<int>(LevelHelper::GetListLevel().size())) {}

std::optional<std::string> LevelRun::Validate(int level) {
    // A catalog that cannot be read is told in the one line of the refusal, not in a second one.
    LogCapture catalogLog;
    int count = static_cast<int>(LevelHelper::GetListLevel().size());
    if (level < 1 || level > count) {
        std::string why = fmt::format("--level: there is no level {} (the catalog has levels 1 to {})", level, count);
        for (const LogEntry& entry : catalogLog.entries())
            if (entry.level == LogLevel::Error) return why + ": " + entry.message;
        return why;
    }
    return std::nullopt;
}

void LevelRun::AfterFrame() {
    auto gc = GameController::Instance;
    if (!requested_) {
        // The boot has loaded the record once its start sequence ran.
        if (!gc || !gc->_player) return;
        PlayerModel& player = *gc->_player;
        if (level_ == 0) {
            level_ = std::clamp(player.currentLevel, 1, std::max(catalogSize_, 1));
            if (!HasMap(level_)) level_ = 1;
        }
        player.currentLevel = level_;
        goldBefore_ = player.currentGold;
        // A store that refuses the save is told to the player; the level is played all the same.
        gc->SaveRecord();
        SceneManager::LoadScene("MainScene");
        requested_ = true;
        return;
    }
    // Each level scene brings a new session: a retry or the next level from a popup at the
    // window is a new attempt.
    if (SceneManager::GetActiveScene().name() != "MainScene" || !LevelController::Instance) return;
    if (LevelController::Instance.get() != session_) {
        if (inLevel_ && !keepPlaying_) return;
        NewAttempt();
    }
    // The track stands once the car is there.
    if (!hazardsCollected_ && LevelController::Instance && LevelController::Instance->car) {
        CollectHazards();
        hazardsCollected_ = true;
    }
    Observe();
}

void LevelRun::NewAttempt() {
    session_ = LevelController::Instance.get();
    inLevel_ = true;
    hazardsCollected_ = false;
    outcome_ = Outcome::Running;
    revives_ = 0;
    wasReviving_ = false;
    popup_ = "None";
    if (auto gc = GameController::Instance; gc && gc->_player) {
        level_ = gc->_player->currentLevel;
        goldBefore_ = gc->_player->currentGold;
    }
    if (onLevelLoaded) onLevelLoaded();
}

void LevelRun::Observe() {
    auto lc = LevelController::Instance;
    if (!lc) return;
    time_ = lc->timeLevel;
    coins_ = lc->collectedCoin;
    totalCoins_ = lc->totalCoin;
    stars_ = lc->levelModel->currentStar;
    if (auto gc = GameController::Instance; gc && gc->_player) gold_ = gc->_player->currentGold - goldBefore_;

    ads_ = AdsLink::AdsShown();

    const LevelState state = lc->state();
    // A level that cannot start ends the run at once, popups or not.
    if (state == LevelState::Error) {
        outcome_ = Outcome::Error;
        return;
    }
    // The car is put back at the checkpoint only by a revive.
    const bool reviving = state == LevelState::Reviving;
    if (reviving && !wasReviving_) ++revives_;
    wasReviving_ = reviving;

    auto panel = PanelController::Instance;
    if (!panel) {
        // A level scene without popups ends where the session does.
        if (state == LevelState::Finished) outcome_ = Outcome::Finished;
        if (state == LevelState::Failed) outcome_ = Outcome::Failed;
        return;
    }
    if (panel->lastOpened() != popup::None) popup_ = std::string(PopupName(panel->lastOpened()));
    if (outcome_ != Outcome::Running) return;
    const popup top = panel->current();
    if (top == popup::Failed || top == popup::TimeUp) outcome_ = Outcome::Failed;
    if (top == popup::Completed && panel->instance)
        if (auto* complete = panel->instance->GetComponent<pupComplete>(); complete && complete->settled())
            outcome_ = Outcome::Finished;
}

std::string LevelRun::Summary(bool timedOut) const {
    const char* result = timedOut && outcome_ == Outcome::Running ? "timeout"
                         : outcome_ == Outcome::Finished         ? "finished"
                         : outcome_ == Outcome::Failed           ? "failed"
                         : outcome_ == Outcome::Error            ? "error"
                                                                 : "timeout";
    return fmt::format(
        R"({{"level":{},"result":"{}","time":{:.3f},"stars":{},"gold":{},"coins":{},"totalCoins":{},"revives":{},"popup":"{}","ads":{}}})",
        level_, result, time_, stars_, gold_, coins_, totalCoins_, revives_, popup_, ads_);
}

void LevelRun::CollectHazards() {
    fragiles_.clear();
    for (FragileObject* f : FindObjectsOfType<FragileObject>(true)) fragiles_.push_back(f);
}

std::string LevelRun::TelemetryLine() const {
    auto lc = LevelController::Instance;
    std::string state = lc ? std::string(LevelStateName(lc->state())) : "None";
    GameObject* car = lc ? lc->car.get() : nullptr;
    if (!car) return fmt::format(R"({{"t":{:.2f},"pos":null,"speed":0,"dir":0,"state":"{}"}})", Time::fixedTime, state);
    Vector3 p = car->transform().position();
    auto* vc = car->GetComponent<VehicleController>();
    float speed = vc ? vc->speed() : 0.0f;
    int dir = vc ? vc->driveDirection : 0;
    // The nitro tank as the HUD's gauge shows it, the nitro the car is given, the run clock
    // and how many breakable objects lie in pieces.
    const NitroButton* tank = FindObjectOfType<NitroButton>();
    const float nitroLevel = tank ? tank->currentNitro : 0.0f;
    const float nitro = vc ? vc->nitroInput : 0.0f;
    int broken = 0;
    for (const Ref<FragileObject>& f : fragiles_) broken += f && f->mIsBroken;
    return fmt::format(
        R"({{"t":{:.2f},"pos":[{:.4f},{:.4f},{:.4f}],"speed":{:.4f},"dir":{},"state":"{}","tank":{:.3f},"nitro":{:.0f},"clock":{:.3f},"broken":{}}})",
        Time::fixedTime, p.x, p.y, p.z, speed, dir, state, nitroLevel, nitro, lc->timeLevel, broken);
}
