#pragma once
// One run of the game: sets up folders, the store, the clock and the content, loads the first
// scene, then advances one frame per call until the run is over.

#include <string>

#include "app/AppOptions.h"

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

    const AppOptions& options() const { return options_; }
    int framesRun() const { return frames_; }
    double secondsRun() const { return seconds_; }

private:
    AppOptions options_;
    int frames_ = 0;
    double seconds_ = 0;
    bool clockFixed_ = false;
};
