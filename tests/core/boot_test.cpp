/*
 * Runs the game's start sequence against prepared stores, catalogs and devices, and checks the
 * record it ends up with. A test sets the catalog, the device and the stored record first, since
 * w.Boot() loads the first scene and runs the frame in which they are read. Afterwards it compares
 * the player in memory, the stored copy, the render settings and the log. The quality cases skip
 * the sequence: they hand a record to ControllerWith and call SetQuality directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "CoreWorld.h"
#include "core/LevelHelper.h"
#include "engine/Engine.h"
#include "engine/Object.h"

using namespace core_test;

namespace {

// Builds a saved record that can be told apart from a catalog: the first five levels are unlocked
// and each has its own currentTime (41, 42, ...), so swapped or replaced entries show up.
PlayerModel RecordWithLevels(int count) {
    PlayerModel player;
    for (int n = 1; n <= count; ++n) {
        LevelModel level;
        level.levelId = n;
        // Values that differ from the catalog's, so that a merge that takes catalog values shows.
        level.goodTime = 7.0f;
        level.bestTime = 3.0f;
        level.unlock = n <= 5;
        level.currentStar = 2;
        level.star = 3;
        level.currentTime = 40 + n;
        player.levelData.push_back(level);
    }
    // A quality already chosen keeps device detection out of the tests that are not about it.
    player.quality = 2;
    return player;
}

}  // namespace

// No catalog is set here, so the game's own level list is used, and CoreWorld has left the store
// empty, which makes this a first start.
TEST(Boot, FirstStartCreatesTheRecordWithTheWholeCatalogAndDetectsQuality) {
    CoreWorld w;
    w.device->systemMemory = 1536;
    w.device->graphicsMemory = 768;  // between the bars: medium

    GameController& boot = w.Boot();

    // CoreWorld sets the rate to -1 beforehand, so 60 can only come from the start sequence.
    EXPECT_EQ(Application::targetFrameRate, 60);
    ASSERT_TRUE(boot._player);
    const PlayerModel& player = *boot._player;
    EXPECT_EQ(player.dayLogin, 1);
    EXPECT_FALSE(player.dailyReward);
    EXPECT_EQ(player.quality, 2);
    EXPECT_EQ(player.lastLogin, UtcDate("2027-03-10T12:00:00Z"));
    EXPECT_EQ(player.lastLogin.kind, DateTimeKind::Utc);

    const RecordList<LevelModel> catalog = LevelHelper::GetListLevel();
    ASSERT_FALSE(catalog.empty());
    ASSERT_EQ(player.levelData.size(), catalog.size());
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        EXPECT_EQ(player.levelData[i].levelId, static_cast<int>(i) + 1);
        EXPECT_EQ(player.levelData[i].goodTime, catalog[i].goodTime);
        EXPECT_EQ(player.levelData[i].unlock, i == 0) << "level " << i + 1;
    }

    // The detected quality is saved along with everything else.
    EXPECT_EQ(StoredRecord(), player);
    EXPECT_EQ(engine::RenderSettings::qualityLevel, 2);
    // The quality level was 2 before the start as well, so it is the scale, changed from 1.0 to
    // 0.8, that proves the quality was applied.
    EXPECT_FLOAT_EQ(engine::RenderSettings::resolutionScale, 0.8f);
}

TEST(Boot, QualityIsAppliedOnlyOnceTheFirstFrameIsOut) {
    CoreWorld w;
    w.device->systemMemory = 512;  // low
    bool drawn = false;
    bool recordReadyWhenDrawn = false;
    int qualityWhenDrawn = -1;
    // Records the state at the first draw only, because later frames would overwrite it with the
    // quality applied by then. The hook refers to the locals above; CoreWorld's destructor removes
    // it.
    engine::Engine::drawHook = [&] {
        if (drawn) return;
        drawn = true;
        recordReadyWhenDrawn = GameController::Instance && GameController::Instance->_player;
        qualityWhenDrawn = engine::RenderSettings::qualityLevel;
    };

    w.Boot();

    ASSERT_TRUE(drawn);
    EXPECT_TRUE(recordReadyWhenDrawn);
    EXPECT_EQ(qualityWhenDrawn, 2);  // the engine's default while the first frame is drawn
    // Low memory gives quality 1, and it is in force by the time Boot returns. Together with the
    // value seen in the hook, this fixes the order: record loaded, frame drawn, quality applied.
    EXPECT_EQ(engine::RenderSettings::qualityLevel, 1);
    EXPECT_FLOAT_EQ(engine::RenderSettings::resolutionScale, 0.6f);
    EXPECT_EQ(StoredRecord().quality, 1);
}

TEST(Boot, AChosenQualityIsKeptAndTheDeviceNotAsked) {
    CoreWorld w;
    PlayerModel stored = RecordWithLevels(3);
    stored.quality = 3;
    StoreRecord(stored);
    // This little memory would be detected as quality 1, so a 3 afterwards cannot come from the
    // device.
    w.device->systemMemory = 512;

    GameController& boot = w.Boot();

    EXPECT_EQ(boot._player->quality, 3);
    EXPECT_EQ(w.device->memoryQueries, 0);
    EXPECT_FLOAT_EQ(engine::RenderSettings::resolutionScale, 1.0f);
}

TEST(Boot, InterstitialsAreSwitchedOnAndTheLevelFlagClearedAtEveryStart) {
    CoreWorld w;
    SetCatalog(3);
    PlayerModel stored = RecordWithLevels(3);
    // Both flags are stored as the opposite of what the start must leave, so a start that skipped
    // them would fail.
    stored.remoteConfig.ShowInter = false;
    stored.showLevel = true;
    stored.remoteConfig.DelayInter = 4;  // other remote values stay as fetched last time
    StoreRecord(stored);

    GameController& boot = w.Boot();

    EXPECT_TRUE(boot._player->remoteConfig.ShowInter);
    EXPECT_FALSE(boot._player->showLevel);
    EXPECT_EQ(boot._player->remoteConfig.DelayInter, 4);
}

TEST(Boot, AGrownCatalogAddsItsNewLevelsAndKeepsTheSavedOnes) {
    CoreWorld w;
    SetCatalog(40);
    const PlayerModel stored = RecordWithLevels(30);
    StoreRecord(stored);

    GameController& boot = w.Boot();

    const RecordList<LevelModel>& levels = boot._player->levelData;
    ASSERT_EQ(levels.size(), 40u);
    // Entries 0 to 29 must be the saved ones in full, progress included, and 30 to 39 the
    // catalog's. Level 1, for example, keeps its goodTime of 7 although the catalog says 101,
    // while level 31 arrives with 131.
    for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(levels[i], stored.levelData[i]) << "level " << i + 1;
    const RecordList<LevelModel> catalog = LevelHelper::GetListLevel();
    for (std::size_t i = 30; i < 40; ++i) EXPECT_EQ(levels[i], catalog[i]) << "level " << i + 1;
    // The merged list is written back, so the next start finds 40 levels and has nothing to add.
    EXPECT_EQ(StoredRecord().levelData, levels);
}

// Two saved levels against four in the catalog force a merge, and the merge opens level 1 even
// though the save has it locked.
TEST(Boot, MergingUnlocksTheFirstLevel) {
    CoreWorld w;
    SetCatalog(4);
    PlayerModel stored = RecordWithLevels(2);
    stored.levelData[0].unlock = false;
    StoreRecord(stored);

    EXPECT_TRUE(w.Boot()._player->levelData[0].unlock);
}

// The counterpart to the merge: with equal lengths no merge takes place, so the locked first level
// stays locked.
TEST(Boot, ASavedListOfTheCatalogsLengthIsUsedAsItIs) {
    CoreWorld w;
    SetCatalog(3);
    PlayerModel stored = RecordWithLevels(3);
    stored.levelData[0].unlock = false;
    StoreRecord(stored);

    GameController& boot = w.Boot();

    EXPECT_EQ(boot._player->levelData, stored.levelData);
}

// Progress counts for more than the catalog: the ten extra levels stay, and the mismatch is
// reported as a warning only.
TEST(Boot, AShorterCatalogDoesNotCostTheSavedLevels) {
    CoreWorld w;
    SetCatalog(30);
    const PlayerModel stored = RecordWithLevels(40);
    StoreRecord(stored);

    GameController& boot = w.Boot();

    ASSERT_EQ(boot._player->levelData.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(boot._player->levelData[i], stored.levelData[i]);
    EXPECT_TRUE(w.log.Contains(
        engine::LogLevel::Warning,
        "The saved level list has 40 levels but the level catalog 30; keeping the saved levels"));
}

TEST(Boot, TheBootObjectSurvivesSceneLoadsAndASecondCopyRemovesItselfUntouched) {
    CoreWorld w;
    SetCatalog(3);
    GameController& boot = w.Boot();
    engine::Ref<GameController> first = GameController::Instance;
    EXPECT_EQ(&boot.gameObject().scene(), &engine::SceneManager::PersistentScene());
    // Set in memory and not saved. The start rules put this counter back to 0, so a surviving 2
    // shows that they did not run again.
    boot._player->completeCount = 2;
    const DateTime firstLogin = StoredRecord().lastLogin;

    engine::SceneManager::LoadScene("GarageScene");
    w.world.Frames(2);
    EXPECT_TRUE(first);
    EXPECT_EQ(GameController::Instance, first);

    // Back to the first scene a day later: its new boot object must neither take over nor run the
    // start rules again (which would reset the run's counters and stamp a new login).
    engine::Clock::Advance(std::chrono::hours(24));
    // Loading this scene builds another boot object, since CoreWorld registers it with
    // BuildBootObject.
    engine::SceneManager::LoadScene("SplashScene");
    w.world.Frames(3);

    EXPECT_EQ(GameController::Instance, first);
    // One controller in total means that the second copy is gone, not merely passed over as
    // Instance.
    EXPECT_EQ(engine::FindObjectsOfType<GameController>(true).size(), 1u);
    EXPECT_EQ(first->_player->completeCount, 2);
    // The clock has moved on to the next day, so a second run of the login rules would have stored
    // a later date.
    EXPECT_EQ(StoredRecord().lastLogin, firstLogin);
}

TEST(Boot, ALoginOnTheDayAfterAClaimAdvancesTheStreakAndIsSaved) {
    CoreWorld w;
    SetCatalog(3);
    PlayerModel stored = RecordWithLevels(3);
    // The claim lies 18 hours before the frozen clock but on the previous date, so the streak goes
    // by calendar day, not by full 24 hours: day 4 becomes day 5 and the reward can be claimed
    // again.
    stored.lastClaim = UtcDate("2027-03-09T18:00:00Z");
    stored.lastLogin = stored.lastClaim;
    stored.dailyReward = true;
    stored.dayLogin = 4;
    stored.completeCount = 6;
    StoreRecord(stored);

    GameController& boot = w.Boot();

    EXPECT_EQ(boot._player->dayLogin, 5);
    EXPECT_FALSE(boot._player->dailyReward);
    EXPECT_EQ(boot._player->completeCount, 0);
    const PlayerModel saved = StoredRecord();
    EXPECT_EQ(saved.dayLogin, 5);
    EXPECT_EQ(saved.lastLogin, UtcDate("2027-03-10T12:00:00Z"));
}

TEST(Boot, AStoreThatCannotBeWrittenLeavesTheGameRunningOnARecordInMemory) {
    CoreWorld w;
    SetCatalog(3);
    // Closed before the start, so the record exists in memory only; it must still receive the
    // catalog's three levels and a quality.
    engine::Prefs::Close();

    GameController& boot = w.Boot();

    ASSERT_TRUE(boot._player);
    EXPECT_EQ(boot._player->levelData.size(), 3u);
    EXPECT_EQ(engine::RenderSettings::qualityLevel, boot._player->quality);
    bool loggedSaveFailure = false;
    for (const engine::LogEntry& entry : w.log.entries()) {
        // rfind with position 0 tests for a prefix, because the text after the colon depends on
        // the cause of the failure.
        if (entry.level == engine::LogLevel::Error &&
            entry.message.rfind("The player record could not be saved: ", 0) == 0)
            loggedSaveFailure = true;
    }
    EXPECT_TRUE(loggedSaveFailure);
}

struct QualityCase {
    int quality;
    float scale;  // resolution scale afterwards, starting from 0.9
};

class SetQualityTest : public ::testing::TestWithParam<QualityCase> {};

TEST_P(SetQualityTest, SetsTheLevelAndTheScaleOfKnownLevelsOnly) {
    CoreWorld w;
    GameController& controller = w.ControllerWith(PlayerModel());
    // 0.9 belongs to none of the known levels, so a scale that was left alone can be told from one
    // that was set.
    engine::RenderSettings::resolutionScale = 0.9f;

    controller.SetQuality(GetParam().quality);

    EXPECT_EQ(engine::RenderSettings::qualityLevel, GetParam().quality);
    EXPECT_FLOAT_EQ(engine::RenderSettings::resolutionScale, GetParam().scale);
}

// 0, 4 and -1 lie outside the known levels 1 to 3: the engine still receives the number, but the
// scale stays as it was.
INSTANTIATE_TEST_SUITE_P(Levels, SetQualityTest,
                         ::testing::Values(QualityCase{1, 0.6f}, QualityCase{2, 0.8f}, QualityCase{3, 1.0f},
                                           QualityCase{0, 0.9f}, QualityCase{4, 0.9f},
                                           QualityCase{-1, 0.9f}));

// A record from the record tool or an older version may name a car or a level the catalogs do not
// have; no level could start on it.
struct UnknownChoiceCase {
    // Also becomes part of the test's name, so it must be unique and contain no spaces or
    // punctuation.
    const char* name;
    std::int32_t car;
    std::int32_t level;
    // When false, the list of owned cars is emptied, so falling back to car 1 must also add it to
    // that list.
    bool ownsFirstCar;
    // The complete list in order, the car's warning before the level's.
    std::vector<std::string> warnings;
};

std::ostream& operator<<(std::ostream& out, const UnknownChoiceCase& c) { return out << c.name; }

class BootUnknownChoice : public ::testing::TestWithParam<UnknownChoiceCase> {};

TEST_P(BootUnknownChoice, FallsBackToTheFirstCarAndLevelAndSavesTheRepair) {
    const UnknownChoiceCase& c = GetParam();
    CoreWorld w;
    // Catalog and record have the same number of levels, which keeps the warning about differing
    // lengths out of the list compared below.
    SetCatalog(5);
    PlayerModel stored = RecordWithLevels(5);
    stored.currentCar = c.car;
    stored.currentLevel = c.level;
    if (!c.ownsFirstCar) stored.listCar.clear();
    StoreRecord(stored);

    GameController& boot = w.Boot();

    std::vector<std::string> warnings;
    for (const engine::LogEntry& entry : w.log.entries())
        if (entry.level == engine::LogLevel::Warning) warnings.push_back(entry.message);
    EXPECT_EQ(warnings, c.warnings);
    const PlayerModel& player = *boot._player;
    // Cars 1 to 12 and levels 1 to 5 are known and kept; anything else becomes 1. So 3 stays 3,
    // while 99, -4 and 0 all turn into 1.
    EXPECT_EQ(player.currentCar, c.car >= 1 && c.car <= 12 ? c.car : 1);
    EXPECT_EQ(player.currentLevel, c.level >= 1 && c.level <= 5 ? c.level : 1);
    // The car it falls back to is one the player owns.
    if (player.currentCar != c.car) {
        EXPECT_TRUE(std::any_of(player.listCar.begin(), player.listCar.end(),
                                [](const CarModel& car) { return car.carId == 1; }));
    }
    // The repair is saved too, so the next start does not have to make it again.
    EXPECT_EQ(StoredRecord(), player);
}

INSTANTIATE_TEST_SUITE_P(
    Records, BootUnknownChoice,
    ::testing::Values(
        UnknownChoiceCase{"KnownChoices", 3, 2, true, {}},
        UnknownChoiceCase{"UnknownCar", 99, 2, true,
                          {"The saved current car 99 is not in the car catalog; driving car 1 instead"}},
        UnknownChoiceCase{"UnknownCarNoCarsOwned", -4, 2, false,
                          {"The saved current car -4 is not in the car catalog; driving car 1 instead"}},
        UnknownChoiceCase{"UnknownLevel", 1, 77, true,
                          {"The saved current level 77 is not in the level catalog; playing level 1 instead"}},
        UnknownChoiceCase{"Both", 0, 0, true,
                          {"The saved current car 0 is not in the car catalog; driving car 1 instead",
                           "The saved current level 0 is not in the level catalog; playing level 1 instead"}}),
    [](const ::testing::TestParamInfo<UnknownChoiceCase>& param) { return param.param.name; });
