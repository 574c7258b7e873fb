// What a garage frame costs: the splash hands over to the garage, the show car turns on the
// turntable under the orbit camera with the menu and the banner over it, and each iteration
// runs one game frame (1/60 s) and draws it at 1280x720, at each quality's resolution scale.
// Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise; with Mesa's software
// renderer, LP_NUM_THREADS sets its thread count.

#include <benchmark/benchmark.h>

#include "BenchGl.h"
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "content/Content.h"
#include "core/GameController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "garage/GarageController.h"
#include "render/Renderer.h"
#include "render/Window.h"
#include "BenchGame.h"
#include "ui/RouteMap.h"

using namespace engine;

namespace {

using bench_gl::kHeight;
using bench_gl::kWidth;

using bench_gl::Context;
using bench_gl::Gl;
using bench_game::BootGame;
using bench_game::kFrame;
using bench_game::OpenGarage;

void BM_GarageFrame(benchmark::State& state) {
    Gl* context = bench_gl::Begin(state);
    if (!context) return;
    Gl& gl = *context;
    BootGame();
    OpenGarage();
    GameController::Instance->SetQuality(static_cast<int>(state.range(0)));
    // Parts left out, to see what the frame's time goes on: 1 the menu canvases, 2 the 3-D scene.
    const int without = static_cast<int>(state.range(1));
    if (without & 1)
        for (Canvas* c : FindObjectsOfType<Canvas>()) c->gameObject().SetActive(false);
    if (without & 2)
        for (Camera* c : FindObjectsOfType<Camera>()) c->set_enabled(false);
    bench_gl::DrawFrames(state, gl, [] { Engine::Tick(kFrame); });
    const render::FrameStats& s = gl.renderer->stats();
    state.counters["draws"] = s.drawCalls;
    state.counters["meshes"] = s.meshInstances;
    state.counters["ui"] = s.uiElements;
    // 1 when the showroom was copied back under the turning car instead of drawn again.
    state.counters["still"] = s.stillReused;
    Engine::Reset();
    Prefs::Close();
    RenderSettings::resolutionScale = 1.0f;
}
BENCHMARK(BM_GarageFrame)
    ->ArgNames({"quality", "without"})
    ->Args({3, 0})
    ->Args({2, 0})
    ->Args({1, 0})
    ->Args({3, 1})
    ->Args({3, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The route map: the island, the road and the markers around the current level, with the
// screen's buttons over them. `all` 1 switches on every marker and piece of road along the whole
// route, as the map would draw them without keeping only those near the view.
void BM_RouteMapFrame(benchmark::State& state) {
    Gl* context = bench_gl::Begin(state);
    if (!context) return;
    Gl& gl = *context;
    BootGame();
    SceneManager::LoadSceneImmediate("RouteScene");
    // Past the camera's move to the current level and the opening hint.
    for (int i = 0; i < 200; ++i) Engine::Tick(kFrame);
    if (state.range(0) == 1) {
        if (auto* map = FindObjectOfType<SelectLevel>())
            for (const auto& piece : map->cullables)
                if (piece) piece->SetActive(true);
        if (auto* markers = FindObjectOfType<MarkerController>())
            for (const auto& m : markers->markers())
                if (m) m->gameObject().SetActive(true);
    }
    bench_gl::DrawFrames(state, gl, [] { Engine::Tick(kFrame); });
    const render::FrameStats& s = gl.renderer->stats();
    state.counters["draws"] = s.drawCalls;
    state.counters["ui"] = s.uiElements;
    Engine::Reset();
    Prefs::Close();
}
BENCHMARK(BM_RouteMapFrame)->ArgNames({"all"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
