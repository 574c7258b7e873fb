#include "app/LevelRun.h"

#include <fmt/format.h>

#include <cmath>

#include "core/GameController.h"
#include "core/LevelHelper.h"
#include "core/Utility.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "level/LevelController.h"
#include "vehicle/VehicleController.h"

using namespace engine;

namespace {
// The revive offer opens one second after a crash; the stand-in accepts it a little later, as
// a player tapping the button would.
constexpr double kAcceptReviveAfter = 1.5;
}  // namespace

LevelRun::LevelRun(int level) : level_(level) {}

std::optional<std::string> LevelRun::Validate(int level) {
    int count = static_cast<int>(LevelHelper::GetListLevel().size());
    if (level < 1 || level > count)
        return fmt::format("--level: there is no level {} (the catalog has levels 1 to {})", level, count);
    return std::nullopt;
}

void LevelRun::AfterFrame() {
    auto gc = GameController::Instance;
    if (!requested_) {
        // The boot has loaded the record once its start sequence ran.
        if (!gc || !gc->_player) return;
        PlayerModel& player = *gc->_player;
        player.currentLevel = level_;
        goldBefore_ = player.currentGold;
        Utility::SaveGameData(player);
        SceneManager::LoadScene("MainScene");
        requested_ = true;
        return;
    }
    if (!inLevel_) {
        if (SceneManager::GetActiveScene().name() != "MainScene" || !LevelController::Instance) return;
        inLevel_ = true;
        if (onLevelLoaded) onLevelLoaded();
    }
    Observe();
}

void LevelRun::Observe() {
    auto lc = LevelController::Instance;
    if (!lc) return;
    time_ = lc->timeLevel;
    coins_ = lc->collectedCoin;
    totalCoins_ = lc->totalCoin;
    stars_ = lc->levelModel->currentStar;
    if (auto gc = GameController::Instance; gc && gc->_player) gold_ = gc->_player->currentGold - goldBefore_;

    switch (lc->state()) {
        case LevelState::Finished:
            outcome_ = Outcome::Finished;
            break;
        case LevelState::Failed:
            outcome_ = Outcome::Failed;
            break;
        case LevelState::Crashed:
            if (crashedAt_ < 0) crashedAt_ = Time::time;
            if (Time::time - crashedAt_ >= kAcceptReviveAfter) {
                crashedAt_ = -1;
                ++revives_;
                lc->LoadCheckPoint();
            }
            break;
        default:
            crashedAt_ = -1;
            break;
    }
}

std::string LevelRun::Summary(bool timedOut) const {
    const char* result = timedOut && outcome_ == Outcome::Running ? "timeout"
                         : outcome_ == Outcome::Finished         ? "finished"
                         : outcome_ == Outcome::Failed           ? "failed"
                                                                 : "timeout";
    return fmt::format(R"({{"level":{},"result":"{}","time":{:.3f},"stars":{},"gold":{},"coins":{},"totalCoins":{},"revives":{}}})",
                       level_, result, time_, stars_, gold_, coins_, totalCoins_, revives_);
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
    return fmt::format(R"({{"t":{:.2f},"pos":[{:.4f},{:.4f},{:.4f}],"speed":{:.4f},"dir":{},"state":"{}"}})", Time::fixedTime,
                       p.x, p.y, p.z, speed, dir, state);
}
