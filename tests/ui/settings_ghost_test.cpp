// The ghost switch of the settings: the choice is stored at once, shown on the button, and a
// level being played shows or hides its ghost on the next frame, with the settings opened over
// the pause as a player does it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MenuWorld.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/ui/Text.h"
#include "level/GhostRun.h"
#include "ui/SettingPopups.h"

using namespace engine;
using menu_test::MenuWorld;

namespace {

// Follows the ghost setting through the label on its button, the stored preference and the ghost
// car of a running level. StoreGhost writes a recorded run to the save directory, and it has to do
// so after Boot and before Play for the level to find a ghost. GhostLabel reads the word on the
// button of the open settings popup.
void StoreGhost(int level, float seconds) {
    GhostTrack t;
    t.levelId = level;
    t.runTime = seconds;
    // One pose per kInterval on a straight line, at 10 units a second from z 6: z is 6 at the
    // start and 16 after one second.
    for (float s = 0; s <= seconds; s += GhostTrack::kInterval)
        t.poses.push_back({Vector3(0, 0.5f, 6.0f + 10.0f * s), Quaternion::identity()});
    const auto file = GhostTrack::FileFor(Paths::SaveDir(), level);
    // An ofstream does not create directories, so the folder has to exist first.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a level reads it.
    std::ofstream(file, std::ios::binary) << t.Encode();
}

std::string GhostLabel() {
    auto* settings = FindObjectOfType<pupSetting>();
    return settings && settings->txtGhost ? settings->txtGhost->text : std::string("<none>");
}

TEST(Settings, TheGhostSwitchIsStoredAndReachesARunningLevelAtOnce) {
    MenuWorld m;
    m.w.Boot();
    StoreGhost(1, 30.0f);
    m.w.Play(1);
    m.w.world.Step(2.0f);
    auto* run = FindObjectOfType<GhostRun>();
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run->ghostCar(), nullptr);
    // This reference is kept across the switches, so the car must be hidden and shown again, not
    // destroyed and rebuilt.
    GameObject& ghost = *run->ghostCar();
    EXPECT_TRUE(ghost.activeSelf());

    ASSERT_TRUE(m.Tap("PauseButton"));
    ASSERT_EQ(m.Current(), popup::Pause);
    ASSERT_TRUE(m.Tap("SettingsButton"));
    ASSERT_EQ(m.Current(), popup::Setting);
    EXPECT_EQ(GhostLabel(), "ON");

    ASSERT_TRUE(m.Tap("GhostButton"));
    EXPECT_EQ(GhostLabel(), "OFF");
    EXPECT_EQ(Prefs::GetString(GhostSettings::kKey), "0");
    EXPECT_FALSE(ghost.activeSelf()) << "hidden while the game is still paused";

    ASSERT_TRUE(m.Tap("GhostButton"));
    EXPECT_EQ(GhostLabel(), "ON");
    EXPECT_EQ(Prefs::GetString(GhostSettings::kKey), "1");
    EXPECT_TRUE(ghost.activeSelf());

    // Off, and the next attempt builds no ghost at all.
    ASSERT_TRUE(m.Tap("GhostButton"));
    m.w.Play(1);
    // Searched for again because Play has started a new attempt; the run component is still there,
    // but without a car.
    ASSERT_NE(FindObjectOfType<GhostRun>(), nullptr);
    EXPECT_EQ(FindObjectOfType<GhostRun>()->ghostCar(), nullptr);
}

TEST(Settings, AGhostSwitchedOffBeforeTheLevelComesBackWhenSwitchedOn) {
    MenuWorld m;
    m.w.Boot();
    StoreGhost(1, 30.0f);
    GhostSettings::SetEnabled(false);
    m.w.Play(1);
    m.w.world.Step(2.0f);
    auto* run = FindObjectOfType<GhostRun>();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->ghostCar(), nullptr);
    ASSERT_TRUE(m.Tap("PauseButton"));
    ASSERT_TRUE(m.Tap("SettingsButton"));
    EXPECT_EQ(GhostLabel(), "OFF");
    ASSERT_TRUE(m.Tap("GhostButton"));
    // The level was started without a car, so switching the ghost on has to build one during the
    // running level.
    ASSERT_NE(run->ghostCar(), nullptr);
    EXPECT_TRUE(run->ghostCar()->activeSelf());
}

TEST(Settings, AStoreThatRefusesTheGhostSwitchLeavesItAsItWasWithOneLine) {
    MenuWorld m;
    m.w.Boot();
    // With the store closed the next write fails, which is the refusal this test needs.
    Prefs::Close();
    EXPECT_FALSE(GhostSettings::SetEnabled(false));
    int lines = 0;
    // A find result of 0 means that the message begins with this text, so a line merely containing
    // it is not counted.
    for (const auto& e : m.w.log.entries())
        if (e.message.find("The ghost setting was not saved") == 0) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(GhostSettings::Enabled());
}

}  // namespace
