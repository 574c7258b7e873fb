// The map loader on its own: pieces under the level root, the start point, the coin count, the
// "Road" tag, the fail plane, the camera's tour, and what a map that cannot be read does.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "LevelWorld.h"

using namespace engine;
using level_test::LevelWorld;
using level_test::ReadFixture;

namespace {

bool IsNoStart(Vector3 v) {
    return std::isinf(v.x) && v.x < 0 && std::isinf(v.y) && v.y < 0 && std::isinf(v.z) && v.z < 0;
}

// The loader next to a session, under a controller that does not stand at the origin, so that
// local and world positions differ.
struct LoaderScene {
    LoaderScene() {
        scene = level_test::BuildLevelScene();
        scene.controller->transform().set_position(Vector3(100, 10, -50));
        // The plane keeps its own x and z; only its height follows the track.
        scene.failPlane->transform().set_position(Vector3(7, 0, 9));
        scene.level->totalCoin = 99;
    }
    Vector3 Load(const std::string& fixture, const std::string& name = "TestMap") {
        Resources::SetTextOverride("Level/" + name, ReadFixture(fixture));
        return scene.loader->LoadLevelFromFile(name);
    }
    Transform& root() const { return *scene.loader->levelRoot; }
    level_test::LevelScene scene;
};

}  // namespace

