// The start of an attempt: boosts spent and saved before the track is built, the map of the
// chosen level, the car at the start after half a second, the HUD and the crash watch after
// one and a half, and what a map that cannot be played leaves behind.

#include <gtest/gtest.h>

#include "LevelWorld.h"
#include "engine/ui/Text.h"
#include "ui/SaveNotice.h"

using namespace engine;
using level_test::LevelWorld;

namespace {

// The stored record as a level start leaves it: the spent boosts, nothing else.
std::string ExpectedAfterStart(const std::string& before) {
    PlayerModel player = level_test::DecodeRecord(before);
    player.completeLevel = false;
    RecordRef<LevelModel> entry = player.GetLevel(player.currentLevel);
    if (player.magnet > 0) {
        player.magnet -= 1;
        entry->magnet = true;
    }
    if (player.x2coin > 0) {
        player.x2coin -= 1;
        entry->x2Coin = true;
    }
    return record::EncodeRecord(player);
}

}  // namespace

TEST(LevelStart, SpendsOneBoostOfEachKindAndSavesBeforeTheTrackIsBuilt) {
    LevelWorld w;
    // A piece that looks at the store while the track is being built.
    int storedMagnetDuringBuild = -1;
    Templates::Register("GameItem/RecordProbe", [&](GameObject&) {
        storedMagnetDuringBuild = level_test::DecodeRecord(level_test::StoredRecordText()).magnet;
    });
    Resources::SetTextOverride(
        "Level/Level3",
        "<LevelData><Pieces><ps><n>RecordProbe</n></ps><ps><n>StartLine</n></ps></Pieces></LevelData>");
    PlayerModel& player = w.Boot([](PlayerModel& p) {
        p.magnet = 1;
        p.x2coin = 0;
        p.completeLevel = true;
    });
    LevelController& level = w.Play();

    EXPECT_EQ(storedMagnetDuringBuild, 0);
    EXPECT_EQ(player.magnet, 0);
    EXPECT_EQ(player.x2coin, 0);
    EXPECT_FALSE(player.completeLevel);
    EXPECT_TRUE(level.levelModel->magnet);
    EXPECT_FALSE(level.levelModel->x2Coin);
    // The session holds the record's own entry, not a copy.
    EXPECT_TRUE(level.levelModel.IsInRecord());
    EXPECT_EQ(&*level.levelModel, &*player.GetLevel(1));
}

TEST(LevelStart, RestartsSpendAgainUntilTheStockIsEmpty) {
    LevelWorld w;
    w.UseMap(1, "flat.xml");
    PlayerModel& player = w.Boot([](PlayerModel& p) {
        p.magnet = 2;
        p.x2coin = 1;
    });
    w.Play();
    EXPECT_EQ(player.magnet, 1);
    EXPECT_EQ(player.x2coin, 0);
    LevelController& again = w.Play();
    EXPECT_EQ(player.magnet, 0);
    EXPECT_TRUE(again.levelModel->magnet);
    EXPECT_FALSE(again.levelModel->x2Coin);
    LevelController& third = w.Play();
    EXPECT_FALSE(third.levelModel->magnet);
}

