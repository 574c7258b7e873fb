#pragma once
// One run of the game: sets up folders, the store, the clock and the content, loads the first
// scene, then advances one frame per call until the run is over.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/AppOptions.h"

namespace engine {
class InputRecorder;
class InputReplayer;
}  // namespace engine
class LevelRun;
namespace content {
class Autopilot;
class CareerPilot;
}

class GameSession {
public:
    explicit GameSession(AppOptions options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // False with a one-line reason when the run cannot start.
    bool Start(std::string& error);
    // Advances the game by one frame of `dt` seconds. False when the run should end.
    bool Frame(float dt);
    // Prints the summary and returns the process exit status.
    int Finish();

    // The window's input back end (SDL). Runs first in each frame's input step; a replay or
    // the autopilot then override what it wrote, and the recorder sees the result.
    void SetBackendInput(std::function<void()> poll) { backendInput_ = std::move(poll); }

    const AppOptions& options() const { return options_; }
    int framesRun() const { return frames_; }
    double secondsRun() const { return seconds_; }

private:
    void InputStep();
    void WriteTelemetry();

    AppOptions options_;
    std::function<void()> backendInput_;
    std::unique_ptr<engine::InputRecorder> recorder_;
    std::unique_ptr<engine::InputReplayer> replayer_;
    std::FILE* telemetry_ = nullptr;
    std::unique_ptr<LevelRun> levelRun_;
    std::unique_ptr<content::Autopilot> autopilot_;
    // --autopilot without --level: a player's career through the menus.
    std::unique_ptr<content::CareerPilot> career_;
    bool timedOut_ = false;
    int frames_ = 0;
    double seconds_ = 0;
    bool clockFixed_ = false;
};
