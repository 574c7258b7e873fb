// The authoring controller: the layout under its container written as a map file with
// template names, in distance order from the start line, under the map number it is set to;
// a failed write keeps the previous file; a loaded map gets the test car, and the test drive
// finishes and crashes without a level session.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ContentWorld.h"
#include "content/MapEditor.h"
#include "content/TrackBuilder.h"
#include "engine/Paths.h"
#include "engine/Templates.h"
#include "level/GenMapController.h"
#include "level/MapWriter.h"

using namespace engine;
using content_test::ContentWorld;

namespace {

struct Authoring {
    Authoring() : previous(Paths::DataDir()) {
        std::filesystem::create_directories(data.path() / "Level");
        Paths::SetDataDir(data.path());
    }
    ~Authoring() { Paths::SetDataDir(previous); }
    std::filesystem::path previous;
    GameObject& Lay(const char* templateName, const std::string& objectName, Vector3 at) {
        GameObject* go = Instantiate(*Templates::Load(std::string("GameItem/") + templateName), container);
        go->set_name(objectName);
        go->transform().set_position(at);
        return *go;
    }
    testing_support::TempDir data;
    Transform* container = nullptr;
    GenMapController* controller = nullptr;
};

std::string Read(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(GenMapController, WritesTemplateNamesInDistanceOrderUnderItsMapNumber) {
    ContentWorld w;
    Authoring a;
    content::SetAuthoringMap(7);
    w.world.Load("MapAuthoring");
    w.world.Frame();
    a.controller = GenMapController::Instance.get();
    ASSERT_NE(a.controller, nullptr);
    EXPECT_EQ(a.controller->level, 7);
    a.container = a.controller->levelContainerRoot.get();
    a.Lay("Road20", "Road20 (12)", {0, 0, 40});
    a.Lay("Road20", "Road20(Clone)", {0, 0, 20});
    a.Lay("StartLine", "StartLine", {0, 0, 0});
    a.Lay("Coin", "Coin (3)", {0, 0, -40});  // as far from the start as the first road piece laid
    a.Lay("Road20", "Road20", {0, 0, 60});
    ASSERT_TRUE(a.controller->SaveLevel());
    // Map number 7 is the game's level 5.
    const LevelData saved = ParseLevelData(Read(a.data.path() / "Level" / "Level7.xml"));
    std::vector<std::string> names;
    for (const PieceData& p : saved.Pieces) names.push_back(*p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"StartLine", "Road20", "Road20", "Coin", "Road20"}));
    EXPECT_EQ(saved.Pieces[1].position.z, 20.0f);
    EXPECT_EQ(saved.Pieces[2].position.z, 40.0f) << "equal distances keep the hierarchy order";
    EXPECT_EQ(saved.Pieces[3].position.z, -40.0f);
    EXPECT_EQ(saved.totalTransitTime, 0.0f);
    content::SetAuthoringMap(3);
}

TEST(GenMapController, AFailedSaveSaysSoOnceAndKeepsThePreviousFile) {
    ContentWorld w;
    Authoring a;
    content::SetAuthoringMap(9);
    w.world.Load("MapAuthoring");
    w.world.Frame();
    a.controller = GenMapController::Instance.get();
    a.container = a.controller->levelContainerRoot.get();
    a.Lay("StartLine", "StartLine", {0, 0, 0});
    // A folder where the map file should go: it cannot be replaced by a file.
    std::filesystem::create_directories(a.data.path() / "Level" / "Level9.xml" / "kept");
    w.log.Clear();
    EXPECT_FALSE(a.controller->SaveLevel());
    int lines = 0;
    for (const LogEntry& e : w.log.entries())
        if (e.level == LogLevel::Error && e.message.rfind("Map not saved: ", 0) == 0) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(std::filesystem::is_directory(a.data.path() / "Level" / "Level9.xml" / "kept"));
    content::SetAuthoringMap(3);
}

TEST(GenMapController, TestDrivesALoadedMapToItsFinishAndCrashesWhenTheCarFalls) {
    ContentWorld w;
    Authoring a;
    {
        content::TrackBuilder t;
        t.Road("StartLine").Road("Road40").Road("FinishLine");
        std::string error;
        ASSERT_TRUE(SaveMapFile(t.Build(), MapFilePath(a.data.path(), 11), error)) << error;
    }
    content::SetAuthoringMap(11);
    w.world.Load("MapAuthoring");
    w.world.Frame();
    GenMapController& c = *GenMapController::Instance;
    c.PrepareLevel(11);
    ASSERT_TRUE(c.car) << "a map with a start line gets the test car";
    EXPECT_EQ(c.car->name(), "The_Bandit");
    c.StartLevel();
    Engine::inputHook = [] { InputWriter::State().vertical = 1.0f; };
    ASSERT_TRUE(w.StepUntil([&] { return c.finished(); }, 20.0f)) << c.car->transform().position().ToString();
    EXPECT_GT(c.timeLevel, 2.0f);
    EXPECT_FALSE(c.isCheckingCrash());
    const float finishedAt = c.timeLevel;
    w.world.Step(1.0f);
    EXPECT_EQ(c.timeLevel, finishedAt) << "the clock stops at the finish";

    // Off the end of a road without a finish: the fall is a crash.
    c.PrepareLevel(11);
    c.StartLevel();
    c.car->transform().set_position({200, -100, 0});
    w.world.Frame();
    EXPECT_TRUE(c.crashed());
    EXPECT_EQ(c.lastFailType(), FAIL_TYPE::OUT_OF_ROAD);
    content::SetAuthoringMap(3);
}
