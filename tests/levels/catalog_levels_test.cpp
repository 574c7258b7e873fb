// Every level of the catalog, played headless through the level scene: the autopilot finishes
// it cleanly within the level's good time (so three stars are within a good player's reach),
// and from level 5 on a car that only holds the throttle does not finish (steering matters).
// One test per level, so ctest runs them side by side.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "content/ContentWorld.h"
#include "core/LevelHelper.h"
#include "level/FailPlane.h"

using namespace engine;
using content_test::ContentWorld;

namespace {

// The level starts 1.5 s after the scene; the clock starts at the start line.
constexpr float kStartAllowance = 6.0f;
// From this level on the throttle alone must not be enough.
constexpr int kSteeringMattersFrom = 5;

bool Over(const LevelController& level) {
    return level.state() == LevelState::Finished || level.state() == LevelState::Failed;
}

class CatalogLevel : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(CatalogLevel, AutopilotFinishesWithinTheGoodTimeAndThrottleAloneDoesNot) {
    const int id = GetParam();
    {
        ContentWorld w;
        LevelController& level = w.Play(id);
        const float goodTime = level.levelModel->goodTime;
        ASSERT_GT(goodTime, 0.0f);
        w.Autopilot();
        w.StepUntil([&] { return Over(level) || level.state() == LevelState::Crashed; }, goodTime + kStartAllowance);
        const VehicleController* car = w.Car();
        ASSERT_NE(car, nullptr);
        ASSERT_EQ(level.state(), LevelState::Finished)
            << fmt::format("level {}: {} after {:.1f} s on the clock; the car stands {:.0f} m along the {:.0f} m line", id,
                           LevelStateName(level.state()), level.timeLevel, w.pilot.progress(), w.pilot.path().length());
        EXPECT_LE(level.timeLevel, goodTime);
        EXPECT_EQ(level.reviveOffers(), 0);
        RecordProperty("autopilotTime", fmt::format("{:.2f}", level.timeLevel));
        for (const LogEntry& e : w.log.entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
    }
    if (id < kSteeringMattersFrom) return;
    ContentWorld w;
    LevelController& level = w.Play(id);
    const float goodTime = level.levelModel->goodTime;
    // Full throttle, wheel straight, every frame, through the same axes a player's keys set.
    Engine::inputHook = [] {
        InputState& state = InputWriter::State();
        state.vertical = 1.0f;
        state.horizontal = 0.0f;
    };
    // A crash is the end of this driver's run: after a revive it would crash the same way.
    w.StepUntil([&] { return Over(level) || level.state() == LevelState::Crashed; }, goodTime + kStartAllowance);
    EXPECT_NE(level.state(), LevelState::Finished) << "level " << id << " is finished with the throttle alone in "
                                                   << level.timeLevel << " s";
}

INSTANTIATE_TEST_SUITE_P(Catalog, CatalogLevel, ::testing::Range(1, 104),
                         [](const ::testing::TestParamInfo<int>& param) { return "Level" + std::to_string(param.param); });

TEST(Catalog, HasAMapForEveryLevel) {
    ContentWorld w;
    const auto levels = LevelHelper::GetListLevel();
    ASSERT_EQ(levels.size(), 103u);
    for (const LevelModel& l : levels) {
        EXPECT_TRUE(Resources::LoadText("Level/Level" + std::to_string(l.levelId + 2))) << l.levelId;
        EXPECT_LT(l.bestTime, l.goodTime) << l.levelId;
        EXPECT_FALSE(l.environment.value_or("").empty()) << l.levelId;
    }
}
