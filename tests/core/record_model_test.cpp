// The record classes: a new player's record, the look-ups that hand out elements of the record, the
// car catalog, and the list that remembers its stored capacity.

#include <gtest/gtest.h>

#include "core/GarageHelper.h"
#include "core/record/PlayerModel.h"

namespace {

// Holds "now" at one fixed moment during a test and puts the earlier clock source back afterwards,
// as the source is shared by the whole process.
class PinnedClock : public ::testing::Test {
protected:
    void SetUp() override {
        // A PlayerModel reads the clock for lastLogin when it is built or reset. With the clock
        // fixed, two models made one after the other can compare equal.
        saved_ = DateTime::SetUtcNowSource([] { return DateTime{639'335'952'000'000'000, DateTimeKind::Utc}; });
    }
    void TearDown() override { DateTime::SetUtcNowSource(std::move(saved_)); }

private:
    std::function<DateTime()> saved_;
};

using NewRecord = PinnedClock;

TEST_F(NewRecord, HoldsTheValuesOfAFreshInstall) {
    const PlayerModel p;
    EXPECT_TRUE(p.sound);
    EXPECT_TRUE(p.music);
    EXPECT_EQ(p.volume, 1.0f);
    EXPECT_FALSE(p.shadow);
    EXPECT_EQ(p.quality, 0);
    EXPECT_EQ(p.driveDirect, DriveDirect::Left);
    EXPECT_EQ(p.driveType, DriveType::Button);
    EXPECT_EQ(p.currentCar, 1);
    EXPECT_EQ(p.trialCar, 0);
    EXPECT_EQ(p.trialCount, 0);
    EXPECT_EQ(p.currentLevel, 1);
    EXPECT_EQ(p.currentMode, 1);
    EXPECT_EQ(p.unlockedLevel, 1);
    EXPECT_TRUE(p.firstStart);
    EXPECT_EQ(p.dayLogin, 1);
    EXPECT_FALSE(p.dailyReward);
    EXPECT_EQ(p.currentGold, 0);
    EXPECT_EQ(p.lastLogin, (DateTime{639'335'952'000'000'000, DateTimeKind::Utc}));
    // Tick 0 with no kind stands for a reward not yet claimed; unlike lastLogin it does not come
    // from the clock.
    EXPECT_EQ(p.lastClaim, (DateTime{0, DateTimeKind::Unspecified}));
    EXPECT_EQ(p.remoteConfig, RemoteConfig());
    EXPECT_EQ(p.remoteConfig.BaseGold, 200);
    EXPECT_EQ(p.remoteConfig.NumberRevive, 10);
    EXPECT_EQ(p.remoteConfig.NumberComplete, 5);
    EXPECT_TRUE(p.remoteConfig.ShowInter);
    EXPECT_TRUE(p.levelData.empty());
    EXPECT_EQ(p.levelData.capacity(), 0);
    ASSERT_EQ(p.listCar.size(), 1u);
    EXPECT_EQ(p.listCar[0].carId, 1);
    EXPECT_EQ(p.listCar[0].carName, "The Comet");
    // One car added to a new list: the stored list has room for four.
    EXPECT_EQ(p.listCar.capacity(), 4);
    // The version counts changes to the list, and the starting car was one push_back.
    EXPECT_EQ(p.listCar.version(), 1);
}

TEST_F(NewRecord, StartingGoldComesFromTheRemoteDefaults) {
    PlayerModel p;
    p.currentGold = 999;
    // The reset must restore the remote configuration as well. If the gold were taken from the old
    // one, it would come out as 500 instead of 0.
    p.remoteConfig.InitGold = 500;
    p.ResetData();
    EXPECT_EQ(p.currentGold, 0);
    EXPECT_EQ(p.remoteConfig.InitGold, 0);
}

TEST_F(NewRecord, ResetPutsEveryMemberBack) {
    PlayerModel p;
    // Built under the same pinned clock as the reset below, so lastLogin matches too.
    const PlayerModel fresh;
    p.sound = false;
    p.quality = 3;
    p.driveType = DriveType::Steering;
    p.levelData.push_back(LevelModel());
    p.listCar.clear();
    p.remoteConfig.ShowInter = false;
    p.lastClaim = DateTime{5, DateTimeKind::Utc};
    p.ResetData();
    EXPECT_EQ(p, fresh);
}

TEST_F(NewRecord, LastLoginIsTheCurrentUtcTime) {
    DateTime::SetUtcNowSource(nullptr);  // the system clock; the fixture puts the previous one back
    // Both bounds are cut to whole ticks just as lastLogin is, so the comparisons hold even when
    // all three readings fall within one tick.
    const auto before = DateTime::FromTimePoint(std::chrono::system_clock::now());
    const PlayerModel p;
    const auto after = DateTime::FromTimePoint(std::chrono::system_clock::now());
    EXPECT_EQ(p.lastLogin.kind, DateTimeKind::Utc);
    EXPECT_LE(before.ticks, p.lastLogin.ticks);
    EXPECT_LE(p.lastLogin.ticks, after.ticks);
}

// Gives levels with ids 1 to 3 at indexes 0 to 2. The boosts are on so that clearing them shows.
PlayerModel WithLevels() {
    PlayerModel p;
    for (int id = 1; id <= 3; ++id) {
        LevelModel l;
        l.levelId = id;
        l.x2Coin = true;
        l.magnet = true;
        l.star = id;
        p.levelData.push_back(l);
    }
    return p;
}

TEST(GetLevel, HandsOutTheElementOfTheRecordWithItsBoostsCleared) {
    PlayerModel p = WithLevels();
    // This look-up changes the record: it switches off x2Coin and magnet in the entry it finds.
    auto level = p.GetLevel(2);
    ASSERT_TRUE(level.IsInRecord());
    // Comparing addresses proves that the handle refers to the stored element and not to an equal
    // copy, so later writes through it reach the record.
    EXPECT_EQ(&*level, &p.levelData[1]);
    EXPECT_FALSE(p.levelData[1].x2Coin);
    EXPECT_FALSE(p.levelData[1].magnet);
    // The other levels keep theirs.
    EXPECT_TRUE(p.levelData[0].x2Coin);
    EXPECT_TRUE(p.levelData[2].magnet);
    level->bestTime = 12.5f;
    EXPECT_EQ(p.levelData[1].bestTime, 12.5f);
}

TEST(GetLevel, TakesTheFirstOfTwoEntriesWithOneId) {
    PlayerModel p = WithLevels();
    // The ids are now 1, 2, 2, and the search stops at index 1.
    p.levelData[2].levelId = 2;
    EXPECT_EQ(&*p.GetLevel(2), &p.levelData[1]);
}

TEST(GetLevel, OfAMissingIdIsADetachedDefault) {
    PlayerModel p = WithLevels();
    const PlayerModel before = p;
    // A missing id gives a handle that owns a default level of its own. Its levelId is 1, not the
    // 99 asked for, and writes to it do not reach the record, so a caller must test IsInRecord
    // before relying on a change being kept.
    auto level = p.GetLevel(99);
    EXPECT_FALSE(level.IsInRecord());
    EXPECT_EQ(level->levelId, 1);
    EXPECT_FALSE(level->unlock);
    EXPECT_EQ(*level, LevelModel());
    level->star = 3;
    level->levelId = 99;
    EXPECT_EQ(p, before);
    // A copy of a detached handle is detached on its own.
    auto copy = level;
    copy->star = 1;
    EXPECT_EQ(level->star, 3);
}

TEST(SetLevelData, ReplacesTheEntryWithThatId) {
    PlayerModel p = WithLevels();
    LevelModel replacement;
    replacement.levelId = 2;
    replacement.currentTime = 77;
    // The whole entry is overwritten, with nothing merged from the old one, and the result says
    // whether an entry was found.
    EXPECT_TRUE(p.SetLevelData(2, replacement));
    EXPECT_EQ(p.levelData[1], replacement);
    EXPECT_EQ(p.levelData.size(), 3u);
}

TEST(SetLevelData, OfAMissingIdChangesNothing) {
    PlayerModel p = WithLevels();
    const PlayerModel before = p;
    // A level with an unknown id is not appended; false is the sign that nothing was stored.
    EXPECT_FALSE(p.SetLevelData(42, LevelModel()));
    EXPECT_EQ(p, before);
}

TEST(GetCar, OfAnOwnedCarIsTheOwnedCar) {
    PlayerModel p;
    // The starting car already holds index 0, so car 7 lands at index 1.
    p.listCar.push_back(GarageHelper::GetCarInfo(7));
    auto car = p.GetCar(7);
    ASSERT_TRUE(car.IsInRecord());
    EXPECT_EQ(&*car, &p.listCar[1]);
    EXPECT_EQ(car->carName, "Duty Foream");
}

TEST(GetCar, OfACarNotOwnedIsADetachedPlainCar) {
    PlayerModel p;
    // The catalog does have a car 5, but an unowned car is not looked up there: the handle holds a
    // plain car with id 1. The list of owned cars stays at one.
    auto car = p.GetCar(5);
    EXPECT_FALSE(car.IsInRecord());
    EXPECT_EQ(car->carId, 1);
    EXPECT_EQ(car->mass, 800.0f);
    EXPECT_EQ(car->speed, 200.0f);
    EXPECT_EQ(car->accel, 200.0f);
    EXPECT_EQ(car->brake, 200.0f);
    EXPECT_EQ(car->grid, 200.0f);
    EXPECT_EQ(car->carSource, "");
    EXPECT_FALSE(car->carDes.has_value());
    EXPECT_EQ(p.listCar.size(), 1u);
}

TEST(GarageHelper, CatalogHoldsTheTwelveCarsInOrder) {
    const auto cars = GarageHelper::GetListCar();
    ASSERT_EQ(cars.size(), 12u);
    // Position and id are tied together: index i holds the car with id i + 1, so index 3 is car 4.
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const CarModel& c = cars[i];
        EXPECT_EQ(c.carId, static_cast<int>(i) + 1);
        EXPECT_EQ(c.mass, 800.0f);
        EXPECT_EQ(c.key, 0);
        EXPECT_EQ(c.bonusPassLevel, 0.0f);
        EXPECT_FALSE(c.thumbnail.has_value());
        EXPECT_EQ(c.carThumb, c.carSource);
        // The two asserts guard the element access below against a null or empty description.
        ASSERT_TRUE(c.carDes.has_value());
        ASSERT_EQ(c.carDes->size(), 1u);
        EXPECT_EQ((*c.carDes)[0], "This car is free!");
    }
    EXPECT_EQ(cars[3].carName, "The Missile");
    EXPECT_EQ(cars[3].price, 100000);
    EXPECT_EQ(cars[3].brake, 186.0f);
    EXPECT_EQ(cars[8].speed, 190.0f);
    EXPECT_EQ(cars[8].accel, 198.0f);
    EXPECT_EQ(cars[11].carSource, "Truck GT");
    EXPECT_EQ(cars[11].price, 250000);
}

TEST(GarageHelper, ListsAreFreshOnEveryCall) {
    auto first = GarageHelper::GetListCar();
    // Both a plain field and the nested description are changed, so a list sharing either one
    // between calls would be noticed.
    first[0].price = 1;
    (*first[0].carDes)[0] = "changed";
    const auto second = GarageHelper::GetListCar();
    EXPECT_EQ(second[0].price, 0);
    EXPECT_EQ((*second[0].carDes)[0], "This car is free!");
}

TEST(GarageHelper, ANewPlayerOwnsOnlyTheComet) {
    const auto owned = GarageHelper::GetListCarUnlocked();
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0], GarageHelper::GetListCar()[0]);
    EXPECT_EQ(owned[0].carName, "The Comet");
}

TEST(GarageHelper, CarInfoOfAnUnknownIdIsAPlainCarNotTheComet) {
    const CarModel c = GarageHelper::GetCarInfo(99);
    // The fallback has id 1 and price 0 just like the Comet, so neither of these tells the two
    // apart.
    EXPECT_EQ(c, CarModel(1));
    EXPECT_EQ(c.carSource, "");
    EXPECT_EQ(c.price, 0);
    EXPECT_EQ(GarageHelper::GetCarInfo(12).carName, "Truck GT");
}

TEST(RecordList, GrowsLikeTheStoredListClass) {
    RecordList<int> list;
    // The first element makes room for four. After that the room doubles when a push finds it
    // full, at the fifth and the ninth element.
    const int expected[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i) {
        list.push_back(i);
        EXPECT_EQ(list.capacity(), expected[i]) << "after " << i + 1 << " elements";
    }
    EXPECT_EQ(list.version(), 9);
    // Starting from no room, 4 doubles five times to reach 128. Room that already suffices is left
    // at 300, and one element too many doubles it to 600.
    EXPECT_EQ((RecordList<int>::GrownCapacity(0, 103)), 128);
    EXPECT_EQ((RecordList<int>::GrownCapacity(300, 5)), 300);
    EXPECT_EQ((RecordList<int>::GrownCapacity(300, 301)), 600);
}

TEST(RecordList, KeepsAStoredCapacityAndGrowsFromIt) {
    RecordList<int> list{1, 2, 3};
    // Sets capacity and version as read from a stream and leaves the three elements alone. Later
    // changes count on from there, so clear makes 18 out of 17.
    list.SetStoredShape(300, 17);
    EXPECT_EQ(list.capacity(), 300);
    EXPECT_EQ(list.version(), 17);
    list.clear();
    EXPECT_EQ(list.capacity(), 300);  // clearing keeps the room, as the stored list does
    EXPECT_EQ(list.version(), 18);
    RecordList<int> small{1, 2, 3};
    // A full list of three doubles to 6: growth starts from the stored room and is not rounded to
    // a power of two.
    small.SetStoredShape(3, 0);
    small.push_back(4);
    EXPECT_EQ(small.capacity(), 6);
}

TEST(RecordList, CountsChangesThroughInsertAndErase) {
    RecordList<int> list{1, 3};
    list.insert(list.begin() + 1, 2);
    list.erase(list.begin());
    EXPECT_EQ(list.items(), (std::vector<int>{2, 3}));
    // Two elements from the initializer, one insert and one erase make four changes. At most three
    // elements were held at once, so the first room of four was enough.
    EXPECT_EQ(list.version(), 4);
    EXPECT_EQ(list.capacity(), 4);
}

}  // namespace
