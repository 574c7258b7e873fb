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
#include "track/Hazards.h"
#include "vehicle/VehicleController.h"

using namespace engine;

namespace {
// The revive offer opens one second after a crash; the stand-in accepts it a little later, as
// a player tapping the button would.
constexpr double kAcceptReviveAfter = 1.5;
}  // namespace

namespace {
// How long a finished or failed level stays on screen before the next attempt starts.
constexpr double kNextAttemptAfter = 3.0;

bool HasMap(int level) { return Resources::LoadText("Level/Level" + std::to_string(level + 2)).has_value(); }
}  // namespace

LevelRun::LevelRun(int level, bool keepPlaying)
    : level_(level), keepPlaying_(keepPlaying), catalogSize_(static_cast<int>(LevelHelper::GetListLevel().size())) {}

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
        if (level_ == 0) {
            level_ = std::clamp(player.currentLevel, 1, std::max(catalogSize_, 1));
            if (!HasMap(level_)) level_ = 1;
        }
        player.currentLevel = level_;
        goldBefore_ = player.currentGold;
        Utility::SaveGameData(player);
        SceneManager::LoadScene("MainScene");
        requested_ = true;
        return;
    }
    if (!inLevel_) {
        // A new session, not the one of the attempt before (its scene goes at the end of a frame).
        if (SceneManager::GetActiveScene().name() != "MainScene" || !LevelController::Instance) return;
        if (LevelController::Instance->state() == LevelState::Finished ||
            LevelController::Instance->state() == LevelState::Failed)
            return;
        inLevel_ = true;
        hazardsCollected_ = false;
        if (onLevelLoaded) onLevelLoaded();
    }
    // The track stands once the car is there.
    if (!hazardsCollected_ && LevelController::Instance && LevelController::Instance->car) {
        CollectHazards();
        hazardsCollected_ = true;
    }
    Observe();
    if (keepPlaying_ && outcome_ != Outcome::Running) MoveOn();
}

void LevelRun::MoveOn() {
    if (endedAt_ < 0) endedAt_ = Time::unscaledTime;
    if (Time::unscaledTime - endedAt_ < kNextAttemptAfter) return;
    if (outcome_ == Outcome::Finished) level_ = level_ < catalogSize_ && HasMap(level_ + 1) ? level_ + 1 : 1;
    endedAt_ = -1;
    outcome_ = Outcome::Running;
    requested_ = false;
    inLevel_ = false;
    revives_ = 0;
    crashedAt_ = -1;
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
