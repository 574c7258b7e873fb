// Whole attempts driven through the car's own inputs: a coin, a checkpoint, a fall, the revive
// at the checkpoint and the finish with its booking; and a crash before any checkpoint.

#include <gtest/gtest.h>

#include "LevelWorld.h"

using namespace engine;
using level_test::LevelWorld;

namespace {

// The index is the piece's place under the level root, which follows map order. The numbers used
// below therefore belong to run.xml: 2 is the coin, 4 the checkpoint and 7 the finish.
Transform& Piece(LevelWorld& w, int index) { return *w.scene.loader->levelRoot->GetChild(index); }

VehicleCamera& Rig(LevelWorld& w) { return *w.scene.camera->GetComponent<VehicleCamera>(); }

}  // namespace

TEST(LevelRun, CoinCheckpointFallReviveAndFinish) {
    LevelWorld w;
    w.UseMap(1, "run.xml");
    // The starting gold and the coin boost are set here because the sum booked at the finish
    // depends on both.
    PlayerModel& player = w.Boot([](PlayerModel& p) {
        p.currentGold = 500;
        p.x2coin = 1;
    });
    LevelController& level = w.Play();
    EXPECT_EQ(level.totalCoin, 1);
    w.world.Step(1.6f);
    ASSERT_EQ(level.state(), LevelState::Ready);
    VehicleController* car = w.Vehicle();
    ASSERT_NE(car, nullptr);

    // Up the straight: through the coin and the checkpoint.
    car->throttleInput = 1.0f;
    // StepUntil gives up after the given seconds and returns false, so a car that never gets there
    // fails the test instead of hanging it.
    ASSERT_TRUE(w.StepUntil([&] { return static_cast<bool>(level.lastCheckpoint); }, 8.0f));
    EXPECT_EQ(level.lastCheckpoint.get(), &Piece(w, 4));
    EXPECT_EQ(level.collectedCoin, 1);
    // A collected coin is switched off but stays under the root, so the indices of the later
    // pieces do not shift.
    EXPECT_FALSE(Piece(w, 2).gameObject().activeSelf());
    EXPECT_EQ(w.requests.Count("ItemCoin"), 1u);
    EXPECT_EQ(w.requests.coinAnimations, 1);
    EXPECT_EQ(w.requests.Count("Checkpoint"), 1u);
    EXPECT_EQ(Piece(w, 4).position(), Vector3(0, 0, 35));

    // Off the side of the road and down onto the fail plane.
    car->steerInput = 1.0f;
    // Full steering with part throttle turns the car off the straight while it keeps enough drive
    // to leave the road.
    car->throttleInput = 0.6f;
    ASSERT_TRUE(w.StepUntil([&] { return level.state() == LevelState::Crashed; }, 8.0f));
    EXPECT_EQ(w.scene.failPlane->catchCount(), 1);
    EXPECT_FALSE(Rig(w).enabled());
    EXPECT_TRUE(w.scene.failPlane->failParticleSystem->isPlaying());
    EXPECT_FALSE(w.scene.hud->activeSelf());
    ASSERT_TRUE(w.StepUntil([&] { return !w.requests.popups.empty(); }, 1.1f));
    // The revive is offered because a checkpoint was reached. EarlyCrash below covers the same
    // fall without one, which goes straight to Failed.
    EXPECT_EQ(w.requests.popups, std::vector<popup>{popup::ReviveAds});
    w.world.Step(0.2f);
    // Shrunk away and hidden by now.
    EXPECT_FALSE(level.car->activeSelf());
    EXPECT_LT(level.car->transform().localScale().x, 0.01f);

    // The revive popup's ad was watched: back to the checkpoint.
    car->steerInput = 0.0f;
    car->throttleInput = 0.0f;
    level.LoadCheckPoint();
    EXPECT_TRUE(Rig(w).enabled());
    // The position is checked before the world steps again, so physics has had no time to move the
    // car.
    EXPECT_NEAR(Vector3::Distance(level.car->transform().position(), Vector3(0, 0, 35)), 0.0f, 1e-3f);
    w.world.Step(0.35f);
    ASSERT_EQ(level.state(), LevelState::Driving);
    EXPECT_TRUE(level.car->activeSelf());
    // The crash shrank the car to almost nothing, so the revive has to restore its full scale as
    // well as show it.
    EXPECT_EQ(level.car->transform().localScale(), Vector3::one());
    EXPECT_EQ(level.collectedCoin, 1) << "coins picked before the crash stay counted";

    // On to the finish: the line takes the car over, and two seconds later the result is booked.
    car->throttleInput = 1.0f;
    FinishPoint* finish = Piece(w, 7).gameObject().GetComponent<FinishPoint>();
    ASSERT_TRUE(w.StepUntil([&] { return finish->isReached(); }, 8.0f));
    EXPECT_EQ(w.requests.Count("Finish"), 1u);
    // Crossing the line does not end the attempt by itself. The state stays Driving until the
    // result is booked.
    EXPECT_EQ(level.state(), LevelState::Driving);
    ASSERT_TRUE(w.StepUntil([&] { return level.state() == LevelState::Finished; }, 2.1f));
    // The result is read from the stored record, not from the player in memory, so this proves
    // that it was saved. The next checks compare the two.
    const PlayerModel stored = level_test::DecodeRecord(level_test::StoredRecordText());
    // Level 1 in no time: three stars, 600 gold, and the coin's 10 doubled by the boost.
    EXPECT_EQ(stored.currentGold, 500 + 600 + 20);
    EXPECT_EQ(player.currentGold, stored.currentGold);
    // The list counts from zero: entry 0 is level 1, and entry 1 is level 2, which this finish
    // unlocks.
    EXPECT_EQ(stored.levelData[0].currentStar, 3);
    EXPECT_EQ(stored.levelData[0].collectedCoin, 1);
    EXPECT_TRUE(stored.levelData[1].unlock);
    EXPECT_EQ(stored.unlockedLevel, 2);
    EXPECT_EQ(stored.currentLevel, 2);
    // The one popup so far is the revive offer from the crash.
    EXPECT_TRUE(w.requests.popups.size() == 1) << "the complete popup waits two more seconds";
    ASSERT_TRUE(w.StepUntil([&] { return w.requests.popups.size() == 2; }, 2.1f));
    EXPECT_EQ(w.requests.popups.back(), popup::Completed);
    // The automatic stop kept the car on the road after the line.
    const Vector3 stop = level.car->transform().position();
    // A car that had rolled off the road would be well below this height.
    EXPECT_GT(stop.y, -0.5f);
    EXPECT_GT(stop.z, 85.0f);
    EXPECT_LT(stop.z, 130.0f);
    // The crash leaves no LevelFail here, since the attempt was revived and then finished.
    EXPECT_EQ(w.analytics->names(), (std::vector<std::string>{"LevelStart", "LevelSuccess"}));
}

