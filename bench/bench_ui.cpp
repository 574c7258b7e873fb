// What the UI pass costs on its own, and the whole frame around it, over the real game's
// canvases at 1280x720: level 1 with its HUD, level 1 with a popup open (pause, complete, fail,
// the revive offer, settings, level selection, the daily reward), and the garage menu. Each iteration runs one game frame (1/60 s),
// so counting labels count and clocks tick as they would; only the drawing is timed, with a
// glFinish after it so a software renderer's queued work is counted where it is done.
// range(0) is the screen (0 the HUD, a popup kind's number, 100 the garage), range(1) 0 for the
// UI pass alone (a UI renderer of its own over the last frame), 1 for the whole frame at MEDIUM.
// Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise; with Mesa's software
// renderer, LP_NUM_THREADS sets its thread count.

#include <benchmark/benchmark.h>

#include "BenchGl.h"
#include <epoxy/gl.h>

#include <time.h>

// Under callgrind (--instr-atstart=no) only the drawing is counted, on every thread: the
// instruction count of a frame's drawing, which a busy machine does not move.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <chrono>
#include <cstdlib>
#include <string>
#include <algorithm>
#include <memory>

#include "content/Content.h"
#include "core/Enums.h"
#include "core/GameController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "render/Renderer.h"
#include "render/Screenshot.h"
#include "render/UiRenderer.h"
#include "ui/PanelController.h"
#include "BenchGame.h"

using namespace engine;

namespace {

using bench_gl::kHeight;
using bench_gl::kWidth;

using bench_gl::Context;
using bench_gl::Gl;
using bench_game::BootGame;
using bench_game::kFrame;
using bench_game::OpenGarage;

// 0 the HUD alone; then the popup kinds opened over the running level; 100 the garage.
constexpr int kGarage = 100;

void OpenScreen(int screen) {
    BootGame();
    if (screen == kGarage) {
        OpenGarage();
        return;
    }
    GameController::Instance->_player->dailyReward = true;
    GameController::Instance->_player->currentLevel = 1;
    SceneManager::LoadSceneImmediate("MainScene");
    // Past the countdown, the car on its way.
    for (int i = 0; i < 300; ++i) Engine::Tick(kFrame);
    if (screen != 0 && PanelController::Instance) {
        PanelController::Instance->LoadPopup(static_cast<popup>(screen), true, false, false);
        // Past the popup's entrance; its counting labels go on counting while measured.
        for (int i = 0; i < 60; ++i) Engine::Tick(kFrame);
    }
}

void BM_UiFrame(benchmark::State& state) {
    Gl* context = bench_gl::Begin(state);
    if (!context) return;
    Gl& gl = *context;
    const int screen = static_cast<int>(state.range(0));
    const bool whole = state.range(1) != 0;
    OpenScreen(screen);
    GameController::Instance->SetQuality(2);

    // KESTROVA_BENCH_FRESH=1 draws the 3-D view anew every frame, the backdrop blended: the cost
    // without the kept picture, to compare.
    const bool fresh = std::getenv("KESTROVA_BENCH_FRESH") != nullptr;
    gl.renderer->SetKeepFrames(!fresh);
    gl.renderer->SetFoldBackdrop(!fresh);
    auto ui = std::make_unique<render::UiRenderer>();
    render::FrameStats stats;
    auto draw = [&] {
        if (whole) {
            gl.renderer->Render(kWidth, kHeight);
        } else {
            stats = {};
            ui->Render(kWidth, kHeight, stats);
        }
    };
    gl.renderer->Render(kWidth, kHeight);
    // KESTROVA_BENCH_SHOTS=DIR keeps the last frame of each screen as it opened, to compare the pictures
    // before and after a change to the drawing.
    if (const char* dir = std::getenv("KESTROVA_BENCH_SHOTS"); dir && *dir && whole) {
        std::string error;
        render::WritePng(render::Renderer::ReadScreen(kWidth, kHeight),
                         std::string(dir) + "/ui_screen" + std::to_string(screen) + ".png", error);
    }
    draw();
    glFinish();
    // The processor time of every thread (the software renderer's too) while drawing: on a busy
    // machine it moves much less than the time on the clock.
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    double cpuSeconds = 0;
    for (auto _ : state) {
        Engine::Tick(kFrame);
        auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpu();
        CALLGRIND_START_INSTRUMENTATION;
        draw();
        glFinish();
        CALLGRIND_STOP_INSTRUMENTATION;
        cpuSeconds += cpu() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        gl.window->Swap();
    }
    state.counters["cpu_ms"] = cpuSeconds * 1e3 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    const render::FrameStats& s = whole ? gl.renderer->stats() : stats;
    state.counters["draws"] = s.drawCalls;
    if (whole) {
        state.counters["scene"] = s.sceneDraws;
        state.counters["mixed"] = s.backdropsMixed;
    }
    state.counters["ui"] = s.uiElements;
    state.counters["lines"] = s.textLines;
    if (!whole) {
        // Pixels shaded by the pass, in millions: what a software renderer's time follows.
        const auto& pass = ui->lastPass();
        state.counters["Mpx"] = (pass.coveredArea + pass.blendedArea) / 1e6;
    }
    ui.reset();
    Engine::Reset();
    Prefs::Close();
    RenderSettings::resolutionScale = 1.0f;
}
BENCHMARK(BM_UiFrame)
    ->ArgNames({"screen", "whole"})
    ->Args({0, 0})
    ->Args({static_cast<int>(popup::Pause), 0})
    ->Args({static_cast<int>(popup::Completed), 0})
    ->Args({static_cast<int>(popup::Failed), 0})
    ->Args({static_cast<int>(popup::ReviveAds), 0})
    ->Args({static_cast<int>(popup::Setting), 0})
    ->Args({static_cast<int>(popup::SelectLevel), 0})
    ->Args({static_cast<int>(popup::DailyReward), 0})
    ->Args({kGarage, 0})
    ->Args({0, 1})
    ->Args({static_cast<int>(popup::Pause), 1})
    ->Args({static_cast<int>(popup::Completed), 1})
    ->Args({static_cast<int>(popup::Failed), 1})
    ->Args({static_cast<int>(popup::ReviveAds), 1})
    ->Args({static_cast<int>(popup::Setting), 1})
    ->Args({static_cast<int>(popup::SelectLevel), 1})
    ->Args({static_cast<int>(popup::DailyReward), 1})
    ->Args({kGarage, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
