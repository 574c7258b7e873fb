#pragma once
// The one offscreen window and renderer a render benchmark draws with, opened on first use.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "render/PassTimes.h"
#include "render/Renderer.h"
#include "render/Window.h"

namespace bench_gl {

constexpr int kWidth = 1280, kHeight = 720;

struct Gl {
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Renderer> renderer;
    std::string error;
};

inline Gl& Context() {
    // The pass clock first, so that it outlives the renderer, which reports to it as it goes.
    render::PassTimes::Get();
    static Gl gl = [] {
        Gl g;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        render::WindowSettings s;
        s.width = kWidth;
        s.height = kHeight;
        s.vsync = false;
        g.window = render::Window::Open(s, g.error);
        if (g.window) g.renderer = std::make_unique<render::Renderer>();
        return g;
    }();
    return gl;
}

// The context with a clean engine and the window's screen size, or null once the benchmark has
// been skipped for want of a GL context.
inline Gl* Begin(benchmark::State& state) {
    Gl& gl = Context();
    if (!gl.renderer) {
        state.SkipWithError(("no GL context: " + gl.error).c_str());
        return nullptr;
    }
    engine::Engine::Reset();
    engine::Input::screenWidth = kWidth;
    engine::Input::screenHeight = kHeight;
    return &gl;
}

// One frame drawn before the clock runs, then a frame per iteration, each waited for:
// `tick`, when given, runs the game a frame first.
inline void DrawFrames(benchmark::State& state, Gl& gl, const std::function<void()>& tick = {}) {
    gl.renderer->Render(kWidth, kHeight);
    glFinish();
    for (auto _ : state) {
        if (tick) tick();
        gl.renderer->Render(kWidth, kHeight);
        gl.window->Swap();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace bench_gl
