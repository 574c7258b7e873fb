// The route map played through its buttons and markers from the garage: the markers' looks,
// choosing a level by tapping its marker, a locked marker's bounce, a drag that scrolls the
// route and chooses nothing, the page arrows, the boost videos, and the start through the
// loading popup into the level.

#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "content/CareerPilot.h"
#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/RouteMap.h"

using namespace engine;
using menu_test::MenuWorld;

namespace {

// Levels 1 to 3 unlocked, with 3 stars, 1 star and none; level 2 is the current one.
void ThreeLevels(PlayerModel& p) {
    p.dailyReward = true;
    p.currentLevel = 2;
    for (LevelModel& level : p.levelData) {
        // Every level is written, not just the first three, so whatever the model held before
        // cannot leave a further level unlocked.
        level.unlock = level.levelId <= 3;
        level.currentStar = level.levelId == 1 ? 3 : level.levelId == 2 ? 1 : 0;
        // 125 seconds is two minutes and five seconds, which the map's label must show as 02:05.
        if (level.levelId == 2) level.currentTime = 125;
    }
}

// The starting point of the map tests: the garage opened with an edited player, the map entered
// through its button, the markers placed and the camera at rest. The accessors search the scene at
// each call, so they follow a scene change instead of holding on to objects of the old one.
struct RouteWorld {
    explicit RouteWorld(const std::function<void(PlayerModel&)>& edit = ThreeLevels) {
        m.OpenGarage(edit);
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_TRUE(m.Tap("BtnRouteMap"));
        m.w.StepUntil([] { return SceneManager::GetActiveScene().name() == "RouteScene"; }, 1.0f);
        // The scene can be active before its marker controller is found, so the wait checks for
        // null before asking whether the markers are placed.
        m.w.StepUntil([this] { return Markers() && Markers()->placed(); }, 1.0f);
        // The camera's move to the current level's marker.
        m.w.world.Step(1.1f);
    }
    SelectLevel* Map() const { return FindObjectOfType<SelectLevel>(); }
    MarkerController* Markers() const { return FindObjectOfType<MarkerController>(); }
    // Needs placed markers and a level that has one, which levels 1 to 105 do.
    LevelButton& Marker(int level) const { return *Markers()->MarkerOf(level); }
    // Returns false when the marker has no button or the tap could not be made. True says that the
    // button was tapped, not that the level was chosen: a locked marker also returns true.
    bool TapMarker(int level) {
        Button* b = Marker(level).button.get();
        if (!b || !m.tapper.Tap(*b)) return false;
        m.w.world.Frames(3);
        return true;
    }

