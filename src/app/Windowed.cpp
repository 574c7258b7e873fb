#include "app/Windowed.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "core/Application.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Time.h"
#include "platform/DeviceInfo.h"
#include "platform/ReviewService.h"
#include "render/FrameTimes.h"
#include "render/MixerAudioDevice.h"
#include "render/Renderer.h"
#include "render/Screenshot.h"
#include "render/SdlInput.h"
#include "render/Window.h"

namespace {

constexpr double kDefaultFrameSeconds = 1.0 / 60.0;
// A frame after a stall (a dragged window, a breakpoint) counts as this long at most, so the
// game does not leap.
constexpr float kLongestFrame = 0.25f;

bool SaveScreenshot(const render::Pixels& pixels, const std::filesystem::path& path) {
    std::string error;
    if (!render::WritePng(pixels, path, error)) {
        engine::Debug::LogError(fmt::format("Screenshot not saved: {}", error));
        return false;
    }
    engine::Debug::Log(fmt::format("Screenshot saved to {}", path.string()));
    return true;
}

}  // namespace

int RunWindowed(GameSession& session, const AppOptions& options) {
    render::WindowSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.fullscreen = options.fullscreen;
    // A benchmark measures the renderer, not the display's refresh.
    settings.vsync = !options.benchmark;
    std::string error;
    std::unique_ptr<render::Window> window = render::Window::Open(settings, error);
    if (!window) {
        std::fprintf(stderr, "kestrova: cannot open a window: %s (--headless runs without one)\n", error.c_str());
        session.Finish();
        return 1;
    }

    std::unique_ptr<render::Renderer> renderer;
    try {
        renderer = std::make_unique<render::Renderer>();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "kestrova: the renderer cannot start on %s: %s\n", window->glDescription().c_str(), ex.what());
        session.Finish();
        return 1;
    }
    engine::Debug::Log(fmt::format("Window: {} driver, {}", window->driver(), window->glDescription()));
    // The default quality follows the graphics memory; the environment's figure, when given, wins.
    if (!std::getenv("KESTROVA_GRAPHICS_MEMORY_MB"))
        if (auto megabytes = window->GraphicsMemoryMegabytes())
            platform::SystemDeviceInfo::SetGraphicsMemoryOverride(megabytes);
    renderer->SetTransitions(true);
    renderer->scene().SetMotionEffects(true);

    // Sound is a bonus: without a device the game plays on silently.
    std::unique_ptr<engine::AudioDevice> previousDevice;
    if (auto mixer = render::MixerAudioDevice::Open()) previousDevice = engine::AudioDevice::Install(std::move(mixer));

    // The rating prompt's store page opens in the desktop's browser; the address is the game's own.
    platform::UrlOpener::Install([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });

    render::SdlInput input;
    int drawableW = 0, drawableH = 0;
    auto refreshScreen = [&] {
        int ww = 0, wh = 0;
        window->DrawableSize(drawableW, drawableH);
        window->WindowSize(ww, wh);
        drawableW = std::max(drawableW, 1);
        drawableH = std::max(drawableH, 1);
        input.SetScreen(drawableW, drawableH, ww, wh);
        engine::Input::screenWidth = drawableW;
        engine::Input::screenHeight = drawableH;
    };
    refreshScreen();
    session.SetBackendInput([&] { input.Write(engine::InputWriter::State(), engine::Time::unscaledDeltaTime); });
    bool drawFailed = false;
    // A drawn frame goes on screen when the next one has been simulated and taken in, just
    // before it is drawn: a software renderer shades the last frame on its own threads while
    // this thread works out the next, instead of both waiting on the other in turn.
    bool framePending = false;
    auto present = [&] {
        if (!framePending) return;
        framePending = false;
        window->Swap();
        // A software renderer draws behind the loop's back; waiting for it makes each frame's
        // time the time it really took.
        if (options.benchmark) window->Finish();
    };
    engine::Engine::drawHook = [&] {
        try {
            renderer->Render(drawableW, drawableH, present);
            framePending = true;
        } catch (const std::exception& ex) {
            // One broken frame is reported, not repeated sixty times a second.
            if (!drawFailed) engine::Debug::LogError(fmt::format("A frame could not be drawn: {}", ex.what()));
            drawFailed = true;
        }
    };

    render::FrameTimes times;
    bool screenshotRequested = false;
    bool running = true;
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(kDefaultFrameSeconds);
    // Leaving the window (another window takes the focus, or it is minimised) is the game's
    // pause; coming back is its resume, which may show an app-open ad.
    bool away = false;
    auto setAway = [&](bool nowAway) {
        if (nowAway == away) return;
        away = nowAway;
        engine::Engine::ApplicationPause(nowAway);
    };
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) running = false;
            if (e.type == SDL_WINDOWEVENT) {
                const Uint8 w = e.window.event;
                if (w == SDL_WINDOWEVENT_FOCUS_LOST || w == SDL_WINDOWEVENT_MINIMIZED) setAway(true);
                if (w == SDL_WINDOWEVENT_FOCUS_GAINED || w == SDL_WINDOWEVENT_RESTORED) setAway(false);
            }
            if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F12) screenshotRequested = true;
            if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))
                window->SetFullscreen(!window->fullscreen());
            input.HandleEvent(e);
        }
        if (!running) break;
        refreshScreen();

        if (!session.Frame(dt)) break;
        if (screenshotRequested) {
            screenshotRequested = false;
            SaveScreenshot(render::Renderer::ReadScreen(drawableW, drawableH),
                           render::NextScreenshotPath(engine::Paths::SaveDir()));
        }

        Uint64 now = SDL_GetPerformanceCounter();
        double seconds = static_cast<double>(now - last) / static_cast<double>(frequency);
        // The game asks for its frame rate; without one, and without a vertical sync to wait
        // on, it is held at 60. A benchmark runs flat out.
        double target = Application::targetFrameRate > 0 ? 1.0 / Application::targetFrameRate
                        : window->vsync()                 ? 0.0
                                                          : kDefaultFrameSeconds;
        if (!options.benchmark && seconds < target) {
            SDL_Delay(static_cast<Uint32>((target - seconds) * 1000.0));
            now = SDL_GetPerformanceCounter();
            seconds = static_cast<double>(now - last) / static_cast<double>(frequency);
        }
        last = now;
        times.Add(seconds);
        dt = std::min(static_cast<float>(seconds), kLongestFrame);
    }

    bool screenshotSaved = true;
    if (options.screenshot) {
        // The frame the run ended on, drawn once more from the scene as it stands.
        engine::Engine::drawHook();
        screenshotSaved = SaveScreenshot(render::Renderer::ReadScreen(drawableW, drawableH), *options.screenshot);
    }
    // The frame the run ended on is shown, not left behind the window's back.
    present();
    if (options.benchmark) {
        const render::FrameStats& s = renderer->stats();
        std::printf("%s\n", times.Summary(drawableW, drawableH).c_str());
        std::printf("benchmark: last frame: %d draw calls, %d meshes drawn, %d culled, %d particles, %d UI elements, "
                    "3-D view %dx%d\n",
                    s.drawCalls, s.meshInstances, s.culled, s.particles, s.uiElements, renderer->sceneWidth(),
                    renderer->sceneHeight());
    }

    engine::Engine::drawHook = nullptr;
    platform::UrlOpener::Install(nullptr);
    session.SetBackendInput(nullptr);
    int status = session.Finish();
    // The sound and graphics devices close here; the game's objects, torn down later with the
    // session, no longer reach them (a source's voice belongs to the device it started on).
    engine::AudioDevice::Install(std::move(previousDevice));
    renderer.reset();
    window.reset();
    // A screenshot that was asked for and not written fails the run.
    return status == 0 && !screenshotSaved ? 1 : status;
}
