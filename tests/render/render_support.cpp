/*
 * Gives the render tests one OpenGL window and renderer for the whole process and a known starting
 * state for each test. The first test to ask opens the context, trying SDL's own driver and then a
 * private X server; the outcome is remembered, so after a failure each test skips with the same
 * reason. SetUp builds a world and resets the global look, Draw renders and reads the frame back,
 * and TearDown undoes the changes to shared state. The context outlives the single tests and is
 * closed once, after the last of them.
 */
#include "render_support.h"

#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/Log.h"
#include "render/Screenshot.h"

extern char** environ;

namespace render_test {

namespace {

// Starts Xvfb on a free display; its pid, or 0.
int StartXvfb(std::string& display, std::string& error) {
    // Displays 91 to 139 are tried in turn. A socket or a lock file marks a number as taken, and
    // another process may still claim it in between, hence the retry with the next number.
    for (int n = 91; n < 140; ++n) {
        if (std::filesystem::exists(fmt::format("/tmp/.X11-unix/X{}", n)) || std::filesystem::exists(fmt::format("/tmp/.X{}-lock", n)))
            continue;
        std::string name = fmt::format(":{}", n);
        const char* argv[] = {"Xvfb", name.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
            error = "Xvfb is not installed";
            return 0;
        }
        auto socket = fmt::format("/tmp/.X11-unix/X{}", n);
        // The socket's appearance is the sign that the server can be reached; it gets 100 x 50 ms,
        // about 5 seconds. The display name is handed out only on success.
        for (int i = 0; i < 100; ++i) {
            if (std::filesystem::exists(socket)) {
                display = name;
                return pid;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) break;  // it gave up (display taken)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    error = "Xvfb did not start";
    return 0;
}

class GlEnvironment : public ::testing::Environment {
public:
    // Instance is used rather than Get, so a run that never needed OpenGL does not open a context
    // just to close it.
    void TearDown() override { GlContext::Instance().Close(); }
};
// Registration happens during static initialization, before the tests run. Googletest owns the
// object and deletes it.
[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

// The look a fresh scene starts with, put back after every test.
struct LookDefaults {
    // The initializers copy the global settings when kLook is constructed, before a test can
    // change them. A setting added here needs a line in Restore too.
    engine::Color ambient = engine::RenderSettings::ambientLight;
    engine::Color top = engine::RenderSettings::skyTop;
    engine::Color horizon = engine::RenderSettings::skyHorizon;
    bool fog = engine::RenderSettings::fog;
    engine::Color fogColor = engine::RenderSettings::fogColor;
    float fogStart = engine::RenderSettings::fogStart;
    float fogEnd = engine::RenderSettings::fogEnd;
    float scale = engine::RenderSettings::resolutionScale;
    int quality = engine::RenderSettings::qualityLevel;
    void Restore() const {
        engine::RenderSettings::qualityLevel = quality;
        // Scenery and focus are not captured: they go to off and empty whatever they were at the
        // start.
        engine::RenderSettings::scenery = false;
        engine::RenderSettings::focus.reset();
        engine::RenderSettings::ambientLight = ambient;
        engine::RenderSettings::skyTop = top;
        engine::RenderSettings::skyHorizon = horizon;
        engine::RenderSettings::fog = fog;
        engine::RenderSettings::fogColor = fogColor;
        engine::RenderSettings::fogStart = fogStart;
        engine::RenderSettings::fogEnd = fogEnd;
        engine::RenderSettings::resolutionScale = scale;
    }
};
const LookDefaults kLook;

}  // namespace

GlContext& GlContext::Instance() {
    static GlContext context;
    return context;
}

GlContext& GlContext::Get() {
    GlContext& context = Instance();
    // The check is on the attempt, not on success, so a machine without OpenGL pays for the search
    // once and not in every test.
    if (!context.tried_) context.Open();
    return context;
}

void GlContext::Open() {
    tried_ = true;
    render::WindowSettings settings;
    settings.width = 1280;
    settings.height = 720;
    settings.resizable = false;
    settings.vsync = false;
    std::string offscreenError, xvfbError;
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // A driver named in the environment is respected for the first attempt; offscreen is only the
    // default.
    if (!chosen || !*chosen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    window_ = render::Window::Open(settings, offscreenError);
    if (!window_) {
        std::string display;
        xvfbPid_ = StartXvfb(display, xvfbError);
        if (xvfbPid_) {
            // Both variables must be set before the second Open, because SDL reads them when it
            // starts its video driver.
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            window_ = render::Window::Open(settings, xvfbError);
        }
    }
    if (!window_) {
        reason_ = fmt::format("no OpenGL 3.3 context: offscreen driver: {}; Xvfb: {}", offscreenError, xvfbError);
        return;
    }
    try {
        // The renderer needs the window's context, so it comes second. If it throws, the window is
        // dropped so that ok() turns false and the tests skip.
        renderer_ = std::make_unique<render::Renderer>();
    } catch (const std::exception& ex) {
        reason_ = fmt::format("the renderer does not start on {}: {}", window_->glDescription(), ex.what());
        window_.reset();
    }
}

void GlContext::Close() {
    // The order matters: the renderer frees its OpenGL objects while the context exists, and the
    // window closes while its X server still runs. The waitpid then reaps the server process.
    renderer_.reset();
    window_.reset();
    if (xvfbPid_) {
        kill(xvfbPid_, SIGTERM);
        waitpid(xvfbPid_, nullptr, 0);
        xvfbPid_ = 0;
    }
}

std::filesystem::path OutputDir() {
    std::filesystem::path dir;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("KESTROVA_RENDER_OUTPUT"); env && *env)
        dir = env;
    else
        dir = std::filesystem::temp_directory_path() / "kestrova-render-tests";
    std::filesystem::create_directories(dir);
    return dir;
}

void RenderTest::SetUp() {
    GlContext& gl = GlContext::Get();
    // The skip returns from SetUp and the test body does not run, but TearDown still does. That is
    // why TearDown checks ok() before it touches the renderer, and world_ is still null there.
    if (!gl.ok()) GTEST_SKIP() << gl.reason();
    world_ = std::make_unique<testing_support::TestWorld>();
    kLook.Restore();
    engine::Input::screenWidth = kWidth;
    engine::Input::screenHeight = kHeight;
}

void RenderTest::TearDown() {
    if (GlContext::Get().ok()) {
        // The renderer is shared by all tests, so switches one test turned off must be back on for
        // the next.
        renderer().SetKeepFrames(true);
        renderer().SetFoldBackdrop(true);
    }
    world_.reset();
    kLook.Restore();
    engine::Input::screenWidth = 1920;
    engine::Input::screenHeight = 1080;
}

render::Pixels RenderTest::Draw(int width, int height) {
    engine::Input::screenWidth = width;
    engine::Input::screenHeight = height;
    renderer().Render(width, height);
    std::string error = render::TakeGlError();
    // This failure does not stop the test, so the frame is still returned and can be saved for a
    // look.
    EXPECT_EQ(error, "") << "the driver reported an error while drawing";
    return render::Renderer::ReadScreen(width, height);
}

void RenderTest::Save(const render::Pixels& pixels, const std::string& name) {
    std::string error;
    auto path = OutputDir() / (name + ".png");
    if (!render::WritePng(pixels, path, error)) ADD_FAILURE() << error;
}

}  // namespace render_test