    MenuWorld m;
};

// Looks at the object's own switch and not at its parents, so an icon can be checked on a far
// marker that is itself off. An unset reference counts as hidden.
bool Shown(const Ref<GameObject>& go) { return go && go->activeSelf(); }

TEST(RouteMap, ThePlacesOfTheMarkersRunAlongTheRouteToItsEnd) {
    const std::vector<Vector3> at = MarkerController::RoutePositions();
    // Places are counted from 0 and levels from 1, so level n stands at place n - 1; the list is
    // two longer than the 105 markers.
    ASSERT_EQ(at.size(), 107u);
    const std::vector<std::pair<size_t, Vector3>> fixed{
        {0, {-7.900009f, 18.8f, 0}}, {1, {10.65999f, 41.2f, 0}}, {2, {44.17992f, 32.96f, 0}},
        {3, {68.25999f, 6.08f, 0}},  {4, {81.14f, 41.52f, 0}},   {10, {202.58f, 1.776f, -40}},
        {103, {2450.42f, 33.84f, 0}}, {104, {2500, 42, 0}},       {105, {2500, 42, 0}},
        {106, {2500, 42, 0}}};
    // Near x 2450 neighbouring floats are about 0.00024 apart, so there this tolerance demands the
    // very same x.
    for (const auto& [i, p] : fixed) EXPECT_LT(Vector3::Distance(at[i], p), 1e-4f) << "place " << i;
    // The last three places share x 2500, so strict growth cannot hold to the end of the list and
    // the loop stops at place 103.
    for (size_t i = 1; i < 104; ++i) EXPECT_GT(at[i].x, at[i - 1].x) << "place " << i;
}

TEST(RouteMap, MarkersShowLocksStarsAndTheCurrentLevelWhichTheCameraCentres) {
    RouteWorld r;
    ASSERT_EQ(r.Markers()->markers().size(), 105u);
    // Compares the last two characters, underscore included, so a name ending in _17 would not
    // pass for level 7.
    EXPECT_EQ(r.Marker(7).gameObject().name().substr(r.Marker(7).gameObject().name().size() - 2), "_7");

    LevelButton& first = r.Marker(1);
    // PlayedSprite holds a colour in spite of its name, so a played marker is recognised by its
    // tint.
    EXPECT_EQ(first.Renderer->color, first.PlayedSprite);
    EXPECT_FALSE(Shown(first.IconLock));
    EXPECT_EQ(first.NameLabel->text, "1");
    EXPECT_TRUE(Shown(first.Star3) && !Shown(first.EmptyStar3));

    LevelButton& current = r.Marker(2);
    EXPECT_TRUE(current.ShowsCurrent());
    EXPECT_TRUE(current.selectedAnimation->IsPlaying("MarkerSelected"));
    EXPECT_TRUE(Shown(current.Star1) && !Shown(current.Star2) && Shown(current.EmptyStar2) && Shown(current.EmptyStar3));

    // 4 is the first locked level, and 103 and 105 stand near the route's end, so the locked look
    // must be set on distant markers too.
    for (int level : {4, 103, 105}) {
        LevelButton& locked = r.Marker(level);
        EXPECT_TRUE(locked.ShowsLocked()) << level;
        EXPECT_TRUE(Shown(locked.IconLock)) << level;
        EXPECT_FALSE(locked.NameLabel->gameObject().activeSelf()) << level;
    }
    EXPECT_NEAR(r.Map()->cameraRouteX(), MarkerController::RoutePositions()[1].x, 0.01f);
    EXPECT_EQ(r.Map()->LevelLabel->text, "LEVEL 2");
    EXPECT_EQ(r.Map()->YourTimeLabel->text, "02:05");
    // Far markers are off until the view comes near them.
    EXPECT_TRUE(r.Marker(2).gameObject().activeSelf());
    EXPECT_FALSE(r.Marker(60).gameObject().activeSelf());
}

TEST(RouteMap, TappingAMarkerChoosesItsLevelOnceAndALockedOneBounces) {
    RouteWorld r;
    ASSERT_TRUE(r.TapMarker(1));
    EXPECT_EQ(r.m.Player().currentLevel, 1);
    // Stored() is read beside Player() to show that the choice was saved and not just held in
    // memory.
    EXPECT_EQ(r.m.Stored().currentLevel, 1);
    EXPECT_TRUE(r.Marker(1).ShowsCurrent());
    EXPECT_TRUE(r.Marker(1)._selected);
    EXPECT_EQ(r.Marker(2).Renderer->color, r.Marker(2).PlayedSprite);
    EXPECT_FALSE(r.Marker(2).selectedAnimation->isPlaying());
    EXPECT_EQ(r.Map()->LevelLabel->text, "LEVEL 1");

    // Again on the chosen one: nothing changes.
    r.m.Player().currentLevel = 3;
    // The 3 written above is a marker value: if the second tap chose level 1 again, it would be
    // overwritten with 1.
    ASSERT_TRUE(r.TapMarker(1));
    EXPECT_EQ(r.m.Player().currentLevel, 3);
    // Put back by hand so that the live model agrees with the map and the store again before the
    // locked marker is tapped.
    r.m.Player().currentLevel = 1;

    ASSERT_TRUE(r.TapMarker(5));
    EXPECT_TRUE(r.Marker(5).wrongAnimation->IsPlaying("MapMarkerBounce"));
    EXPECT_EQ(r.m.Stored().currentLevel, 1);
    EXPECT_TRUE(r.Marker(5).ShowsLocked());
    EXPECT_EQ(r.Map()->LevelLabel->text, "LEVEL 1");
}

TEST(RouteMap, ADragScrollsTheRouteWithTheFingerAndChoosesNothing) {
    RouteWorld r;
    const float before = r.Map()->cameraRouteX();
    // A finger down on level 1's marker, 10 pixels a frame to the left for 5 frames, then up.
    const Vector2 start = content::Tapper::ScreenCentre(*r.Marker(1).button);
    int frame = 0;
    // The hook supplies one finger state per call. It removes finger 3 before adding the new
    // state, so there is one entry for it at a time, and after its last call with a touch the
    // finger is gone. Other fingers are left alone.
    Engine::inputHook = [&] {
        InputState& s = InputWriter::State();
        std::erase_if(s.touches, [](const Touch& t) { return t.fingerId == 3; });
        if (frame > 6) return;
        Touch t;
        t.fingerId = 3;
        // Calls 0 to 5 move the finger from 0 to 50 pixels; call 6 lifts it where call 5 left it,
        // so the release adds no movement.
        t.position = {start.x - 10.0f * static_cast<float>(std::min(frame, 5)), start.y};
        t.phase = frame == 0 ? TouchPhase::Began : frame == 6 ? TouchPhase::Ended : TouchPhase::Moved;
        s.touches.push_back(t);
        ++frame;
    };
    // Seven frames carry the touch, from Began to Ended, and the eighth runs with the finger gone.
    r.m.w.world.Frames(8);
    r.m.w.world.Step(0.6f);
    // 50 pixels, ten times, by the sensitivity 0.2, on the rig scaled 0.1: 10 route units.
    EXPECT_NEAR(r.Map()->cameraRouteX(), before + 10.0f, 0.05f);
    EXPECT_EQ(r.m.Player().currentLevel, 2) << "the drag chose nothing";
    EXPECT_TRUE(r.Marker(2).ShowsCurrent());
}

TEST(RouteMap, ADragThatWouldTakeTheCameraPastTheRoutesStartMovesNothing) {
    RouteWorld r([](PlayerModel& p) {
        ThreeLevels(p);
        p.currentLevel = 1;
    });
    const float before = r.Map()->cameraRouteX();
    // The refusal can be tested only from the first marker, at x -7.9, so a camera that starts
    // elsewhere ends the test.
    ASSERT_NEAR(before, MarkerController::RoutePositions()[0].x, 0.01f);
    // One move of 70 pixels to the right asks for 14 route units before the first marker.
    int frame = 0;
    Engine::inputHook = [&] {
        InputState& s = InputWriter::State();
        std::erase_if(s.touches, [](const Touch& t) { return t.fingerId == 3; });
        if (frame > 2) return;
        Touch t;
        t.fingerId = 3;
        // The finger jumps from 300 to 370 in one move and is lifted at 370, so the whole drag is
        // a single request.
        t.position = {frame == 0 ? 300.0f : 370.0f, 540.0f};  // over the sea left of the route
        t.phase = frame == 0 ? TouchPhase::Began : frame == 2 ? TouchPhase::Ended : TouchPhase::Moved;
        s.touches.push_back(t);
        ++frame;
    };
    r.m.w.world.Frames(4);
    r.m.w.world.Step(0.6f);
    // A camera that followed the finger would stand near -21.9 instead of -7.9.
    EXPECT_NEAR(r.Map()->cameraRouteX(), before, 0.01f);
}

TEST(RouteMap, ThePageArrowsMoveTheCameraAPageAtATimeAndTheViewFollows) {
    RouteWorld r;
    ASSERT_TRUE(r.m.Tap("NextPage"));
    r.m.w.world.Step(1.1f);
    EXPECT_NEAR(r.Map()->cameraRouteX(), 316.0f, 0.01f);
    EXPECT_EQ(r.Map()->page(), 1);
    // The route stands so that the camera's x is in the middle of the screen.
    const float middle = static_cast<float>(Input::screenWidth) * 0.5f;
    const Vector3 onScreen = r.Map()->route->TransformPoint(Vector3(316.0f, 0, 0));
    EXPECT_NEAR(onScreen.x, middle, 0.5f);
    // Marker 1 stands at about -7.9, some 324 units from the camera at 316.
    EXPECT_FALSE(r.Marker(1).gameObject().activeSelf());
    for (int level = 1; level <= 105; ++level) {
        const float x = MarkerController::RoutePositions()[static_cast<size_t>(level - 1)].x;
        // Markers within 100 route units of the camera have to be on. Those farther away are left
        // open, so the test does not fix the exact distance at which they are switched off.
        if (std::fabs(x - 316.0f) < 100.0f) {
            EXPECT_TRUE(r.Marker(level).gameObject().activeSelf()) << level;
        }
    }
    ASSERT_TRUE(r.m.Tap("PrevPage"));
    // One press is enough to go back from page 1. The second asks for a page before the first one,
    // and the camera must still end at that page's x of 50.
    ASSERT_TRUE(r.m.Tap("PrevPage"));
    r.m.w.world.Step(1.1f);
    EXPECT_NEAR(r.Map()->cameraRouteX(), 50.0f, 0.01f);
    EXPECT_TRUE(r.Marker(1).gameObject().activeSelf());
}

TEST(RouteMap, BoostVideosStockOneEachOnlyWhenWatchedToTheEnd) {
    RouteWorld r;
    ASSERT_TRUE(r.m.Tap("ClaimX2"));
    EXPECT_EQ(r.m.rewardsAsked, std::vector<std::string>{"Route_x2"});
    // A video reported as not watched to the end must leave the stock at 0, and the next one has
    // to be asked for with a new tap.
    AdsLink::CompleteReward(false);
    EXPECT_EQ(r.m.Player().x2coin, 0);
    ASSERT_TRUE(r.m.Tap("ClaimX2"));
    AdsLink::CompleteReward(true);
    // The same video reported a second time on purpose: the stock must stay at 1, as a request
    // pays once.
    AdsLink::CompleteReward(true);
    EXPECT_EQ(r.m.Stored().x2coin, 1);
    EXPECT_EQ(r.Map()->X2CountLabel->text, "1");
    ASSERT_TRUE(r.m.Tap("ClaimMagnet"));
    AdsLink::CompleteReward(true);
    EXPECT_EQ(r.m.Stored().magnet, 1);
    EXPECT_EQ(r.Map()->MagnetCountLabel->text, "1");
}

// One value of the setting with the complete list of interstitial requests expected for it, in
// order.
struct StartCase {
    int showInterRoute;
    std::vector<std::string> inters;
};

class RouteStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(RouteStart, PlayOpensTheLoadingPopupAndTheChosenLevel) {
    const StartCase c = GetParam();
    // The setting goes in through the edit, so it is in the player's data before the garage and
    // the map are opened.
    RouteWorld r([&](PlayerModel& p) {
        ThreeLevels(p);
        p.remoteConfig.ShowInterRoute = c.showInterRoute;
    });
    ASSERT_TRUE(r.TapMarker(3));
    Button* play = MenuWorld::FindButton("StartButton");
    ASSERT_NE(play, nullptr);
    // The play handler is called directly below, so this is what shows that a finger could have
    // hit the button.
    ASSERT_TRUE(content::Tapper::Reachable(*play));
    // As its tap does; the level scene replaces the map at the end of that frame.
    SelectLevel* map = r.Map();
    map->OnNextClick();
    EXPECT_EQ(r.m.Current(), popup::Loading);
    // A second press before the scene has changed must not start the level again: with the setting
    // at 1 the list below holds one Start_level, not two.
    map->OnNextClick();
    r.m.w.world.Frames(3);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "MainScene");
    ASSERT_TRUE(LevelController::Instance);
    EXPECT_EQ(LevelController::Instance->currentLevel, 3);
    EXPECT_EQ(r.m.intersAsked, c.inters);
}

