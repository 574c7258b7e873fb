#pragma once
// The one offscreen window and renderer a render benchmark draws with, opened on first use.

#include <cstdlib>
#include <memory>
#include <string>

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

}  // namespace bench_gl
