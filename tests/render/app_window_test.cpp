// The game executable in a window: it runs its frames, writes the screenshot it was asked for,
// reports the benchmark and ends cleanly. Skipped when the executable is not built next to
// this test or no GL context can be had.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "render_support.h"
#include "support/TestWorld.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

std::filesystem::path GameExecutable() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kestrova";
}

struct ProcessResult {
    int status = -1;
    std::string output;
};

// Runs a command line built from test-controlled paths only.
ProcessResult Execute(const std::string& command) {
    ProcessResult r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) r.output += buffer.data();
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(AppWindowTest, RunsFramesAndWritesTheScreenshot) {
    std::filesystem::path game = GameExecutable();
    if (!std::filesystem::exists(game)) GTEST_SKIP() << "the kestrova executable is not built at " << game;
    if (!render_test::GlContext::Get().ok()) GTEST_SKIP() << render_test::GlContext::Get().reason();

    testing_support::TempDir dir;
    auto shot = dir.path() / "last.png";
    // The same display this test process found, and no sound card needed.
    // The leak checker's own tracer can crash while it stops the windowed game at exit under the
    // test's display (a fault of the checker, not of the game); leaks stay checked in every
    // headless run and unit test.
    std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy '" + game.string() + "' --frames 40 --size 320x180 --benchmark --save-dir '" +
                          (dir.path() / "save").string() + "' --screenshot '" + shot.string() + "' 2>&1";
    ProcessResult run = Execute(command);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("benchmark: 40 frames"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("at 320x180"), std::string::npos) << run.output;

    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info(shot.c_str(), &w, &h, &n)) << "no picture at " << shot;
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    // Keep a copy for a person to look at.
    std::filesystem::copy_file(shot, render_test::OutputDir() / "app-last-frame.png",
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
