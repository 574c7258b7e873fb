// The shipped maps of levels 1 to 3: they parse, every piece has its template, the road runs
// edge to edge from a start line facing the way cars spawn to a finish line, the track never
// runs into itself, and every coin, checkpoint and obstacle stands on the road.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "content/Content.h"
#include "content/PieceShapes.h"
#include "content/TrackBuilder.h"
#include "engine/Resources.h"
#include "engine/Templates.h"
#include "level/LevelData.h"

using namespace engine;
using namespace content;

namespace {

// Level n plays the map "Level" + (n + 2).
LevelData ShippedMap(int level) {
    std::optional<std::string> text = Resources::LoadText("Level/Level" + std::to_string(level + 2));
    if (!text) throw std::runtime_error("no map for level " + std::to_string(level));
    return ParseLevelData(*text);
}

struct RoadPiece {
    const PieceShape* shape;
    TrackPose pose;
};

float YawOf(Quaternion q) {
    Vector3 f = q * Vector3::forward();
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

std::vector<RoadPiece> RoadPieces(const LevelData& map) {
    std::vector<RoadPiece> out;
    for (const PieceData& p : map.Pieces) {
        const PieceShape* shape = FindPieceShape(p.name.value_or(""));
        if (shape && IsRoadPiece(*shape)) out.push_back({shape, {p.position, YawOf(p.rotation)}});
    }
    return out;
}

// Centre-line points of a road piece in map space.
std::vector<Vector3> CentreLine(const RoadPiece& piece) {
    std::vector<Vector3> points;
    for (float d = 0.0f; d <= piece.shape->length; d += 2.0f) {
        Vector3 p = piece.pose.Apply(PointAlong(*piece.shape, d).position);
        p.y = piece.pose.position.y;
        points.push_back(p);
    }
    return points;
}

class ShippedMap_ : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { RegisterContent(); }
};

}  // namespace

TEST_P(ShippedMap_, EveryPieceHasItsTemplate) {
    const LevelData map = ShippedMap(GetParam());
    ASSERT_FALSE(map.Pieces.empty());
    for (const PieceData& p : map.Pieces) {
        ASSERT_TRUE(p.name.has_value());
        EXPECT_TRUE(Templates::Exists("GameItem/" + *p.name)) << *p.name;
        EXPECT_NE(FindPieceShape(*p.name), nullptr) << *p.name;
    }
}

TEST_P(ShippedMap_, RoadRunsEdgeToEdgeFromStartToFinish) {
    const std::vector<RoadPiece> road = RoadPieces(ShippedMap(GetParam()));
    ASSERT_GE(road.size(), 3u);
    EXPECT_EQ(road.front().shape->kind, PieceKind::Start);
    // The car spawns facing the level's own forward, so the start line must face it too.
    EXPECT_NEAR(road.front().pose.yaw, 0.0f, 0.01f);
    EXPECT_EQ(road.back().shape->kind, PieceKind::Finish);
    for (size_t i = 1; i < road.size(); ++i) {
        const RoadPiece& prev = road[i - 1];
        const Vector3 exit = prev.pose.Apply(prev.shape->exitPosition);
        SCOPED_TRACE("piece " + std::to_string(i) + " " + std::string(road[i].shape->name));
        EXPECT_LT(Vector3::Distance(exit, road[i].pose.position), 0.01f);
        EXPECT_NEAR(Mathf::DeltaAngle(prev.pose.yaw + prev.shape->exitYaw, road[i].pose.yaw), 0.0f, 0.01f);
        EXPECT_NE(road[i].shape->kind, PieceKind::Start) << "one start line only";
        if (i + 1 < road.size()) {
            EXPECT_NE(road[i].shape->kind, PieceKind::Finish) << "the finish ends the track";
        }
        // A jump always lands on its landing slope.
        if (prev.shape->kind == PieceKind::Ramp) {
            EXPECT_EQ(road[i].shape->kind, PieceKind::Landing);
        }
    }
}

TEST_P(ShippedMap_, TrackNeverRunsIntoItself) {
    const std::vector<RoadPiece> road = RoadPieces(ShippedMap(GetParam()));
    std::vector<std::vector<Vector3>> lines;
    for (const RoadPiece& p : road) lines.push_back(CentreLine(p));
    // Pieces that do not follow each other keep a full road width and a margin apart.
    for (size_t a = 0; a < lines.size(); ++a)
        for (size_t b = a + 2; b < lines.size(); ++b)
            for (Vector3 pa : lines[a])
                for (Vector3 pb : lines[b])
                    ASSERT_GT(Vector3::Distance(pa, pb), kRoadWidth + 2.0f) << "pieces " << a << " and " << b;
}

