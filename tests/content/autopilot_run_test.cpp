// The shipped levels played from start to finish by the autopilot, headless, through the same
// input path a player's keys take: the level scene, the maps, the car, the driving input, the
// cameras and the track objects all have to work together for the car to get there.

#include <gtest/gtest.h>

#include "ContentWorld.h"
#include "ads/AdsController.h"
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
    ASSERT_TRUE(finished) << "the car did not reach the finish in " << kTimeLimit << " s: it stands "
                          << w.pilot.progress() << " m along the " << w.pilot.path().length() << " m line at "
                          << at.ToString() << " after " << elapsed << " s";
    EXPECT_EQ(level.state(), LevelState::Finished);
    EXPECT_EQ(plane->catchCount(), 0);
    EXPECT_EQ(level.reviveOffers(), 0);
    EXPECT_TRUE(level.lastCheckpoint) << "the line runs through every checkpoint";
    EXPECT_GT(level.collectedCoin, 0);
    EXPECT_GT(level.timeLevel, 10.0f) << "the clock started as the car left the start line";
    for (const LogEntry& e : w.log.entries()) {
        EXPECT_NE(e.level, LogLevel::Error) << e.message;
        EXPECT_NE(e.message.rfind("Piece not found", 0), 0u) << e.message;
    }

    // The level end asks for an interstitial; the game stands still under it, and the complete
    // popup follows two seconds of game time after the finish.
    ASSERT_TRUE(AdsController::Instance);
    EXPECT_TRUE(w.StepUntil([] { return !AdsController::Instance->isAdOnScreen(); }, 10.0f));
    EXPECT_EQ(AdsController::Instance->interstitialsShown(), 1);
    w.world.Step(2.1f);
    EXPECT_EQ(w.popups, std::vector<popup>{popup::Completed});
    PlayerModel& player = *GameController::Instance->_player;
    EXPECT_TRUE(player.GetLevel(GetParam() + 1)->unlock);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& param) { return "Level" + std::to_string(param.param); });
