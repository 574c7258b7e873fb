#pragma once
// A player's career, played headless through the game's own buttons: from the splash into the
// garage, where it claims the daily reward, buys the next car it can afford and drives it,
// opens level selection (the popup, or the route map, where it taps the current level's
// marker) and starts the current level; the autopilot drives the level and, on
// the complete popup, goes on. Each level played ends in one JSON line (the level summary).
//
//   content::CareerPilot career(3);                       // three levels, then stop
//   engine::Engine::inputHook = [&] { career.WriteInput(engine::InputWriter::State()); };
//   ... after each frame: career.AfterFrame(); stop when career.finished().

#include <functional>
#include <string>
#include <vector>

#include "content/Autopilot.h"
#include "content/Tapper.h"
#include "engine/Input.h"
#include "engine/Object.h"

class LevelController;

namespace content {

class CareerPilot {
public:
    // Levels to play before the career ends; 0 plays on until stopped from outside.
    explicit CareerPilot(int levels);

    // Choose the levels on the route map instead of the level selection popup.
    bool useRouteMap = false;

    // Writes this frame's touches (and, in a level, the autopilot's axes).
    void WriteInput(engine::InputState& state);
    // Looks at the game after a frame: answers screens, notes the end of each level.
    void AfterFrame();

    bool finished() const { return finished_; }
    // Set when the career could not go on (a level without a map); the reason is in `error`.
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    int levelsPlayed() const { return levelsPlayed_; }
    // The level summaries written so far, one JSON object each.
    const std::vector<std::string>& summaries() const { return summaries_; }
    // Called with each summary as it is made (the command line prints it).
    std::function<void(const std::string&)> onSummary;
    // Where the career stands: the scene, the popup on top and the last button pressed.
    std::string Where() const;
    // Buttons pressed, by name, in order.
    const std::vector<std::string>& pressed() const { return pressed_; }

    // Seconds a screen stands before the career answers it, as a player reading it would.
    static constexpr float kReadSeconds = 0.5f;

private:
    void InGarage();
    void InRoute();
    void InLevel();
    void AnswerPopup();
    bool Press(engine::GameObject* root, const std::string& name);
    void Stop(const std::string& why);
    void EndLevel(const char* result);
    bool LevelHasMap(int level) const;

    int levels_;
    Autopilot pilot_;
    Tapper tapper_;
    float waited_ = 0.0f;
    bool finished_ = false;
    bool failed_ = false;
    std::string error_;
    int levelsPlayed_ = 0;
    std::vector<std::string> summaries_;
    std::vector<std::string> pressed_;
    // The attempt being played: its level session and what the record held at its start.
    engine::Ref<LevelController> session_;
    bool summarised_ = false;
    int level_ = 0;
    int goldBefore_ = 0;
    int revives_ = 0;
    bool wasReviving_ = false;
};

}  // namespace content
