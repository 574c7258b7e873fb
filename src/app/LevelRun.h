#pragma once

#include <vector>

#include "engine/Object.h"

class FragileObject;
// A run of one level straight from the command line: once the boot object has loaded the
// record, the chosen level is stored as the record's current level (as level selection does)
// and the level scene is loaded; the run is over when the level's result popup stands: the
// complete popup once it has counted up the result, or the fail popup. Revives go through the
// revive offer like every other part of the level.
// A player at the window keeps playing: the result popups' buttons start the next attempt
// (next level, retry), and each new attempt is watched afresh.

#include <functional>
#include <optional>
#include <string>

class LevelRun {
public:
    // Error: the level cannot start (its map or its car cannot be used).
    enum class Outcome { Running, Finished, Failed, Error };

    // Level 0 plays the record's current level.
    LevelRun(int level, bool keepPlaying);
    // Checks the level exists in the catalog; a one-line reason when it does not.
    static std::optional<std::string> Validate(int level);

    // Called after each frame: moves from the boot to the level scene and watches the session.
    void AfterFrame();
    Outcome outcome() const { return outcome_; }
    bool inLevel() const { return inLevel_; }
    std::string Summary(bool timedOut) const;
    // The telemetry line of the current physics step.
    std::string TelemetryLine() const;
    // Runs once, when the level scene has been loaded (the autopilot attaches here).
    std::function<void()> onLevelLoaded;

    bool keepPlaying() const { return keepPlaying_; }

private:
    // What the telemetry line reports of the track beyond the car: the breakable objects.
    void CollectHazards();
    std::vector<engine::Ref<FragileObject>> fragiles_;
    bool hazardsCollected_ = false;

    void Observe();
    void NewAttempt();

    int level_;
    bool keepPlaying_;
    int catalogSize_ = 0;
    bool requested_ = false;
    bool inLevel_ = false;
    Outcome outcome_ = Outcome::Running;
    int goldBefore_ = 0;
    int revives_ = 0;
    bool wasReviving_ = false;
    // The session being watched; a new one is a new attempt.
    const void* session_ = nullptr;
    std::string popup_ = "None";
    int ads_ = 0;
    float time_ = 0;
    int stars_ = 0;
    int coins_ = 0;
    int totalCoins_ = 0;
    int gold_ = 0;
};