// The name becomes the suffix of the test's name, so it may hold only letters, digits and
// underscores.
struct EarlyCrashCase {
    const char* name;
    const char* map;
    float steer;
};

class EarlyCrash : public testing::TestWithParam<EarlyCrashCase> {};

TEST_P(EarlyCrash, FailsAtOnceWithoutAReviveOffer) {
    LevelWorld w;
    w.UseMap(1, GetParam().map);
    w.Boot();
    LevelController& level = w.Play();
    w.world.Step(1.6f);
    VehicleController* car = w.Vehicle();
    ASSERT_NE(car, nullptr);
    car->throttleInput = 1.0f;
    // With zero steering the car runs straight into the obstacle. With full steering it leaves the
    // flat road at the side.
    car->steerInput = GetParam().steer;

    ASSERT_TRUE(w.StepUntil([&] { return level.state() == LevelState::Failed; }, 8.0f));
    EXPECT_FALSE(level.lastCheckpoint);
    // Both cases expect the same fail type, so hitting an obstacle is also reported as
    // OUT_OF_ROAD.
    EXPECT_EQ(level.lastFailType(), FAIL_TYPE::OUT_OF_ROAD);
    EXPECT_EQ(level.reviveOffers(), 0);
    EXPECT_EQ(w.requests.inters, std::vector<std::string>{"Level_fail"});
    // The state turns to Failed first and the popup follows within 1.6 seconds, so it needs a wait
    // of its own.
    ASSERT_TRUE(w.StepUntil([&] { return !w.requests.popups.empty(); }, 1.6f));
    EXPECT_EQ(w.requests.popups, std::vector<popup>{popup::Failed});
    EXPECT_EQ(w.analytics->names(), (std::vector<std::string>{"LevelStart", "LevelFail"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, EarlyCrash,
                         testing::Values(EarlyCrashCase{"IntoAnObstacle", "obstacle.xml", 0.0f},
                                         EarlyCrashCase{"OffTheRoad", "flat.xml", 1.0f}),
                         [](const testing::TestParamInfo<EarlyCrashCase>& p) { return p.param.name; });

TEST(LevelRun, AnObstacleLeavesItsCrashEffectWhereTheCarHitIt) {
    LevelWorld w;
    w.UseMap(1, "obstacle.xml");
    w.Boot();
    LevelController& level = w.Play();
    w.world.Step(1.6f);
    w.Vehicle()->throttleInput = 1.0f;
    ASSERT_TRUE(w.StepUntil([&] { return level.state() == LevelState::Failed; }, 8.0f));

    std::vector<ParticleSystem*> effects;
    // The search covers particle systems in the whole scene, so the name picks out the crash
    // effect from others such as the fail plane's.
    for (ParticleSystem* p : FindObjectsOfType<ParticleSystem>())
        if (p->gameObject().name() == "Crash") effects.push_back(p);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_TRUE(effects[0]->isPlaying());
    // The effect stands upright in the world and does not take on the car's heading.
    EXPECT_EQ(effects[0]->transform().rotation(), Quaternion::identity());
    // One unit of slack allows for the gap between the point of impact and the car's own origin.
    EXPECT_NEAR(Vector3::Distance(effects[0]->transform().position(), level.car->transform().position()), 0.0f, 1.0f);
}
