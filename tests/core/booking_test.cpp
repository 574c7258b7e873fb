/*
 * Pins down what a finished run is worth and what it changes in the player's record. The star and
 * gold rules are checked as plain calculations on a single level, without a world. The booking
 * tests put a player into a CoreWorld through ControllerWith, pass one of that player's own level
 * entries to SetLevelData, and then read the same record again, in some cases also its stored
 * copy. The controller has to exist before the booking, since SetLevelData finds the player
 * through it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <ostream>

#include "CoreWorld.h"
#include "core/LevelHelper.h"

using namespace core_test;

namespace {

// goodTime is the same for every level made here, so differences in stars come from the best time
// and the run time alone.
LevelModel Level(int id, float bestTime) {
    LevelModel level;
    level.levelId = id;
    level.bestTime = bestTime;
    level.goodTime = 90.0f;
    return level;
}

// A player at the start of the game on a three-level catalog with a best time of 60 everywhere.
PlayerModel NewPlayer() {
    PlayerModel player;
    for (int id = 1; id <= 3; ++id) player.levelData.push_back(Level(id, 60.0f));
    player.levelData[0].unlock = true;
    return player;
}

// Steps to the neighbouring 32-bit float, the smallest change a time can have; near 66 that is
// about 0.0000076. A threshold moved by a single step is therefore noticed.
float Above(float t) { return std::nextafter(t, INFINITY); }
float Below(float t) { return std::nextafter(t, 0.0f); }

struct StarCase {
    float bestTime;
    float time;
    int stars;
};

// Nine significant digits tell any two 32-bit floats apart; with the default six, 66 and its upper
// neighbour would print alike.
std::ostream& operator<<(std::ostream& out, const StarCase& c) {
    return out << "best " << c.bestTime << ", run " << std::setprecision(9) << c.time;
}

class StarTest : public ::testing::TestWithParam<StarCase> {};

}  // namespace

TEST_P(StarTest, CountsStarsByTheTimeIn32BitFloats) {
    EXPECT_EQ(LevelHelper::CalculateStar(Level(1, GetParam().bestTime), GetParam().time), GetParam().stars);
}

// The three-star limit is inclusive and the two-star limit exclusive, so swapping <= and <, or
// calculating in doubles, makes a neighbouring case fail.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, StarTest,
    ::testing::Values(
        // Best time 60: three stars up to 66, two below 78, one from 78 on.
        StarCase{60, 0.5f, 3}, StarCase{60, 66.0f, 3}, StarCase{60, Above(66.0f), 2}, StarCase{60, 70.0f, 2},
        StarCase{60, Below(78.0f), 2}, StarCase{60, 78.0f, 1}, StarCase{60, Above(78.0f), 1},
        StarCase{60, 500.0f, 1},
        // 59 × 1.1 is 64.9000015 in floats, just above 64.9 in doubles: 64.9 s still earns three.
        StarCase{59, 64.9f, 3}, StarCase{59, Above(64.9f), 2},
        // 45 × 1.3 is 58.4999962 in floats, below 58.5: a run of exactly that is on the threshold.
        StarCase{45, Below(58.5f), 1}, StarCase{45, Below(Below(58.5f)), 2},
        // Without a best time every positive time is one star.
        StarCase{0, 0.01f, 1}, StarCase{0, 1000.0f, 1}));

// The base is 100 plus 15 for each level after the first, times 6, 4 or 1 for three, two or one
// star. Level 5 has 100 + 4 × 15 = 160. Level 103 has no best time, so it earns one star and the
// plain base.
TEST(LevelGold, PaysTheLevelsBaseByStars) {
    EXPECT_EQ(LevelHelper::collectGold(Level(1, 60), 60.0f), 600);
    EXPECT_EQ(LevelHelper::collectGold(Level(1, 60), 70.0f), 400);
    EXPECT_EQ(LevelHelper::collectGold(Level(1, 60), 90.0f), 100);
    EXPECT_EQ(LevelHelper::collectGold(Level(5, 60), 60.0f), 6 * 160);
    EXPECT_EQ(LevelHelper::collectGold(Level(5, 60), 70.0f), 4 * 160);
    EXPECT_EQ(LevelHelper::collectGold(Level(103, 0), 12.0f), 100 + 102 * 15);
}

TEST(Booking, AFinishedFirstLevelPaysGoldAndUnlocksTheNext) {
    CoreWorld w;
    GameController& controller = w.ControllerWith(NewPlayer());
    PlayerModel& player = *controller._player;
    RecordRef<LevelModel> entry = player.GetLevel(1);
    LevelModel& level = *entry;
    level.collectedCoin = 20;

    LevelHelper::SetLevelData(level, 1, 65.4f);

    // 65.4 is within 66, so three stars pay 600, and 20 coins at 10 gold each add 200.
    EXPECT_EQ(player.currentGold, 800);
    const LevelModel& booked = player.levelData[0];
    // Fractions of a second are cut off, not rounded up. 65 is no improvement on 60, so the best
    // time stays.
    EXPECT_EQ(booked.currentTime, 65);
    EXPECT_EQ(booked.bestTime, 60.0f);
    EXPECT_EQ(booked.currentStar, 3);
    EXPECT_EQ(booked.star, 3);
    EXPECT_TRUE(booked.unlock);
    EXPECT_FALSE(booked.current);
    EXPECT_TRUE(player.levelData[1].unlock);
    EXPECT_TRUE(player.levelData[1].current);
    EXPECT_FALSE(player.levelData[2].unlock);
    EXPECT_EQ(player.unlockedLevel, 2);
    EXPECT_EQ(player.currentLevel, 2);
    EXPECT_EQ(StoredRecord(), player);
}

TEST(Booking, DoubleCoinsPayTheCoinsTwiceAndEndWithTheRun) {
    CoreWorld w;
    GameController& controller = w.ControllerWith(NewPlayer());
    PlayerModel& player = *controller._player;
    LevelModel& level = player.levelData[0];
    level.collectedCoin = 20;
    level.x2Coin = true;
    level.magnet = true;

    LevelHelper::SetLevelData(level, 1, 65.4f);

    // 600 for the stars plus twice the 200 for the coins.
    EXPECT_EQ(player.currentGold, 1000);
    EXPECT_FALSE(player.levelData[0].x2Coin);
    EXPECT_FALSE(player.levelData[0].magnet);
    // What the complete popup shows afterwards follows the entry as it now stands.
    EXPECT_EQ(LevelHelper::collectGold(level, 65.4f), 600);
}

TEST(Booking, TheBestTimeFallsToTheBestWholeSecond) {
    CoreWorld w;
    GameController& controller = w.ControllerWith(NewPlayer());
    PlayerModel& player = *controller._player;
    LevelModel& level = player.levelData[0];

    LevelHelper::SetLevelData(level, 1, 59.9f);

    EXPECT_EQ(level.currentTime, 59);
    // 59.9 is cut to 59, which beats 60. The new best time moves the three-star limit to about
    // 64.9, so 65 seconds now earns two stars where it earned three before.
    EXPECT_EQ(level.bestTime, 59.0f);
    EXPECT_EQ(LevelHelper::CalculateStar(level, 64.9f), 3);
    EXPECT_EQ(LevelHelper::CalculateStar(level, 65.0f), 2);

    // A slower run leaves it where it is.
    LevelHelper::SetLevelData(level, 1, 75.0f);
    EXPECT_EQ(level.bestTime, 59.0f);
    EXPECT_EQ(level.currentTime, 75);
}

TEST(Booking, StarsKeepTheBestRunAndCurrentStarTheLatest) {
    CoreWorld w;
    GameController& controller = w.ControllerWith(NewPlayer());
    PlayerModel& player = *controller._player;
    LevelModel& level = player.levelData[0];

    LevelHelper::SetLevelData(level, 1, 60.0f);
    LevelHelper::SetLevelData(level, 1, 100.0f);

    EXPECT_EQ(level.currentStar, 1);
    EXPECT_EQ(level.star, 3);
}

TEST(Booking, ReplayingAnEarlierLevelKeepsTheUnlockFrontier) {
    CoreWorld w;
    PlayerModel start = NewPlayer();
    for (LevelModel& level : start.levelData) level.unlock = true;
    start.unlockedLevel = 3;
    start.currentLevel = 3;
    GameController& controller = w.ControllerWith(std::move(start));
    PlayerModel& player = *controller._player;

    LevelHelper::SetLevelData(player.levelData[0], 1, 70.0f);

    EXPECT_EQ(player.currentGold, 400);
    EXPECT_EQ(player.unlockedLevel, 3);
    // The current level becomes the one after the level just played, even when that lies behind
    // the frontier; unlockedLevel does not drop with it.
    EXPECT_EQ(player.currentLevel, 2);
    EXPECT_FALSE(player.levelData[1].current);  // behind the frontier
}

TEST(Booking, TheLastLevelTouchesNoOtherLevel) {
    CoreWorld w;
    PlayerModel start = NewPlayer();
    for (LevelModel& level : start.levelData) level.unlock = true;
    start.unlockedLevel = 3;
    start.currentLevel = 3;
    GameController& controller = w.ControllerWith(std::move(start));
    PlayerModel& player = *controller._player;
    const LevelModel first = player.levelData[0];
    const LevelModel second = player.levelData[1];

    LevelHelper::SetLevelData(player.levelData[2], 3, 60.0f);

    EXPECT_EQ(player.levelData[0], first);
    EXPECT_EQ(player.levelData[1], second);
    EXPECT_EQ(player.currentLevel, 3);
    EXPECT_EQ(player.unlockedLevel, 3);
    EXPECT_EQ(player.currentGold, 6 * 130);
    EXPECT_EQ(player.levelData[2].currentStar, 3);
}

TEST(Booking, WithoutABootObjectNothingChangesAndNothingIsSaved) {
    CoreWorld w;
    LevelModel level = Level(1, 60.0f);
    level.x2Coin = true;
    const LevelModel before = level;

    LevelHelper::SetLevelData(level, 1, 65.4f);

    // The whole entry is compared, so even the coin doubler must still be set: it is not used up
    // by a run that was not booked.
    EXPECT_EQ(level, before);
    EXPECT_FALSE(engine::Prefs::HasKey(Utility::RecordKey()));
}

TEST(Booking, AFailedSaveIsPassedToTheCaller) {
    CoreWorld w;
    GameController& controller = w.ControllerWith(NewPlayer());
    engine::Prefs::Close();

    // Unlike the start of the game, which logs a failed save and carries on, booking lets the
    // exception through.
    EXPECT_THROW(LevelHelper::SetLevelData(controller._player->levelData[0], 1, 65.4f), engine::PrefsError);
}

TEST(Booking, AnAbsurdRunTimeIsHeldAtTheRecordsLimits) {
    CoreWorld w;
    GameController& controller = w.ControllerWith(NewPlayer());
    LevelModel& level = controller._player->levelData[0];

    LevelHelper::SetLevelData(level, 1, INFINITY);
    // Converting infinity to int is undefined in C++, so the time has to be limited first; a
    // wrapped, negative result would fail here.
    EXPECT_GT(level.currentTime, 0);
    EXPECT_EQ(level.currentStar, 1);
}