INSTANTIATE_TEST_SUITE_P(ShowInterRoute, RouteStart,
                         ::testing::Values(StartCase{1, {"Start_level"}}, StartCase{0, {}}),
                         [](const auto& c) { return "ShowInterRoute" + std::to_string(c.param.showInterRoute); });

TEST(RouteMap, TheGarageButtonGoesBackToTheGarage) {
    RouteWorld r;
    ASSERT_TRUE(r.m.Tap("GarageButton"));
    r.m.w.StepUntil([] { return SceneManager::GetActiveScene().name() == "GarageScene"; }, 1.0f);
    // The wait's own result is not checked; comparing the name here reports which scene was active
    // if the change did not come.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "GarageScene");
}

// The career's way through the route map is a player's: the garage's button, a tap on the
// level's marker, and PLAY; and on the complete popup, the next level.
TEST(RouteMap, TheCareerChoosesItsLevelsOnTheRouteMapThroughItsButtons) {
    content_test::ContentWorld w;
    PopupLink::standIn = nullptr;
    content::CareerPilot career(1);
    career.useRouteMap = true;
    // The pilot writes its input from within the frame through this hook and looks at the outcome
    // in AfterFrame, so the loop must call AfterFrame once after each Frame.
    Engine::inputHook = [&] { career.WriteInput(InputWriter::State()); };
    w.world.Load(content::FirstSceneName());
    // The limit of 7200 frames keeps a stuck career from running for ever; the assertion after the
    // loop then tells where it stood.
    for (int frame = 0; frame < 60 * 120 && !career.finished(); ++frame) {
        w.world.Frame();
        career.AfterFrame();
    }
    ASSERT_TRUE(career.finished()) << career.Where();
    EXPECT_FALSE(career.failed()) << career.error();
    ASSERT_EQ(career.summaries().size(), 1u);
    EXPECT_NE(career.summaries()[0].find(R"("level":1,"result":"finished")"), std::string::npos) << career.summaries()[0];
    const auto& pressed = career.pressed();
    // Gives the index of the first press with that name, or the list's size when there was none.
    // Both asserts below compare with the size for that reason.
    auto at = [&](const std::string& name) { return std::find(pressed.begin(), pressed.end(), name) - pressed.begin(); };
    const auto map = at("BtnRouteMap"), start = at("StartButton");
    ASSERT_LT(map, static_cast<long>(pressed.size()));
    ASSERT_LT(start, static_cast<long>(pressed.size()));
    // This order also makes the range searched below a valid one, from the map button to the play
    // button.
    EXPECT_LT(map, start);
    EXPECT_EQ(at("BtnStart"), static_cast<long>(pressed.size())) << "the popup was never opened";
    // Only presses between the two buttons count. A marker's name ends in an underscore and its
    // level, so _1 matches level 1 but not 11 or 101.
    const bool tappedMarker = std::any_of(pressed.begin() + map, pressed.begin() + start,
                                          [](const std::string& n) { return n.ends_with("_1"); });
    EXPECT_TRUE(tappedMarker);
}

}  // namespace