TEST_P(ShippedMap_, OverlaysStandOnTheRoad) {
    const LevelData map = ShippedMap(GetParam());
    const std::vector<RoadPiece> road = RoadPieces(map);
    for (const PieceData& p : map.Pieces) {
        const PieceShape* shape = FindPieceShape(p.name.value_or(""));
        if (!shape || IsRoadPiece(*shape)) continue;
        float nearest = 1e9f;
        float height = 0.0f;
        for (const RoadPiece& r : road)
            for (float d = 0.0f; d <= r.shape->length; d += 0.25f) {
                Vector3 c = r.pose.Apply(PointAlong(*r.shape, d).position);
                Vector3 flat = c - p.position;
                flat.y = 0;
                if (flat.magnitude() < nearest) {
                    nearest = flat.magnitude();
                    height = c.y;
                }
            }
        SCOPED_TRACE(*p.name);
        // Within the lane, clear of the rails, and on the driving surface.
        EXPECT_LT(nearest, kLaneWidth * 0.5f - 0.5f);
        EXPECT_NEAR(p.position.y, height, 0.05f);
    }
}

TEST_P(ShippedMap_, LengthSuitsAShortLevel) {
    const std::vector<RoadPiece> road = RoadPieces(ShippedMap(GetParam()));
    float length = 0.0f;
    for (const RoadPiece& r : road) length += r.shape->length;
    // Half a minute or so at 20 m/s: long enough to be a level, short enough to replay.
    EXPECT_GT(length, 400.0f);
    EXPECT_LT(length, 800.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedMap_, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& param) { return "Level" + std::to_string(param.param); });

TEST(ShippedMaps, TogetherUseEveryKindOfPiece) {
    RegisterContent();
    std::set<PieceKind> kinds;
    std::set<std::string> overlays;
    for (int level = 1; level <= 3; ++level)
        for (const PieceData& p : ShippedMap(level).Pieces)
            if (const PieceShape* s = FindPieceShape(p.name.value_or(""))) {
                kinds.insert(s->kind);
                if (!IsRoadPiece(*s)) overlays.insert(std::string(s->name));
            }
    for (PieceKind k : {PieceKind::Straight, PieceKind::Curve, PieceKind::Ramp, PieceKind::Landing, PieceKind::Start,
                        PieceKind::Finish})
        EXPECT_TRUE(kinds.count(k)) << static_cast<int>(k);
    EXPECT_EQ(overlays, (std::set<std::string>{"Checkpoint", "Coin", "Obstacle"}));
}

TEST(TrackBuilder, FourQuarterTurnsComeBackToTheStart) {
    TrackBuilder t;
    for (int i = 0; i < 4; ++i) t.Road("CurveRight");
    EXPECT_LT(t.end().position.magnitude(), 1e-3f);
    EXPECT_NEAR(t.end().yaw, 0.0f, 1e-3f);
    // Left turns go round the other way: after one the track heads -X.
    TrackBuilder left;
    left.Road("CurveLeft");
    EXPECT_LT(Vector3::Distance(left.end().position, {-kCurveRadius, 0, kCurveRadius}), 1e-3f);
    EXPECT_NEAR(left.end().yaw, 270.0f, 1e-3f);
}

TEST(TrackBuilder, OverlaysFollowTheRoadTheyStandOn) {
    TrackBuilder t;
    t.Road("Road20").Road("CurveRight").Overlay("Coin", kCurveRadius * Mathf::PI * 0.25f, 2.0f);
    const PieceData& coin = t.data().Pieces.back();
    // Half way round a right turn that started at z = 20, two metres right of the centre line,
    // which on a right turn is towards the turn's centre.
    const float a = Mathf::PI * 0.25f;
    const Vector3 centre{kCurveRadius, 0, 20.0f};
    const Vector3 expected = centre + Vector3(-std::cos(a), 0, std::sin(a)) * (kCurveRadius - 2.0f);
    EXPECT_LT(Vector3::Distance(coin.position, expected), 1e-3f);
    EXPECT_NEAR(YawOf(coin.rotation), 45.0f, 1e-2f);
}

TEST(TrackBuilder, RefusesPiecesItCannotPlace) {
    TrackBuilder t;
    EXPECT_THROW(t.Overlay("Coin", 5), std::invalid_argument);  // nothing to stand on yet
    EXPECT_THROW(t.Road("Coin"), std::invalid_argument);
    EXPECT_THROW(t.Road("Loop"), std::invalid_argument);
    t.Road("Road10");
    EXPECT_THROW(t.Overlay("Road10", 5), std::invalid_argument);
    EXPECT_EQ(t.data().Pieces.size(), 1u);
}
