#pragma once
// The game's window with its OpenGL 3.3 core context. Without a display (no X server, no
// Wayland) it falls back to SDL's offscreen driver, so screenshots and benchmarks still work
// on a build machine; SDL_VIDEODRIVER chooses the driver outright.

#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>

namespace render {

struct WindowSettings {
    std::string title = "Kestrova";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = true;
};

class Window {
public:
    // Null with a reason when no window with a GL 3.3 context can be opened.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    class Key {
        friend class Window;
        Key() = default;
    };
    explicit Window(Key) {}
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    // Pixels GL draws into, and the window's size in SDL's coordinates.
    void DrawableSize(int& width, int& height) const;
    void WindowSize(int& width, int& height) const;
    void Swap();
    // Waits until the driver has drawn everything asked of it.
    void Finish();
    void SetFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    // False when the driver gave no vertical sync (the loop then paces itself).
    bool vsync() const { return vsync_; }
    const std::string& driver() const { return driver_; }
    std::string glDescription() const;
    // The graphics card's memory in megabytes as far as the driver tells, for choosing the
    // default quality. A software renderer has none of its own; it reports the share of a
    // low-end phone, so that the game starts at the lowest quality: on two shading threads
    // even the middle one cannot hold 60 frames a second, spent mostly on filtering the
    // smaller picture up to the window.
    std::optional<int> GraphicsMemoryMegabytes() const;

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = false;
    bool videoStarted_ = false;
    std::string driver_;
};

}  // namespace render
