// Whole headless levels driven by the autopilot from the boot to the finish, reported as a
// multiple of real time: level 1 as it ships, and the hazard field (a long straight lined with
// 200 hazards and props) played as level 1's map.
// The hazard field in the window: `kestrova --level 1 --map HazardField --autopilot --benchmark`.
//
// Wall time follows the machine's load; instruction counts do not. The frame loop of level 1
// as callgrind counts it (under valgrind this benchmark runs as many iterations as fit its
// minimum time, so its own count varies):
//   valgrind --tool=callgrind --toggle-collect='GameSession::Frame*' build/release/bin/kestrova --headless --level 1 --autopilot --save-dir $(mktemp -d)
// and a whole headless run, start-up included, per game second (divide by the "time" it prints):
//   valgrind --tool=callgrind build/release/bin/kestrova --headless --level 3 --autopilot --save-dir $(mktemp -d)

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "content/Autopilot.h"
#include "content/Content.h"
#include "content/Showcase.h"
#include "core/GameController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "level/LevelController.h"
#include "level/LevelData.h"

using namespace engine;

namespace {

// Plays level 1 once, on its own map or on `map`; returns the game time it took, 0 when it did
// not finish.
double PlayLevelOne(const std::optional<std::string>& map) {
    Engine::Reset();
    Prefs::OpenInMemory();
    Random::InitState(1);
    content::RegisterContent();
    if (map) Resources::SetTextOverride("Level/Level3", *map);
    content::Autopilot pilot;
    Engine::inputHook = [&] {
        if (pilot.attached()) pilot.WriteInput(InputWriter::State());
    };
    SceneManager::LoadSceneImmediate(content::FirstSceneName());
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 10 && !(GameController::Instance && GameController::Instance->_player); ++i) Engine::Tick(dt);
    if (!GameController::Instance || !GameController::Instance->_player) return 0;
    GameController::Instance->_player->currentLevel = 1;
    SceneManager::LoadScene("MainScene");
    Engine::Tick(dt);
    pilot.Attach();
    for (int i = 0; i < 60 * 300; ++i) {
        Engine::Tick(dt);
        auto level = LevelController::Instance;
        if (level && level->state() == LevelState::Finished) return Time::time;
    }
    return 0;
}

void RunLevels(benchmark::State& state, const std::optional<std::string>& map, const char* failure) {
    // One folder per process: two benchmark runs at once must not log into, or remove, each
    // other's saves.
    auto saves = std::filesystem::temp_directory_path() / ("kestrova-bench-autopilot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(saves);
    Paths::SetSaveDir(saves);
    double game = 0, wall = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double t = PlayLevelOne(map);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (t <= 0) state.SkipWithError(failure);
        game += t;
    }
    state.counters["game_seconds"] = game / static_cast<double>(state.iterations());
    state.counters["x_realtime"] = wall > 0 ? game / wall : 0;
    Engine::Reset();
    Resources::ClearOverrides();
    Prefs::Close();
    std::filesystem::remove_all(saves);
}

void BM_AutopilotLevelOne(benchmark::State& state) { RunLevels(state, std::nullopt, "the autopilot did not finish level 1"); }
BENCHMARK(BM_AutopilotLevelOne)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AutopilotHazardField(benchmark::State& state) {
    RunLevels(state, WriteLevelData(content::HazardFieldLayout(content::kHazardFieldCount)),
              "the autopilot did not finish the hazard field");
}
BENCHMARK(BM_AutopilotHazardField)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