TEST(LevelStart, LevelFourReadsTheMapLevelSix) {
    LevelWorld w;
    w.UseMap(4, "flat.xml");
    w.Boot([](PlayerModel& p) { p.currentLevel = 4; });
    LevelController& level = w.Play();
    EXPECT_EQ(level.currentLevel, 4);
    EXPECT_EQ(w.scene.loader->levelRoot->childCount(), 4);
    for (const LogEntry& e : w.log.entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
}

TEST(LevelStart, SpawnsTheCarHalfASecondInAndHandsOverAtOneAndAHalf) {
    LevelWorld w;
    w.UseMap(1, "flat.xml");
    w.Boot();
    LevelController& level = w.Play();

    EXPECT_EQ(level.state(), LevelState::Loading);
    EXPECT_EQ(level.timeLevel, 0.0f);
    EXPECT_FALSE(level.countTime);
    w.world.Step(0.45f);
    EXPECT_FALSE(level.car);
    w.world.Step(0.1f);
    ASSERT_TRUE(level.car);
    EXPECT_EQ(level.car->name(), level_test::CarSource());
    EXPECT_TRUE(level.car->CompareTag("Player"));
    // The start point plus the lift that lets the wheels settle.
    EXPECT_NEAR(level.car->transform().position().y, 0.2f, 0.05f);
    EXPECT_NEAR(level.car->transform().position().z, 0.0f, 0.05f);
    // The camera follows the car it was handed.
    ASSERT_TRUE(CameraController::Instance);
    EXPECT_EQ(CameraController::Instance->currentCar.get(), w.Vehicle());

    EXPECT_FALSE(w.scene.hud->activeSelf());
    EXPECT_FALSE(level.isCheckingCrash());
    w.world.Step(0.85f);  // 1.45 s
    EXPECT_FALSE(w.scene.hud->activeSelf());
    w.world.Step(0.1f);
    EXPECT_TRUE(w.scene.hud->activeSelf());
    EXPECT_TRUE(level.isCheckingCrash());
    EXPECT_EQ(level.state(), LevelState::Ready);
    // The clock waits for the time starter on the track.
    EXPECT_FALSE(level.countTime);
    level.countTime = true;
    EXPECT_EQ(level.state(), LevelState::Driving);
    EXPECT_EQ(LevelStateName(level.state()), "Driving");
}

TEST(LevelStart, ReportsTheStartAndSetsTheGameRunning) {
    LevelWorld w;
    w.UseMap(2, "flat.xml");
    w.Boot([](PlayerModel& p) {
        p.currentLevel = 2;
        p.remoteConfig.DelayInter = 1;
    });
    Time::timeScale = 0.0f;
    Tweens::timeScale = 0.25f;
    Input::multiTouchEnabled = false;
    LevelController& level = w.Play();

    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(Tweens::timeScale, 1.0f);
    EXPECT_TRUE(Input::multiTouchEnabled);
    EXPECT_TRUE(level.interstitialsDelayed());
    EXPECT_EQ(w.requests.Count("BackgroundIngame"), 1u);
    ASSERT_EQ(w.analytics->names().size(), 1u);
    EXPECT_EQ(w.analytics->names()[0], "LevelStart");
    const auto& event = w.analytics->events()[0];
    EXPECT_EQ(level_test::ParamText(event, "mode_id"), "1");
    EXPECT_EQ(level_test::ParamText(event, "level_id"), "2");
    EXPECT_EQ(level_test::ParamText(event, "car_id"), "1");
}

TEST(LevelStart, WithoutBootObjectOnlySetsTheGameRunning) {
    LevelWorld w;
    w.UseMap(1, "flat.xml");
    Time::timeScale = 0.0f;
    LevelController& level = w.Play();
    w.world.Step(2.0f);

    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(w.requests.Count("BackgroundIngame"), 1u);
    EXPECT_EQ(w.scene.loader->levelRoot->childCount(), 0);
    EXPECT_FALSE(level.car);
    EXPECT_FALSE(w.scene.hud->activeSelf());
    EXPECT_EQ(level.state(), LevelState::Loading);
    EXPECT_TRUE(w.analytics->events().empty());
}

// Maps that cannot be played, through the whole start of a level.
struct BadStartCase {
    const char* name;
    const char* map;  // the map text; null: the level has no map at all
    const char* error;  // the logged error ('*' at the end: its start), or null for none
    const char* warning;  // a logged warning, or null
    bool carExpected;  // and so the level can start; otherwise it says why it cannot
};

class LevelStartWithBadMap : public testing::TestWithParam<BadStartCase> {};

TEST_P(LevelStartWithBadMap, LogsSpawnsNoCarAndLeavesTheRecordAlone) {
    const BadStartCase& c = GetParam();
    LevelWorld w;
    if (c.map) Resources::SetTextOverride("Level/Level3", c.map);
    w.Boot([](PlayerModel& p) {
        p.magnet = 3;
        p.x2coin = 2;
        p.currentGold = 1234;
    });
    const std::string before = level_test::StoredRecordText();
    LevelController& level = w.Play();
    w.world.Step(3.0f);

    std::vector<std::string> errors, warnings;
    for (const LogEntry& e : w.log.entries()) {
        if (e.level == LogLevel::Error) errors.push_back(e.message);
        if (e.level == LogLevel::Warning) warnings.push_back(e.message);
    }
    if (c.error) {
        ASSERT_EQ(errors.size(), 1u);
        std::string expected = c.error;
        if (expected.back() == '*') {
            expected.pop_back();
            EXPECT_EQ(errors[0].rfind(expected, 0), 0u) << errors[0];
            EXPECT_TRUE(errors[0].ends_with("  Piece :")) << errors[0];
        } else {
            EXPECT_EQ(errors[0], expected);
        }
    } else {
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    if (c.warning) {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], c.warning);
    }
    EXPECT_EQ(static_cast<bool>(level.car), c.carExpected);
    // The session goes on: the HUD appears and crashes are watched; a level without a car says
    // that it cannot start, so that a run of it can end at once.
    EXPECT_TRUE(w.scene.hud->activeSelf());
    EXPECT_EQ(level.state(), c.carExpected ? LevelState::Ready : LevelState::Error);
    EXPECT_EQ(level.startFailure().empty(), c.carExpected) << level.startFailure();
    // The only change to the stored record is the start's own boost spending.
    EXPECT_EQ(level_test::StoredRecordText(), ExpectedAfterStart(before));
}

