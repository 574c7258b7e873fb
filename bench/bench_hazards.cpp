// A busy track: the hazard field (a long straight lined with 200 hazards and props) driven by
// the autopilot from the boot to the finish, headless, reported as a multiple of real time.
// The same map in the window: `kestrova --level 1 --map HazardField --autopilot --benchmark`.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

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

double PlayHazardField() {
    Engine::Reset();
    Prefs::OpenInMemory();
    Random::InitState(1);
    content::RegisterContent();
    Resources::SetTextOverride("Level/Level3",
                               WriteLevelData(content::HazardFieldLayout(content::kHazardFieldCount)));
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

void BM_AutopilotHazardField(benchmark::State& state) {
    auto saves = std::filesystem::temp_directory_path() / "kestrova-bench-hazards";
    std::filesystem::create_directories(saves);
    Paths::SetSaveDir(saves);
    double game = 0, wall = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double t = PlayHazardField();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (t <= 0) state.SkipWithError("the autopilot did not finish the hazard field");
        game += t;
    }
    state.counters["game_seconds"] = game / static_cast<double>(state.iterations());
    state.counters["x_realtime"] = wall > 0 ? game / wall : 0;
    Engine::Reset();
    Resources::ClearOverrides();
    Prefs::Close();
    std::filesystem::remove_all(saves);
}
BENCHMARK(BM_AutopilotHazardField)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
