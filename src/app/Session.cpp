#include "app/Session.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "app/LevelRun.h"
#include "engine/InputRecording.h"
#include "content/Autopilot.h"
#include "core/GameController.h"
#include "core/record/RecordCodec.h"
#include "content/Content.h"
#include "engine/Input.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "platform/MainThread.h"
#include "platform/Reachability.h"

using namespace engine;

GameSession::GameSession(AppOptions options) : options_(std::move(options)) {}

GameSession::~GameSession() {
    Engine::Reset();
    Prefs::Close();
    if (telemetry_) std::fclose(telemetry_);
}

void GameSession::InputStep() {
    if (backendInput_) backendInput_();
    InputState& state = InputWriter::State();
    if (replayer_) {
        replayer_->Apply(Time::frameCount, state);
    } else if (autopilot_ && autopilot_->attached()) {
        autopilot_->WriteInput(state);
    }
    if (recorder_) recorder_->Capture(Time::frameCount, state);
}

void GameSession::WriteTelemetry() {
    // One line per physics step.
    if (levelRun_) {
        std::string line = levelRun_->TelemetryLine();
        std::fprintf(telemetry_, "%s\n", line.c_str());
    } else {
        std::fprintf(telemetry_, "{\"t\":%.2f}\n", Time::fixedTime);
    }
}

bool GameSession::Start(std::string& error) {
    Debug::SetVerbose(options_.verbose);
    // What goes wrong with the folders is told in the one line of the refusal; when the store opens,
    // the lines held back here go to the log as they were.
    std::vector<LogEntry> folderLog;
    {
        LogCapture capture;
        try {
            Paths::SetDataDir(Paths::ResolveDataDir(options_.dataDir));
            Paths::SetSaveDir(Paths::ResolveSaveDir(options_.saveDir));
        } catch (const std::exception& ex) {
            error = ex.what();
            return false;
        }
        std::error_code missing;
        if (!std::filesystem::is_directory(Paths::DataDir(), missing)) {
            error = fmt::format("the game data folder {} does not exist (give one with --data or KESTROVA_DATA)",
                                Paths::DataDir().string());
            return false;
        }
        try {
            Prefs::Open(Paths::SaveDir());
        } catch (const std::exception& ex) {
            error = fmt::format("cannot open the save store in {}: {}", Paths::SaveDir().string(), ex.what());
            return false;
        }
        folderLog = capture.entries();
    }
    for (const LogEntry& entry : folderLog) {
        if (entry.level == LogLevel::Error) Debug::LogError(entry.message);
        else if (entry.level == LogLevel::Warning) Debug::LogWarning(entry.message);
        else Debug::Log(entry.message);
    }
    if (options_.now) {
        auto t = Clock::ParseIso8601(*options_.now);
        if (!t) {
            error = fmt::format("--now: '{}' is not an ISO-8601 time such as 2027-01-02T00:01:00Z", *options_.now);
            return false;
        }
        Clock::SetFixed(*t);
        clockFixed_ = true;
    }
    // Headless runs repeat exactly: a fixed seed unless one is given.
    uint64_t seed = options_.seed ? *options_.seed : (options_.headless ? 1u : std::random_device{}());
    Random::InitState(seed);

    Engine::Reset();
    try {
        if (options_.replayInputs) replayer_ = std::make_unique<InputReplayer>(*options_.replayInputs);
        if (options_.recordInputs) recorder_ = std::make_unique<InputRecorder>(*options_.recordInputs);
    } catch (const std::exception& ex) {
        error = ex.what();
        return false;
    }
    if (options_.telemetry) {
        telemetry_ = std::fopen(options_.telemetry->c_str(), "w");
        if (!telemetry_) {
            error = fmt::format("cannot write the telemetry file {}", options_.telemetry->string());
            return false;
        }
        Engine::afterFixedStepHook = [this] { WriteTelemetry(); };
    }
    Engine::inputHook = [this] { InputStep(); };
    platform::Reachability::SetOffline(options_.offline);
    content::RegisterContent();
    std::string first = options_.scene;
    if (first.empty()) first = content::FirstSceneName();
    if (!SceneManager::Exists(first)) {
        error = fmt::format("--scene: there is no scene named '{}'", first);
        return false;
    }
    // A player at the window plays the record's current level until the garage exists.
    bool playAtWindow = !options_.headless && !options_.replayInputs;
    if (options_.level || (playAtWindow && options_.scene.empty())) {
        int level = options_.level.value_or(0);
        if (level > 0)
            if (auto why = LevelRun::Validate(level)) {
                error = *why;
                return false;
            }
        levelRun_ = std::make_unique<LevelRun>(level, playAtWindow);
        // A replay drives with the recorded input instead of the autopilot.
        if (options_.autopilot && !options_.replayInputs) {
            autopilot_ = std::make_unique<content::Autopilot>();
            levelRun_->onLevelLoaded = [this] { autopilot_->Attach(); };
        }
        // A level run always ends: without a bound of its own it gives up after ten minutes.
        if (!playAtWindow && !options_.frames && !options_.seconds) options_.seconds = 600.0;
    }
    SceneManager::LoadSceneImmediate(first);
    return true;
}

bool GameSession::Frame(float dt) {
    if ((options_.frames && frames_ >= *options_.frames) || (options_.seconds && seconds_ + 1e-9 >= *options_.seconds)) {
        timedOut_ = true;
        return false;
    }
    if (levelRun_ && !levelRun_->keepPlaying() && levelRun_->outcome() != LevelRun::Outcome::Running) return false;
    // Answers from services on other threads reach the game between frames.
    platform::MainThreadDispatcher::Drain();
    try {
        Engine::Tick(dt);
    } catch (const PrefsError& e) {
        // Every save site handles its own failure; one that let it through must still not end the
        // game and take the progress held in memory with it.
        GameController::ReportSaveFailure(e.what());
    } catch (const record::RecordWriteError& e) {
        GameController::ReportSaveFailure(e.what());
    }
    if (clockFixed_) Clock::Advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(dt)));
    ++frames_;
    seconds_ += dt;
    if (levelRun_) levelRun_->AfterFrame();
    return true;
}

int GameSession::Finish() {
    if (levelRun_) {
        std::printf("%s\n", levelRun_->Summary(timedOut_).c_str());
        std::fflush(stdout);
        // Closing the window ends a player's session normally.
        if (levelRun_->keepPlaying()) return 0;
        if (levelRun_->outcome() == LevelRun::Outcome::Error) return 3;
        return levelRun_->outcome() == LevelRun::Outcome::Running ? 1 : 0;
    }
    std::printf("%s\n", fmt::format(R"({{"scene":"{}","frames":{},"seconds":{:.3f},"gameTime":{:.3f}}})",
                                    SceneManager::GetActiveScene().name(), frames_, seconds_, Time::time)
                            .c_str());
    std::fflush(stdout);
    return 0;
}
