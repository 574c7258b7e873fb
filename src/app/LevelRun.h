#pragma once

#include <vector>

#include "engine/Object.h"

class FragileObject;
// A run of one level straight from the command line: once the boot object has loaded the
// record, the chosen level is stored as the record's current level (as level selection does)
// and the level scene is loaded; the run is over when the level is finished or failed.
// While the game has no revive popup, the run takes the revive offer the way a player who
// watches the advertisement does, so crashes after a checkpoint go on from that checkpoint.
// A player at the window keeps playing: while the result popups and the garage are not in the
// game, a finished level moves on to the next one that has a map and a failed one starts again.

#include <functional>
#include <optional>
#include <string>

class LevelRun {
public:
    enum class Outcome { Running, Finished, Failed };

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
    void MoveOn();

    int level_;
    bool keepPlaying_;
    double endedAt_ = -1;
    int catalogSize_ = 0;
    bool requested_ = false;
    bool inLevel_ = false;
    Outcome outcome_ = Outcome::Running;
    int goldBefore_ = 0;
    int revives_ = 0;
    double crashedAt_ = -1;
    float time_ = 0;
    int stars_ = 0;
    int coins_ = 0;
    int totalCoins_ = 0;
    int gold_ = 0;
};