TEST(Loader, PlacesEveryPieceUnderTheRootAndReturnsTheWorldStart) {
    LevelWorld w;
    LoaderScene s;
    const Vector3 start = s.Load("run.xml");

    ASSERT_EQ(s.root().childCount(), 10);
    EXPECT_EQ(s.root().GetChild(0)->gameObject().name(), "StartLine");
    EXPECT_EQ(s.root().GetChild(4)->gameObject().name(), "CheckPoint");
    EXPECT_EQ(s.root().GetChild(4)->localPosition(), Vector3(0, 0, 35));
    EXPECT_TRUE(s.root().gameObject().isStatic);
    // The start point stands at the start line's origin; the controller is moved away.
    EXPECT_EQ(start, Vector3(100, 10, -50));
    EXPECT_EQ(s.scene.level->totalCoin, 1);
    for (const LogEntry& e : w.log.entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
}

TEST(Loader, CountsCoinsSkipsUnknownPiecesAndTagsPlainPiecesRoad) {
    LevelWorld w;
    LoaderScene s;
    s.Load("coins.xml");

    EXPECT_EQ(s.scene.level->totalCoin, 3);
    EXPECT_EQ(w.log.Count("Piece not found : Ramp"), 1u);
    EXPECT_TRUE(w.log.Contains(LogLevel::Warning, "Piece not found : Ramp"));
    // Five of the six pieces exist, in map order, each keeping or getting its tag.
    ASSERT_EQ(s.root().childCount(), 5);
    const std::vector<std::string> tags{"StartLine", "Coin", "Coin", "Road", "Coin"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.root().GetChild(i)->gameObject().tag(), tags[i]) << "piece " << i;
}

TEST(Loader, PutsTheFailPlaneUnderTheLowestRoadAndTheCameraBehindTheLastPiece) {
    LevelWorld w;
    LoaderScene s;
    s.Load("coins.xml");

    // The only road lies at y 2 under a controller at y 10: 12 in the world.
    EXPECT_EQ(s.scene.failPlane->transform().position(), Vector3(7, 12 - 35.0f, 9));
    EXPECT_TRUE(s.scene.failPlane->gameObject().activeSelf());
    // The last piece is the coin at (0, 2, 25) under the controller.
    EXPECT_EQ(s.scene.camera->transform().position(), Vector3(100, 12, -25 - 10.0f));
}

TEST(Loader, TheLaterStartLineWins) {
    LevelWorld w;
    LoaderScene s;
    EXPECT_EQ(s.Load("two_starts.xml"), Vector3(100, 10, -10));
    // The road is lower than the start lines, which are not roads.
    EXPECT_FLOAT_EQ(s.scene.failPlane->transform().position().y, 10 - 3 - 35.0f);
}

struct NoStartCase {
    const char* fixture;
};

class LoaderWithoutStart : public testing::TestWithParam<NoStartCase> {};

TEST_P(LoaderWithoutStart, ReturnsNegativeInfinityButBuildsTheTrack) {
    LevelWorld w;
    LoaderScene s;
    EXPECT_TRUE(IsNoStart(s.Load(GetParam().fixture)));
    EXPECT_EQ(s.root().childCount(), 2);
    // The track still stands: the coin count and the fail plane are updated.
    EXPECT_EQ(s.scene.level->totalCoin, 0);
    EXPECT_FLOAT_EQ(s.scene.failPlane->transform().position().y, 10 - 35.0f);
    // No car can ever start on it, and the log says so once.
    std::vector<std::string> errors;
    for (const LogEntry& e : w.log.entries())
        if (e.level == LogLevel::Error) errors.push_back(e.message);
    EXPECT_EQ(errors, std::vector<std::string>{
                          "Level map cannot be played : the map TestMap has no start line with a start point"});
    EXPECT_EQ(s.scene.loader->loadError, "the map TestMap has no start line with a start point");
}

INSTANTIATE_TEST_SUITE_P(Maps, LoaderWithoutStart,
                         testing::Values(NoStartCase{"no_start.xml"}, NoStartCase{"bare_start.xml"}));

struct BadMapCase {
    const char* name;
    const char* fixture;  // null: the map resource does not exist
    const char* message;  // the whole error; with a trailing '*' only its start
};

class LoaderBadMap : public testing::TestWithParam<BadMapCase> {};

TEST_P(LoaderBadMap, LogsTheErrorAndLeavesEverythingAsItWas) {
    const BadMapCase& c = GetParam();
    LevelWorld w;
    LoaderScene s;
    const Vector3 planeBefore = s.scene.failPlane->transform().position();
    const Vector3 start = c.fixture ? s.Load(c.fixture, "Broken") : s.scene.loader->LoadLevelFromFile("Nowhere");

    EXPECT_TRUE(IsNoStart(start));
    std::vector<std::string> errors;
    for (const LogEntry& e : w.log.entries())
        if (e.level == LogLevel::Error) errors.push_back(e.message);
    ASSERT_EQ(errors.size(), 1u);
    std::string expected = c.message;
    if (expected.back() == '*') {
        expected.pop_back();
        EXPECT_EQ(errors[0].rfind(expected, 0), 0u) << errors[0];
        // The map is read before any piece is built, so no piece name is known yet.
        EXPECT_TRUE(errors[0].ends_with("  Piece :")) << errors[0];
    } else {
        EXPECT_EQ(errors[0], expected);
    }
    EXPECT_EQ(s.root().childCount(), 0);
    EXPECT_EQ(s.scene.level->totalCoin, 99);
    EXPECT_EQ(s.scene.failPlane->transform().position(), planeBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, LoaderBadMap,
    testing::Values(
        BadMapCase{"Missing", nullptr,
                   "Error while loading level : the map resource Level/Nowhere does not exist  Piece :"},
        BadMapCase{"NotANumber", "not_a_number.xml",
                   "Error while loading level : 'zero' in element <y> is not a number  Piece :"},
        BadMapCase{"NotXml", "broken.xml", "Error while loading level : the map is not valid XML (*"}),
    [](const testing::TestParamInfo<BadMapCase>& p) { return p.param.name; });

TEST(Loader, AMapMayHoldUpToThePieceLimitAndNoMore) {
    auto mapOf = [](size_t pieces) {
        std::string t = "<LevelData><Pieces>";
        for (size_t i = 0; i < pieces; ++i) t += "<ps><n>Road</n></ps>";
        return t + "</Pieces></LevelData>";
    };
    EXPECT_EQ(ParseLevelData(mapOf(kMaxMapPieces)).Pieces.size(), kMaxMapPieces);
    EXPECT_THROW(ParseLevelData(mapOf(kMaxMapPieces + 1)), LevelFormatError);

    // Refused whole: not one piece of it is built.
    LevelWorld w;
    LoaderScene s;
    Resources::SetTextOverride("Level/Huge", mapOf(kMaxMapPieces + 1));
    EXPECT_TRUE(IsNoStart(s.scene.loader->LoadLevelFromFile("Huge")));
    EXPECT_TRUE(w.log.Contains(
        LogLevel::Error, "Error while loading level : the map has more than 10000 pieces, the most a map may hold  Piece :"));
    EXPECT_EQ(s.root().childCount(), 0);
    EXPECT_EQ(s.scene.level->totalCoin, 99);
}

// One piece of a map written out, with its position and rotation as the map text gives them.
std::string PieceXml(const char* name, const char* x, const char* y, const char* z, const char* rx = "0",
                     const char* rw = "1") {
    return std::string("<ps><p><x>") + x + "</x><y>" + y + "</y><z>" + z + "</z></p><r><x>" + rx +
           "</x><y>0</y><z>0</z><w>" + rw + "</w></r><n>" + name + "</n></ps>";
}

TEST(Loader, PiecesOutsideTheMapRangeAreSkippedAndNeverReachThePhysics) {
    LevelWorld w;
    LoaderScene s;
    const std::string map = "<LevelData><Pieces>" + PieceXml("StartLine", "0", "2", "0") +
                            PieceXml("Road", "1e30", "0", "0") + PieceXml("Road", "NaN", "0", "0") +
                            PieceXml("Coin", "0", "-INF", "0") + PieceXml("Road", "0", "0", "100001") +
                            PieceXml("Road", "0", "0", "10", "0", "1e30") + PieceXml("Road", "0", "0", "10", "nan") +
                            PieceXml("Road", "0", "0", "20") + PieceXml("Road", "-100000", "0", "100000", "0.7072",
                                                                          "0.7072") +
                            "</Pieces></LevelData>";
    Resources::SetTextOverride("Level/Range", map);
    const Vector3 start = s.scene.loader->LoadLevelFromFile("Range");

    EXPECT_EQ(start, Vector3(100, 12, -50));
    ASSERT_EQ(s.root().childCount(), 3);
    EXPECT_EQ(s.root().GetChild(2)->localPosition(), Vector3(-100000, 0, 100000));
    EXPECT_EQ(s.scene.level->totalCoin, 0);
    const std::vector<std::string> expected{
        "Piece out of range : Road (piece 2: position.x is 1e+30, beyond ±100000)",
        "Piece out of range : Road (piece 3: position.x is nan, beyond ±100000)",
        "Piece out of range : Coin (piece 4: position.y is -inf, beyond ±100000)",
        "Piece out of range : Road (piece 5: position.z is 100001, beyond ±100000)",
        "Piece out of range : Road (piece 6: rotation.w is 1e+30, beyond ±1.01)",
        "Piece out of range : Road (piece 7: rotation.x is nan, beyond ±1.01)",
    };
    std::vector<std::string> warnings;
    for (const LogEntry& e : w.log.entries()) {
        EXPECT_NE(e.level, LogLevel::Error) << e.message;
        if (e.level == LogLevel::Warning) warnings.push_back(e.message);
    }
    EXPECT_EQ(warnings, expected);
    // The physics runs on the pieces that were built (the sanitizers would stop a broken world).
    w.world.Step(1.0f);
    EXPECT_EQ(s.root().childCount(), 3);
}

TEST(Loader, WithoutSessionOrFailPlaneStillBuildsTheTrack) {
    LevelWorld w;
    GameObject* controller = GameObject::Create("Loader");
    auto* loader = controller->AddComponent<LoadLevel>();
    loader->levelRoot = &GameObject::Create("LevelRoot", &controller->transform())->transform();
    Resources::SetTextOverride("Level/TestMap", ReadFixture("coins.xml"));

    EXPECT_EQ(loader->LoadLevelFromFile("TestMap"), Vector3(0, 2, 0));
    EXPECT_EQ(loader->levelRoot->childCount(), 5);
}

TEST(Loader, AutomaticLoadReadsItsOwnMapOnTheFirstFrame) {
    LevelWorld w;
    Resources::SetTextOverride("Level/Levelmap", ReadFixture("flat.xml"));
    GameObject* controller = GameObject::Create("Loader");
    auto* loader = controller->AddComponent<LoadLevel>();
    loader->levelRoot = &GameObject::Create("LevelRoot", &controller->transform())->transform();
    loader->autoLoad = true;
    EXPECT_EQ(loader->levelRoot->childCount(), 0);
    w.world.Frame();
    EXPECT_EQ(loader->levelRoot->childCount(), 4);
    EXPECT_EQ(loader->_data.Pieces.size(), 4u);
}

TEST(FailPlaneHeight, WithoutAnyRoadGoesOutOfReach) {
    LevelWorld w;
    GameObject* plane = GameObject::Create("FailPlane");
    plane->transform().set_position(Vector3(3, -20, 4));
    plane->SetActive(false);
    auto* fail = plane->AddComponent<FailPlane>();
    fail->LoadFailPlane();
    EXPECT_EQ(plane->transform().position(), Vector3(3, std::numeric_limits<float>::max(), 4));
    EXPECT_TRUE(plane->activeSelf());
    EXPECT_FALSE(fail->isExploded());
}

TEST(Loader, SavesTheLastMapReadAndReadsItBackTheSame) {
    LevelWorld w;
    LoaderScene s;
    s.Load("run.xml");
    std::filesystem::create_directories(w.dataDir.path() / "Level");
    // An older file is replaced, not appended to.
    std::ofstream(w.dataDir.path() / "Level" / "Levelmap.xml") << "old map text that is much longer than nothing";
    s.scene.loader->SaveLevelInfo();

    Resources::ClearOverrides();
    const std::optional<std::string> saved = Resources::LoadText("Level/Levelmap");
    ASSERT_TRUE(saved);
    const LevelData again = ParseLevelData(*saved);
    ASSERT_EQ(again.Pieces.size(), s.scene.loader->_data.Pieces.size());
    for (size_t i = 0; i < again.Pieces.size(); ++i) {
        EXPECT_EQ(again.Pieces[i].name, s.scene.loader->_data.Pieces[i].name);
        EXPECT_EQ(again.Pieces[i].position, s.scene.loader->_data.Pieces[i].position);
    }
    for (const LogEntry& e : w.log.entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
}

TEST(Loader, ASaveThatCannotBeWrittenIsLogged) {
    LevelWorld w;
    LoaderScene s;
    // No Level folder in the data folder: the file cannot be created.
    s.scene.loader->SaveLevelInfo();
    ASSERT_EQ(w.log.entries().size(), 1u);
    EXPECT_EQ(w.log.entries()[0].level, LogLevel::Error);
    EXPECT_EQ(w.log.entries()[0].message.rfind("Error while saving level info : ", 0), 0u);
}
