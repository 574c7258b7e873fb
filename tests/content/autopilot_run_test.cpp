// The shipped levels played from start to finish by the autopilot, headless, through the same
// input path a player's keys take: the level scene, the maps, the car, the driving input, the
// cameras and the track objects all have to work together for the car to get there.

#include <gtest/gtest.h>

#include <cstdio>

#include "ContentWorld.h"
#include "engine/Object.h"
#include "level/FailPlane.h"
#include "level/FinishPoint.h"

using namespace engine;
using content_test::ContentWorld;

namespace {

// Well beyond any shipped level at the autopilot's pace, so a slow but sound run still passes.
constexpr float kTimeLimit = 90.0f;

class ShippedLevel : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(ShippedLevel, AutopilotReachesTheFinishWithoutACrash) {
    ContentWorld w;
    LevelController& level = w.Play(GetParam());
    w.Autopilot();
    FailPlane* plane = FindObjectOfType<FailPlane>(true);
    ASSERT_NE(plane, nullptr);

    float elapsed = 0.0f;
    const bool finished = w.StepUntil(
        [&] {
            elapsed += testing_support::TestWorld::kFrame;
            return level.state() == LevelState::Finished || level.state() == LevelState::Failed;
        },
        kTimeLimit);
    VehicleController* car = w.Car();
    ASSERT_NE(car, nullptr);
    const Vector3 at = car->transform().position();
    std::printf("level %d: %.1f s, %.0f of %.0f m, at (%.1f, %.1f, %.1f), coins %d of %d\n", GetParam(), elapsed,
                w.pilot.progress(), w.pilot.path().length(), at.x, at.y, at.z, level.collectedCoin, level.totalCoin);
    ASSERT_TRUE(finished) << "the car did not reach the finish in " << kTimeLimit << " s";
    EXPECT_EQ(level.state(), LevelState::Finished);
    EXPECT_EQ(plane->catchCount(), 0);
    EXPECT_EQ(level.reviveOffers(), 0);
    EXPECT_TRUE(level.lastCheckpoint) << "the line runs through every checkpoint";
    EXPECT_GT(level.collectedCoin, 0);

    // The booking happened and the complete popup follows two seconds later.
    w.world.Step(2.1f);
    EXPECT_EQ(w.popups, std::vector<popup>{popup::Completed});
    PlayerModel& player = *GameController::Instance->_player;
    EXPECT_TRUE(player.GetLevel(GetParam() + 1)->unlock);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& param) { return "Level" + std::to_string(param.param); });
