// The autopilot's driving line and its manners: the line follows the road wherever the level
// root stands, gives obstacles a wide berth without leaving the lane, slows for curves, and
// the driver hands the axes back when detached and backs out when held up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ContentWorld.h"
#include "content/PieceShapes.h"
#include "content/TrackBuilder.h"
#include "content/TrackPath.h"
#include "physics/Collider.h"

using namespace engine;
using namespace content;
using content_test::ContentWorld;

namespace {

LevelData ShippedMap(int level) {
    return ParseLevelData(*Resources::LoadText("Level/Level" + std::to_string(level + 2)));
}

float HorizontalDistance(Vector3 a, Vector3 b) {
    Vector3 d = a - b;
    d.y = 0;
    return d.magnitude();
}

}  // namespace

TEST(TrackPath, FollowsTheRoadPiecesInMapOrderUnderTheLevelRoot) {
    TrackBuilder t;
    t.Road("StartLine").Overlay("Coin", 10).Road("CurveRight").Road("Road20");
    LevelData map = t.Build();
    // A piece the game does not know is left out, as the loader leaves it out.
    PieceData unknown;
    unknown.name = std::string("Loop");
    map.Pieces.insert(map.Pieces.begin() + 1, unknown);

    ContentWorld w;
    w.world.Load("MainScene");
    GameObject* root = GameObject::Create("Root");
    root->transform().set_position({100, 4, 0});
    root->transform().set_rotation(Quaternion::Euler(0, 90, 0));
    TrackPath path = TrackPath::FromMap(map, &root->transform());

    const float expected = 20.0f + kCurveRadius * Mathf::PI * 0.5f + 20.0f;
    EXPECT_NEAR(path.length(), expected, 1.01f);
    // It starts at the root, heading where the root faces (+X), and ends heading -Z after the
    // right turn.
    EXPECT_LT(HorizontalDistance(path.points().front().position, {100, 4, 0}), 1e-3f);
    EXPECT_NEAR(path.points().front().heading.x, 1.0f, 1e-4f);
    EXPECT_NEAR(path.points().back().heading.z, -1.0f, 1e-3f);
    const Vector3 end = root->transform().TransformPoint(t.end().position);
    EXPECT_LT(HorizontalDistance(path.points().back().position, end), 1.1f);
    // Spaced evenly, without a jump anywhere.
    for (size_t i = 1; i < path.points().size(); ++i)
        ASSERT_LT(HorizontalDistance(path.points()[i].position, path.points()[i - 1].position), 1.05f);
}

TEST(TrackPath, SlowsForCurvesAndKeepsTheJumpStraight) {
    TrackBuilder t;
    t.Road("Road40").Road("CurveLeft").Road("Road20").Road("Ramp").Road("Landing");
    TrackPath path = TrackPath::FromMap(t.Build(), nullptr);
    const float straight = path.At(20).speed;
    const float curve = path.At(60).speed;
    EXPECT_LT(curve, straight);
    const PathPoint& kicker = path.At(40 + kCurveRadius * Mathf::PI * 0.5f + 20 + 5);
    EXPECT_TRUE(kicker.jump);
    EXPECT_GT(kicker.minimumSpeed, 0.0f);
    EXPECT_FALSE(path.At(20).jump);
}

TEST(TrackPath, PassesEveryShippedObstacleWithRoomAndStaysInTheLane) {
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const LevelData map = ShippedMap(level);
        const TrackPath path = TrackPath::FromMap(map, nullptr);
        ASSERT_FALSE(path.empty());
        for (const PathPoint& p : path.points()) ASSERT_LE(std::fabs(p.lateral), kLaneWidth * 0.5f - 1.0f);
        int obstacles = 0;
        for (const PieceData& piece : map.Pieces) {
            if (piece.name != "Obstacle") continue;
            ++obstacles;
            float closest = 1e9f;
            for (const PathPoint& p : path.points()) closest = std::min(closest, HorizontalDistance(p.line(), piece.position));
            // Half the obstacle's width, half a car's and a margin.
            EXPECT_GT(closest, 1.5f + 1.0f + 1.0f);
        }
        EXPECT_GE(obstacles, 1);
    }
}

TEST(Autopilot, LeavesTheAxesAloneWhenDetachedAndHoldsStillWithoutACar) {
    ContentWorld w;
    w.world.Load("MainScene");
    Autopilot pilot;
    InputState state;
    state.vertical = 0.7f;
    state.horizontal = -0.4f;
    pilot.WriteInput(state);
    EXPECT_EQ(state.vertical, 0.7f);
    EXPECT_EQ(state.horizontal, -0.4f);

    // No boot object: the level builds nothing and spawns no car.
    pilot.Attach();
    w.world.Frame();
    pilot.WriteInput(state);
    EXPECT_EQ(state.vertical, 0.0f);
    EXPECT_EQ(state.horizontal, 0.0f);

    pilot.Detach();
    state.vertical = 0.5f;
    pilot.WriteInput(state);
    EXPECT_EQ(state.vertical, 0.5f);
}

TEST(Autopilot, DrivesOnlyThroughTheAxesWithinTheirRange) {
    ContentWorld w;
    LevelController& level = w.Play(1);
    w.Autopilot();
    float lowest = 0.0f, highest = 0.0f;
    bool steered = false;
    for (int frame = 0; frame < 60 * 12; ++frame) {
        w.world.Frame();
        const InputState& s = InputWriter::State();
        lowest = std::min({lowest, s.vertical, s.horizontal});
        highest = std::max({highest, s.vertical, s.horizontal});
        steered = steered || std::fabs(s.horizontal) > 0.1f;
    }
    EXPECT_GE(lowest, -1.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_TRUE(steered) << "the first curve comes within twelve seconds";
    EXPECT_GT(w.pilot.progress(), 100.0f);
    EXPECT_TRUE(level.countTime) << "the car crossed the start line's clock";
}

TEST(Autopilot, BacksOutWhenSomethingBlocksTheRoad) {
    ContentWorld w;
    LevelController& level = w.Play(1);
    // A wall across the road a few metres ahead of the start point.
    GameObject* wall = GameObject::Create("Wall");
    wall->transform().set_position(level.startPosition() + Vector3(0, 1, 14));
    wall->AddComponent<BoxCollider>(Vector3(kRoadWidth, 2, 1));
    w.Autopilot();

    float slowest = 0.0f;
    bool reversed = false;
    for (int frame = 0; frame < 60 * 9; ++frame) {
        w.world.Frame();
        if (VehicleController* car = w.Car()) slowest = std::min(slowest, car->speed());
        reversed = reversed || w.pilot.lastThrottle() <= -1.0f;
    }
    EXPECT_TRUE(reversed);
    EXPECT_LT(slowest, -0.5f) << "the car rolled back";
    EXPECT_LT(w.Car()->transform().position().z, wall->transform().position().z);
}
