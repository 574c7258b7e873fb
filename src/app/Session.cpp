#include "app/Session.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "app/AdNetworkSetup.h"
#include "app/LevelRun.h"
#include "engine/Resources.h"
#include "engine/InputRecording.h"
#include "content/Autopilot.h"
#include "content/CareerPilot.h"
#include "core/GameController.h"
#include "core/record/RecordCodec.h"
#include "content/Content.h"
#include "content/MapEditor.h"
#include "engine/Input.h"
#include "engine/Audio.h"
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
#include "platform/RemoteConfigService.h"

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
    } else if (career_) {
        career_->WriteInput(state);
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
    } else if (options_.headless) {
        // Ad pacing reads the wall clock: headless it follows the frames, so runs repeat.
        Clock::SetFixed(Clock::UtcNow());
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
    // Headless runs are silent, but what they would have played is kept (the window installs the speakers).
    if (options_.headless) AudioDevice::Install(std::make_unique<RecordingAudioDevice>());
    platform::Reachability::SetOffline(options_.offline);
    platform::RemoteConfigService::Use(std::make_shared<platform::RemoteConfigService>(
        options_.remoteConfig, std::chrono::milliseconds(static_cast<long>(options_.remoteConfigTimeout * 1000.0))));
    InstallAdNetworks(options_);
    content::RegisterContent();
    // The authoring scene takes --map as the number of the map it opens (a new one need not exist).
    const bool authoring = options_.scene == "MapAuthoring";
    if (authoring && options_.map) {
        const std::string& text = *options_.map;
        int number = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec != std::errc() || end != text.data() + text.size() || number < 1 || number > 100000) {
            error = fmt::format("--map: '{}' is not a map number from 1 to 100000", text);
            return false;
        }
        content::SetAuthoringMap(number);
    }
    std::string first = options_.scene;
    if (first.empty()) first = content::FirstSceneName();
    if (!SceneManager::Exists(first)) {
        error = fmt::format("--scene: there is no scene named '{}'", first);
        return false;
    }
    if (options_.map && !authoring) {
        // The chosen level is played on another map: its own map's name reads that map's text.
        std::optional<std::string> text = Resources::LoadText("Level/" + *options_.map);
        if (!text) {
            error = fmt::format("--map: there is no map named '{}' in the data folder", *options_.map);
            return false;
        }
        if (!options_.level) options_.level = 1;
        Resources::SetTextOverride("Level/Level" + std::to_string(*options_.level + 2), std::move(*text));
    }
    // A player at the window who asks for a level keeps playing from it; without one the game
    // starts at the splash and goes on through the garage.
    bool playAtWindow = !options_.headless && !options_.replayInputs;
    if (options_.level) {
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
            autopilot_->keepPlaying = playAtWindow;
            levelRun_->onLevelLoaded = [this] { autopilot_->Attach(); };
        }
        // A level run always ends: without a bound of its own it gives up after ten minutes.
        if (!playAtWindow && !options_.frames && !options_.seconds) options_.seconds = 600.0;
    }
    if (!options_.level && options_.autopilot && !options_.replayInputs) {
        career_ = std::make_unique<content::CareerPilot>(options_.levels.value_or(0));
        career_->useRouteMap = options_.routeMap;
        career_->onSummary = [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        };
        // A career always ends: without a bound of its own it gives up after ten minutes a level.
        if (!options_.frames && !options_.seconds) options_.seconds = 600.0 * std::max(1, options_.levels.value_or(3));
    }
    SceneManager::LoadSceneImmediate(first);
    // The controllers that live through every scene are there even when the run starts elsewhere.
    content::EnsurePersistentControllers();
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
    if (career_) {
        career_->AfterFrame();
        if (career_->finished()) return false;
    }
    return true;
}

int GameSession::Finish() {
    if (career_) {
        if (career_->failed()) {
            std::fprintf(stderr, "kestrova: %s\n", career_->error().c_str());
            return 1;
        }
        if (!career_->finished()) {
            std::fprintf(stderr, "kestrova: the career ran out of time after %d levels (%s)\n", career_->levelsPlayed(),
                         career_->Where().c_str());
            return 1;
        }
        return 0;
    }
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
