#include "render/Window.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <cstdlib>

#include "engine/Log.h"
#include "render/PassTimes.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace render {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The GL driver keeps some memory for the life of the process, reachable from its own
// globals. Unloading the driver at shutdown would make the leak checker of a sanitizer build
// see those blocks as leaks of the game, so every loaded library stays mapped until exit.
void KeepLibrariesLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif

bool StartVideo(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) == 0) return true;
    error = SDL_GetError();
    return false;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    // A phone game wants every finger, and the mouse should not pretend to be one twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

    std::string firstError;
    if (!StartVideo(firstError)) {
        const char* chosen = std::getenv("SDL_VIDEODRIVER");
        if (chosen && *chosen) {
            error = fmt::format("the video driver '{}' does not start: {}", chosen, firstError);
            return nullptr;
        }
        // No display: draw offscreen so screenshots and benchmarks still work.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        std::string offscreenError;
        if (!StartVideo(offscreenError)) {
            error = fmt::format("no display ({}) and no offscreen driver ({})", firstError, offscreenError);
            return nullptr;
        }
        engine::Debug::LogWarning(fmt::format("No display ({}); drawing offscreen", firstError));
    }

    auto window = std::make_unique<Window>(Key{});
    window->videoStarted_ = true;
    window->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The 3-D view has a depth buffer of its own offscreen; the window takes only the finished
    // picture and the UI, and without a depth buffer a software renderer copies into it fast.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       settings.width, settings.height, flags);
    if (!window->window_) {
        error = fmt::format("the window cannot be created: {}", SDL_GetError());
        return nullptr;
    }
    window->fullscreen_ = settings.fullscreen;
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (!window->context_) {
        error = fmt::format("no OpenGL 3.3 core context: {}", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->window_, window->context_);
    if (epoxy_gl_version() < 33) {
        error = fmt::format("OpenGL 3.3 is needed, the driver offers {}", window->glDescription());
        return nullptr;
    }
    window->vsync_ = settings.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!settings.vsync) SDL_GL_SetSwapInterval(0);
    return window;
}

Window::~Window() {
#if defined(__SANITIZE_ADDRESS__)
    KeepLibrariesLoaded();
#endif
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void Window::WindowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void Window::Swap() {
    PassTimes& times = PassTimes::Get();
    times.Mark("other");
    SDL_GL_SwapWindow(window_);
    times.Mark("swap");
    times.EndFrame();
}

void Window::Finish() { glFinish(); }

void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

std::string Window::glDescription() const {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return fmt::format("{} ({})", version ? version : "?", renderer ? renderer : "?");
}

std::optional<int> Window::GraphicsMemoryMegabytes() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string name = renderer ? renderer : "";
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "SWR", "Software Rasterizer"})
        if (name.find(software) != std::string::npos) return 256;
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kilobytes = 0;
        glGetIntegerv(0x9047 /* GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX */, &kilobytes);
        if (kilobytes > 0) return kilobytes / 1024;
    }
    return std::nullopt;
}

}  // namespace render
