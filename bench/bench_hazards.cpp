// The hazard pieces on their own, without a level around them:
// - a corridor walker's frame of walking (one Move on its floor, in a world of 500 pieces);
// - one game second of the hazard field's 200 pieces waiting for a car that is far away: what
//   the pieces cost while nothing happens to them;
// and in a level: a drawn frame of the hazard field at 1280x720, at each quality, with the
// autopilot driving down it (one game frame of 1/60 s and its drawing per iteration, the same
// frames every run). Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise; with
// Mesa's software renderer, LP_NUM_THREADS sets its thread count. Compare with level 1's map
// (`map` 0) to see what the field costs beyond it.

#include <benchmark/benchmark.h>

#include <string>

#include <epoxy/gl.h>

#include "BenchGl.h"
#include "content/Autopilot.h"
#include "content/Content.h"
#include "core/GameController.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "content/Showcase.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/Templates.h"
#include "level/LevelData.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_CorridorWalkerMove(benchmark::State& state) {
    Engine::Reset();
    for (int i = 0; i < 500; ++i) {
        auto* box = GameObject::Create("Deck");
        box->transform().set_position({0, -0.5f, 20.0f * static_cast<float>(i)});
        box->AddComponent<BoxCollider>(Vector3(10, 1, 20));
    }
    auto* walker = GameObject::Create("player");
    walker->transform().set_position({0, 0.05f, 0});
    auto* cc = walker->AddComponent<CharacterController>();
    Engine::Tick(kFrame);
    // Ahead at walking pace with a little weight on it, as a patrolling walker moves.
    const Vector3 step = Vector3(0, -0.5f, 1.5f) * kFrame;
    for (auto _ : state) benchmark::DoNotOptimize(cc->Move(step));
    // Each Move must take it its whole frame's walk ahead, seams between the decks included.
    if (walker->transform().position().z < 0.9f * step.z * static_cast<float>(state.iterations()))
        state.SkipWithError("the walker did not keep walking");
    Engine::Reset();
}
BENCHMARK(BM_CorridorWalkerMove)->Unit(benchmark::kMicrosecond);

void BM_HazardFieldGameSecond(benchmark::State& state) {
    Engine::Reset();
    content::RegisterContent();
    SceneManager::Register("HazardBench", [](Scene&) {});
    SceneManager::LoadSceneImmediate("HazardBench");
    // The field's pieces where the map stands them, without the roads under them.
    const LevelData field = content::HazardFieldLayout(content::kHazardFieldCount);
    int placed = 0;
    for (const PieceData& p : field.Pieces) {
        if (!p.name) continue;
        const std::string name = *p.name;
        if (name == "StartLine" || name == "FinishLine" || name.rfind("Road", 0) == 0) continue;
        if (const Template* t = Templates::Load("GameItem/" + name)) {
            const Quaternion& q = p.rotation;
            const bool given = q.x != 0.0f || q.y != 0.0f || q.z != 0.0f || q.w != 0.0f;
            Instantiate(*t, p.position, given ? q : Quaternion::identity());
            ++placed;
        }
    }
    auto* car = GameObject::Create("Car");
    car->transform().set_position({0, 1, -5000});
    RenderSettings::focus = &car->transform();
    for (int i = 0; i < 60; ++i) Engine::Tick(kFrame);
    for (auto _ : state)
        for (int i = 0; i < 60; ++i) Engine::Tick(kFrame);
    state.counters["pieces"] = placed;
    RenderSettings::focus.reset();
    Engine::Reset();
}
BENCHMARK(BM_HazardFieldGameSecond)->Unit(benchmark::kMillisecond);

void BM_HazardFieldFrame(benchmark::State& state) {
    bench_gl::Gl* context = bench_gl::Begin(state);
    if (!context) return;
    bench_gl::Gl& gl = *context;
    const bool field = state.range(1) == 1;
    Prefs::OpenInMemory();
    Random::InitState(1);
    content::RegisterContent();
    if (field) Resources::SetTextOverride("Level/Level3", WriteLevelData(content::HazardFieldLayout(content::kHazardFieldCount)));
    content::Autopilot pilot;
    Engine::inputHook = [&] {
        if (pilot.attached()) pilot.WriteInput(InputWriter::State());
    };
    SceneManager::LoadSceneImmediate(content::FirstSceneName());
    for (int i = 0; i < 10 && !(GameController::Instance && GameController::Instance->_player); ++i) Engine::Tick(kFrame);
    if (!GameController::Instance || !GameController::Instance->_player) {
        state.SkipWithError("the game did not boot");
        return;
    }
    GameController::Instance->_player->currentLevel = 1;
    GameController::Instance->SetQuality(static_cast<int>(state.range(0)));
    SceneManager::LoadScene("MainScene");
    Engine::Tick(kFrame);
    pilot.Attach();
    // Past the start, the car under way into the field.
    for (int i = 0; i < 180; ++i) Engine::Tick(kFrame);
    bench_gl::DrawFrames(state, gl, [] { Engine::Tick(kFrame); });
    const render::FrameStats& s = gl.renderer->stats();
    state.counters["draws"] = s.drawCalls;
    state.counters["meshes"] = s.meshInstances;
    state.counters["triangles"] = s.triangles;
    state.counters["culled"] = s.culled;
    state.counters["particles"] = s.particles;
    Engine::inputHook = nullptr;
    Engine::Reset();
    Resources::ClearOverrides();
    Prefs::Close();
    RenderSettings::resolutionScale = 1.0f;
}
// A fixed number of frames, so that every run draws the same stretch of the road.
BENCHMARK(BM_HazardFieldFrame)
    ->ArgNames({"quality", "map"})
    ->Args({2, 1})
    ->Args({1, 1})
    ->Args({3, 1})
    ->Args({2, 0})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