// A start line and then more road than any map may hold.
const char* OversizedMap() {
    static const std::string text = [] {
        std::string t = "<LevelData><Pieces><ps><n>StartLine</n></ps>";
        for (size_t i = 0; i < kMaxMapPieces; ++i) t += "<ps><n>Road</n></ps>";
        return t + "</Pieces></LevelData>";
    }();
    return text.c_str();
}

INSTANTIATE_TEST_SUITE_P(
    Maps, LevelStartWithBadMap,
    testing::Values(
        BadStartCase{"Missing", nullptr,
                     "Error while loading level : the map resource Level/Level3 does not exist  Piece :", nullptr,
                     false},
        BadStartCase{"NotXml", "<LevelData><Pieces><ps><n>Road</ps></Pieces>",
                     "Error while loading level : the map is not valid XML (*", nullptr, false},
        BadStartCase{"NotANumber",
                     "<LevelData><Pieces><ps><n>StartLine</n></ps><ps><p><x>1,5</x></p><n>Road</n></ps></Pieces>"
                     "</LevelData>",
                     "Error while loading level : '1,5' in element <x> is not a number  Piece :", nullptr, false},
        BadStartCase{"TooManyPieces", OversizedMap(),
                     "Error while loading level : the map has more than 10000 pieces, the most a map may hold  Piece :",
                     nullptr, false},
        BadStartCase{"NoStartLine", "<LevelData><Pieces><ps><n>Road</n></ps></Pieces></LevelData>",
                     "Level map cannot be played : the map Level3 has no start line with a start point", nullptr,
                     false},
        BadStartCase{"NoPieces", "<LevelData><FinishTime>0</FinishTime><Pieces /></LevelData>",
                     "Level map cannot be played : the map Level3 has no pieces", nullptr, false},
        BadStartCase{"OnlyPiecesOutOfRange",
                     "<LevelData><Pieces><ps><p><x>NaN</x></p><n>StartLine</n></ps></Pieces></LevelData>",
                     "Level map cannot be played : the map Level3 has no start line with a start point",
                     "Piece out of range : StartLine (piece 1: position.x is nan, beyond ±100000)", false},
        BadStartCase{"UnknownPiece",
                     "<LevelData><Pieces><ps><n>StartLine</n></ps><ps><n>Loop</n></ps></Pieces></LevelData>",
                     nullptr, "Piece not found : Loop", true}),
    [](const testing::TestParamInfo<BadStartCase>& p) { return p.param.name; });

TEST(LevelStart, APlayerFacingALevelThatCannotStartIsTakenBackToTheGarageWithANotice) {
    LevelWorld w;
    SceneManager::Register("GarageScene", [](Scene&) { GameObject::Create("Garage"); });
    Resources::SetTextOverride("Level/Level3", OversizedMap());
    w.Boot();
    // The notice of the splash scene, which lives for the whole run.
    auto* holder = GameObject::Create("SaveNotice");
    GameObject* panel = GameObject::Create("Notice", &holder->transform());
    auto* label = panel->AddComponent<Text>();
    auto* notice = holder->AddComponent<SaveNotice>();
    notice->panel = panel;
    notice->label = label;
    panel->SetActive(false);
    // Frames are drawn: someone is looking at the empty level.
    Engine::drawHook = [] {};

    w.Play();
    w.world.Step(LevelController::kUnplayableDelay - 0.5f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), level_test::kSceneName);
    EXPECT_FALSE(notice->shown());
    w.world.Step(1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "GarageScene");
    EXPECT_TRUE(notice->shown());
    EXPECT_EQ(label->text, LevelController::kUnplayableNotice);
    // The save notice still says its own words.
    notice->Show();
    EXPECT_EQ(label->text, SaveNotice::kMessage);
}

TEST(LevelStart, ACarWhoseTemplateIsMissingCannotStartAndSaysWhy) {
    LevelWorld w;
    w.UseMap(1, "flat.xml");
    // Car 2 is in the catalog, but this world builds only the first car.
    w.Boot([](PlayerModel& p) { p.currentCar = 2; });
    LevelController& level = w.Play();
    EXPECT_EQ(level.state(), LevelState::Loading);
    w.world.Step(1.0f);

    EXPECT_FALSE(level.car);
    EXPECT_EQ(level.state(), LevelState::Error);
    EXPECT_EQ(level.startFailure(), "the car template Car/The_Bison does not exist");
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, "Car not found : The_Bison"));
}
