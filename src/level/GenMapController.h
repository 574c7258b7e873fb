#pragma once
// The controller of the map authoring scene. It writes the pieces laid out under its container
// as a level map (ordered by distance from the start line, named after their templates), loads
// a map back into the scene, and runs a test drive on it: a car at the start line, the run
// clock, crashes and the finish, without the game's economy, popups, advertising or saving.
//
// The track objects report to the level session, which the authoring scene does not have; the
// test drive watches for their events itself: the finish line being reached, the car falling
// far below the road, the car running into an obstacle or anything tagged "Accident".

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Sequence.h"
#include "engine/ui/Text.h"
#include "level/LevelController.h"
#include "level/LevelData.h"

class FinishPoint;

class GenMapController : public engine::Behaviour {
public:
    static inline engine::Ref<GenMapController> Instance;

    // The run clock of the test drive, reset on load; it runs while countTime is set.
    float timeLevel = 0.0f;
    bool countTime = false;
    engine::Ref<engine::GameObject> car;
    // Set by the scene author.
    engine::Ref<engine::GameObject> HUDCanvas;
    engine::Ref<engine::Transform> levelContainerRoot;
    int level = 1;
    engine::Ref<engine::Text> txtLevel;
    // Off in the authoring scene, whose editor decides when to drive.
    bool driveOnStart = true;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // The layout under the container as map data, in hierarchy order; a child that cannot be
    // described ends the list with "error when save map: ..." in the log.
    LevelData CollectLayout() const;
    // Writes the layout as the map file of `level` in the data folder. False when it could not
    // be written: one line in the log, the previous file intact.
    bool SaveLevel();
    // Loads map `_level` into the container and puts the test car at its start.
    void PrepareLevel(int _level);
    void SpawnCar(engine::Vector3 position);
    void StartLevel();
    void CrashCar();
    void FailLevel(FAIL_TYPE type);
    void PauseCar(bool pause);
    void FinishLevel();
    // Ends a test drive: the car is removed and the clock stopped.
    void RemoveCar();

    bool isCheckingCrash() const { return checkCrash; }
    bool finished() const { return finished_; }
    bool crashed() const { return crashed_; }
    FAIL_TYPE lastFailType() const { return failType; }
    engine::Vector3 startPosition() const { return startPointPos; }
    // The last thing the controller had to say (saved, not saved, crash, finish), for the editor.
    const std::string& status() const { return status_; }

    // A car this far below the lowest road has fallen off, as the fail plane would have it.
    static constexpr float kFallDepth = 35.0f;

private:
    engine::Sequence StartAfterLoad();
    void WatchTrack();

    bool checkCrash = false;
    FAIL_TYPE failType = FAIL_TYPE::OUT_OF_ROAD;
    engine::Vector3 startPointPos = engine::Vector3::negativeInfinity();
    std::vector<engine::Ref<FinishPoint>> finishLines_;
    float lowestRoad_ = 0.0f;
    bool finished_ = false;
    bool crashed_ = false;
    std::string status_;
};
