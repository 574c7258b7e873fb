#pragma once
// One attempt at one level: spends the stocked boosts, builds the track, spawns the car and
// hands it to the player, watches for crashes (offering a revive from the last checkpoint),
// fails, finishes, books the result and opens the result popups.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/record/LevelModel.h"
#include "core/record/RecordRef.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Sequence.h"

class LogController;

// Why an attempt failed. Only OUT_OF_ROAD is ever raised in the game.
enum class FAIL_TYPE : std::int32_t { TIME_UP = 0, CRASH = 1, OUT_OF_ROAD = 2 };

// Where the attempt stands, for telemetry and tools; the session itself runs on its flags.
// Error: the level cannot start (its map is missing or broken, it has no start point, or the car
// cannot be built); startFailure() says why.
enum class LevelState : std::int32_t { Loading, Ready, Driving, Paused, Crashed, Reviving, Failed, Finished, Error };
std::string_view LevelStateName(LevelState state);

class LevelController : public engine::Behaviour {
public:
    LevelController();
    ~LevelController() override;

    static inline engine::Ref<LevelController> Instance;

    // The player record's own entry for this level (a detached default without a record).
    RecordRef<LevelModel> levelModel;
    int currentLevel = 0;
    // Run clock in seconds: the HUD advances it while countTime is set.
    float timeLevel = 0.0f;
    bool countTime = false;
    // The revive point: the last checkpoint passed.
    engine::Ref<engine::Transform> lastCheckpoint;
    int totalCoin = 0;
    int collectedCoin = 0;
    // Set by the scene author: the in-game HUD, which carries the driving input.
    engine::Ref<engine::GameObject> HUDCanvas;
    engine::Ref<engine::GameObject> car;
    std::unique_ptr<LogController> _log;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void PrepareLevel(int level);
    void SpawnCar(engine::Vector3 position);
    void StartLevel();
    // Freezes (or releases) the car, the clock and the crash watch together.
    void PauseCar(bool pause);
    // A checkpoint was passed.
    void SavePoint(engine::GameObject& savePoint);
    void CrashCar();
    void ShowRevive();
    // Puts the car back at the last checkpoint (or the start) and releases it 0.3 s later.
    void LoadCheckPoint();
    void ReControlCar();
    void FailLevel(FAIL_TYPE type);
    void ShowFail();
    void FinishLevel();
    void ShowComplete();
    // Switches the finish line's trigger on or off.
    void ControlFinishPoint(bool value);

    // Read-only views of the session's own bookkeeping.
    LevelState state() const;
    bool isCheckingCrash() const { return checkCrash; }
    int reviveOffers() const { return numberRevive; }
    FAIL_TYPE lastFailType() const { return failType; }
    engine::Vector3 startPosition() const { return startPointPos; }
    bool interstitialsDelayed() const { return delayInter; }
    // Why this level cannot start; empty while nothing stands in its way.
    const std::string& startFailure() const { return startFailure_; }
    // What the finish booked: the stars and the gold of the run (level gold and coin gold,
    // doubled coins included), worked out before the booking ends the run's boosts and lowers
    // the level's best time. Zero before the finish.
    int finishStars() const { return finishStars_; }
    int finishGold() const { return finishGold_; }

    static constexpr float kSpawnDelay = 0.5f;
    static constexpr float kStartDelay = 1.5f;
    static constexpr float kReviveDelay = 1.0f;
    static constexpr float kReControlDelay = 0.3f;
    static constexpr float kFailPopupDelay = 1.5f;
    static constexpr float kCompletePopupDelay = 2.0f;
    // A level that cannot start shows its notice this long (real time) before a player who
    // sees it is taken back to the garage.
    static constexpr float kUnplayableDelay = 2.0f;
    static constexpr const char* kUnplayableNotice = "This level could not be loaded";
    // The car is placed this far above the start point so that its wheels settle onto the road.
    static constexpr engine::Vector3 kSpawnLift{0.0f, 0.2f, 0.0f};

private:
    engine::Sequence SpawnAfterLoad();
    // Records why the level cannot start; in a window the player is then taken back to the
    // garage with a notice (a headless run ends on the error itself).
    void CannotStart(std::string why);
    engine::Sequence LeaveUnplayableLevel();
    void LogLevelEvent(void (LogController::*event)(int, int, int));

    bool checkCrash = false;
    int numberRevive = 0;
    FAIL_TYPE failType = FAIL_TYPE::OUT_OF_ROAD;
    engine::Vector3 startPointPos = engine::Vector3::negativeInfinity();
    bool delayInter = false;
    LevelState phase_ = LevelState::Loading;
    std::string startFailure_;
    int finishStars_ = 0;
    int finishGold_ = 0;
};
