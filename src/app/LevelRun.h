#pragma once
// A run of one level straight from the command line: once the boot object has loaded the
// record, the chosen level is stored as the record's current level (as level selection does)
// and the level scene is loaded; the run is over when the level is finished or failed.
// While the game has no revive popup, the run takes the revive offer the way a player who
// watches the advertisement does, so crashes after a checkpoint go on from that checkpoint.

#include <functional>
#include <optional>
#include <string>

class LevelRun {
public:
    enum class Outcome { Running, Finished, Failed };

    explicit LevelRun(int level);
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

private:
    void Observe();

    int level_;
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
