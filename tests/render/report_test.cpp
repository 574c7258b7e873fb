// The benchmark's figures and the screenshot files.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/Clock.h"
#include "render/FrameTimes.h"
#include "render/Screenshot.h"
#include "support/TestWorld.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

TEST(FrameTimesTest, RateMeanAndPercentile) {
    render::FrameTimes t;
    // 99 quick frames and one hitch.
    for (int i = 0; i < 99; ++i) t.Add(0.010);
    t.Add(0.100);
    // 99 x 0.010 + 0.100 = 1.09 s, which gives 100 / 1.09 = 91.74 frames per second and a mean of
    // 1090 / 100 = 10.9 ms.
    EXPECT_NEAR(t.totalSeconds(), 1.09, 1e-9);
    EXPECT_NEAR(t.framesPerSecond(), 100 / 1.09, 1e-6);
    EXPECT_NEAR(t.meanMilliseconds(), 10.9, 1e-9);
    // The 99th of the 100 sorted times is still a quick one; only the full 100 percent reaches the
    // hitch.
    EXPECT_NEAR(t.PercentileMilliseconds(0.99), 10.0, 1e-9) << "99 of 100 frames took 10 ms or less";
    EXPECT_NEAR(t.PercentileMilliseconds(1.0), 100.0, 1e-9);
    EXPECT_NEAR(t.PercentileMilliseconds(0.5), 10.0, 1e-9);
    EXPECT_EQ(t.Summary(1280, 720),
              "benchmark: 100 frames in 1.09 s at 1280x720: 91.7 fps, mean 10.90 ms, 99th percentile 10.00 ms");
}

TEST(FrameTimesTest, AnEmptyRunReportsZeros) {
    render::FrameTimes t;
    // With no frames both the total and the count are 0, so the figures must not come from a plain
    // division.
    EXPECT_EQ(t.framesPerSecond(), 0.0);
    EXPECT_EQ(t.meanMilliseconds(), 0.0);
    EXPECT_EQ(t.PercentileMilliseconds(0.99), 0.0);
}

TEST(ScreenshotTest, WritesAPngThatReadsBack) {
    testing_support::TempDir dir;
    render::Pixels p;
    p.width = 3;
    p.height = 2;
    // Six pixels of four bytes, all different, so a flipped row or swapped channel cannot go
    // unnoticed.
    p.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
    std::string error;
    // The shots folder does not exist yet; WritePng has to create it.
    auto path = dir.path() / "shots" / "frame.png";
    ASSERT_TRUE(render::WritePng(p, path, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "shots" / "frame.png.partial"));

    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds, which makes the 3 x 2 x 4 = 24 bytes copied
    // below valid.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    std::vector<uint8_t> back(data, data + 24);
    stbi_image_free(data);
    EXPECT_EQ(back, p.rgba) << "top row first, as read from the screen";
}

TEST(ScreenshotTest, ReportsWhatCannotBeWritten) {
    testing_support::TempDir dir;
    std::string error;
    render::Pixels none;
    EXPECT_FALSE(render::WritePng(none, dir.path() / "a.png", error));
    EXPECT_FALSE(error.empty());

    render::Pixels one{1, 1, {1, 2, 3, 255}};
    std::ofstream(dir.path() / "file") << "x";
    // Cleared so that the message from the first failure cannot satisfy the second check.
    error.clear();
    EXPECT_FALSE(render::WritePng(one, dir.path() / "file" / "b.png", error)) << "a file stands where the folder should be";
    EXPECT_FALSE(error.empty());
}

TEST(ScreenshotTest, NamesCarryTheTimeAndNeverOverwrite) {
    testing_support::TempDir dir;
    // 03:04:05 UTC with an offset of one hour gives 04:04:05, the local time expected in the name.
    engine::Clock::SetFixed(*engine::Clock::ParseIso8601("2027-01-02T03:04:05Z"));
    engine::Clock::SetLocalOffset(std::chrono::hours(1));
    auto first = render::NextScreenshotPath(dir.path());
    EXPECT_EQ(first.filename(), "screenshot-20270102-040405.png");
    // NextScreenshotPath only proposes a name. The file must exist before the second call has
    // anything to avoid.
    std::ofstream(first) << "taken";
    auto second = render::NextScreenshotPath(dir.path());
    EXPECT_EQ(second.filename(), "screenshot-20270102-040405-2.png");
    // The fixed clock is global, so it is released for the tests that follow.
    engine::Clock::UseSystem();
}

}  // namespace
