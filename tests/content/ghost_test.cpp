// The ghost of the best run: the file form survives a round trip and refuses what is not its
// own, a finished level stores its run, a later attempt shows a translucent, untouchable car
// driving it in step with the clock, a slower run keeps the better ghost, and the setting
// turns the ghost off.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ContentWorld.h"
#include "engine/Paths.h"
#include "engine/Rendering.h"
#include "level/GhostRun.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"

using namespace engine;
using content_test::ContentWorld;

namespace {

// The car moves along +Z from z = 6 at 10 units a second, with one pose per kInterval, so its
// place at a given time can be worked out by hand. The 1e-3 slack in the loop keeps the last pose
// when the summed float steps land slightly past the end.
GhostTrack StraightRun(int level, float seconds) {
    GhostTrack t;
    t.levelId = level;
    t.carId = 1;
    t.runTime = seconds;
    for (float s = 0; s <= seconds + 1e-3f; s += GhostTrack::kInterval)
        t.poses.push_back({Vector3(0, 0.5f, 6.0f + 10.0f * s), Quaternion::identity()});
    return t;
}

// Puts a track under the name the level looks for, creating the folder if it is not there yet. The
// temporary stream closes at the end of its statement, so a read right after it gets the whole
// file.
void Store(const GhostTrack& t) {
    const auto file = GhostTrack::FileFor(Paths::SaveDir(), t.levelId);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << t.Encode();
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

GhostRun* Ghost() { return FindObjectOfType<GhostRun>(); }

}  // namespace

TEST(GhostTrack, RoundTripsAndRefusesWhatIsNotItsOwn) {
    const GhostTrack t = StraightRun(4, 3.0f);
    const std::string bytes = t.Encode();
    // Compact: a header, 20 bytes a pose and a checksum.
    EXPECT_EQ(bytes.size(), 24u + t.poses.size() * 20u + 4u);
    std::string why;
    auto back = GhostTrack::Decode(bytes, 4, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->poses.size(), t.poses.size());
    EXPECT_FLOAT_EQ(back->runTime, 3.0f);
    // At 1.25 s the car is at z = 6 + 10 * 1.25 = 18.5. A time past the end, such as 99 s, gives
    // the last pose.
    EXPECT_LT(Vector3::Distance(back->At(1.25f).position, {0, 0.5f, 18.5f}), 1e-3f);
    EXPECT_LT(Vector3::Distance(back->At(99.0f).position, t.poses.back().position), 1e-4f);

    std::string flipped = bytes;
    // Byte 40 lies past the 24-byte header, inside the first pose (bytes 24 to 43). The length and
    // the header stay right, so only the checksum can show the damage.
    flipped[40] ^= 0x10;
    std::string longer = bytes + "x";
    // Each reason is searched for as part of the message, so "cut short" and "cut short or too
    // long" can match the same text. An empty input counts as not a ghost file, not as a short
    // one.
    const std::vector<std::pair<std::string, std::string>> bad{
        {bytes.substr(0, bytes.size() - 7), "cut short"},
        {flipped, "checksum"},
        {longer, "cut short or too long"},
        {"KGSX" + bytes.substr(4), "not a ghost file"},
        {"", "not a ghost file"},
    };
    for (const auto& [data, reason] : bad) {
        EXPECT_FALSE(GhostTrack::Decode(data, 4, why));
        EXPECT_NE(why.find(reason), std::string::npos) << why;
    }
    EXPECT_FALSE(GhostTrack::Decode(bytes, 5, why));
    EXPECT_EQ(why, "it is the ghost of level 4");
}

TEST(GhostRun, AFinishedRunIsKeptAndShownTranslucentOnTheNextAttempt) {
    ContentWorld w;
    LevelController& level = w.Play(1);
    w.Autopilot();
    ASSERT_TRUE(w.StepUntil([&] { return level.state() == LevelState::Finished; }, 60.0f));
    const auto file = GhostTrack::FileFor(Paths::SaveDir(), 1);
    std::string why;
    auto kept = GhostTrack::Decode(ReadFile(file), 1, why);
    ASSERT_TRUE(kept) << why;
    EXPECT_FLOAT_EQ(kept->runTime, level.timeLevel);
    // The cast drops the fraction, so this asks for at least one pose per full interval of the
    // run.
    EXPECT_GE(kept->poses.size(), static_cast<size_t>(level.timeLevel / GhostTrack::kInterval));

    // The next attempt: the player stands still at the start while the ghost drives off.
    w.pilot.Detach();
    Engine::inputHook = nullptr;
    LevelController& again = w.Play(1);
    GhostRun* ghost = Ghost();
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(ghost->ghostCar(), nullptr);
    GameObject& car = *ghost->ghostCar();
    EXPECT_TRUE(car.GetComponentsInChildren<Collider>(true).empty());
    EXPECT_EQ(car.GetComponentInChildren<Rigidbody>(true), nullptr);
    const auto renderers = car.GetComponentsInChildren<MeshRenderer>(true);
    ASSERT_FALSE(renderers.empty());
    for (const MeshRenderer* r : renderers) {
        EXPECT_TRUE(r->material.transparent);
        EXPECT_LT(r->material.color.a, 0.5f);
    }
    // It follows the run clock.
    again.timeLevel = 10.0f;
    w.world.Frame();
    // The clock is read again after the frame, as the frame may have moved it on from 10.
    EXPECT_LT(Vector3::Distance(car.transform().position(), kept->At(again.timeLevel).position), 0.5f);
}

TEST(GhostRun, ASlowerRunKeepsTheBetterGhost) {
    ContentWorld w;
    w.Boot();
    Store(StraightRun(1, 5.0f));  // faster than any real run of level 1
    // The whole file is compared, so a change to even one pose or to the run time would show.
    const std::string before = ReadFile(GhostTrack::FileFor(Paths::SaveDir(), 1));
    LevelController& level = w.Play(1);
    w.Autopilot();
    ASSERT_TRUE(w.StepUntil([&] { return level.state() == LevelState::Finished; }, 60.0f));
    EXPECT_EQ(ReadFile(GhostTrack::FileFor(Paths::SaveDir(), 1)), before);
}

TEST(GhostRun, TheSettingTurnsTheGhostOffAndABrokenFileIsIgnoredWithOneLine) {
    {
        ContentWorld w;
        w.Boot();
        Store(StraightRun(1, 30.0f));
        GhostSettings::SetEnabled(false);
        w.Play(1);
        // The GhostRun object is there even with the setting off; only its car is left out.
        ASSERT_NE(Ghost(), nullptr);
        EXPECT_EQ(Ghost()->ghostCar(), nullptr);
        GhostSettings::SetEnabled(true);
        w.Play(1);
        EXPECT_NE(Ghost()->ghostCar(), nullptr);
    }
    // The first world is gone by now, as its block has closed, so the two never exist together.
    ContentWorld w;
    w.Boot();
    const auto file = GhostTrack::FileFor(Paths::SaveDir(), 1);
    std::filesystem::create_directories(file.parent_path());
    Store(StraightRun(2, 30.0f));  // another level's ghost under this level's name
    // The renamed file is well formed, so the level number inside it is the only ground for
    // refusing it.
    std::filesystem::rename(GhostTrack::FileFor(Paths::SaveDir(), 2), file);
    w.log.Clear();
    w.Play(1);
    EXPECT_EQ(Ghost()->ghostCar(), nullptr);
    int lines = 0;
    for (const LogEntry& e : w.log.entries())
        if (e.message.find("Ghost of level 1 ignored: it is the ghost of level 2") == 0) ++lines;
    EXPECT_EQ(lines, 1);
    w.world.Step(2.0f);
    EXPECT_TRUE(w.Car()) << "the level goes on";
}
