// The track piece templates: road pieces are static scenery whose driving surface lies exactly
// where the track layout says (the maps and the autopilot rely on it), and the track objects
// carry the parts their behaviours reach for.

#include <gtest/gtest.h>

#include <string>

#include "content/Content.h"
#include "content/PieceShapes.h"
#include "content/TrackBuilder.h"
#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/Templates.h"
#include "level/CheckPoint.h"
#include "level/Coin.h"
#include "level/FinishFX.h"
#include "level/FinishPoint.h"
#include "level/Obstacle.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace content;

namespace {

class PieceWorld {
public:
    PieceWorld() {
        RegisterContent();
        SceneManager::Register("PieceTest", [](Scene&) {});
        world.Load("PieceTest");
    }
    GameObject& Place(std::string_view name, Vector3 at = {}, float yaw = 0.0f) {
        const Template* tpl = Templates::Load("GameItem/" + std::string(name));
        if (!tpl) throw std::runtime_error("no template for " + std::string(name));
        GameObject& go = *Instantiate(*tpl, at, Quaternion::Euler(0, yaw, 0));
        return go;
    }
    // The height of the first solid surface below a point high above `at`, if any.
    std::optional<float> SurfaceBelow(Vector3 at) {
        RaycastHit hit;
        if (!Physics::Raycast(at + Vector3(0, 20, 0), Vector3::down(), hit, 40.0f)) return std::nullopt;
        return hit.point.y;
    }
    testing_support::TestWorld world;
};

std::vector<std::string> RoadPieceNames() {
    std::vector<std::string> out;
    // Moving pieces carry bodies and have their own tests (hazard_pieces_test).
    for (const PieceShape& s : PieceShapes())
        if (IsRoadPiece(s) && !IsMovingPiece(s)) out.emplace_back(s.name);
    return out;
}

class RoadPiece : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(RoadPiece, IsStaticSceneryTheLoaderTagsAsRoad) {
    PieceWorld w;
    GameObject& piece = w.Place(GetParam());
    const PieceShape& shape = *FindPieceShape(GetParam());
    if (shape.kind == PieceKind::Start) {
        EXPECT_EQ(piece.tag(), "StartLine");
    } else {
        EXPECT_EQ(piece.tag(), "Untagged");
    }
    EXPECT_TRUE(piece.GetComponentsInChildren<Rigidbody>(true).empty());
    int solid = 0;
    for (Collider* c : piece.GetComponentsInChildren<Collider>(true)) solid += !c->isTrigger();
    EXPECT_GE(solid, 3) << "a deck and two rails at least";
}

TEST_P(RoadPiece, DrivingSurfaceLiesWhereTheLayoutSaysAndRailsLineIt) {
    PieceWorld w;
    // Turned and moved, as the maps place pieces.
    const TrackPose pose{{30, 5, -20}, 90.0f};
    w.Place(GetParam(), pose.position, pose.yaw);
    w.world.Frame();
    const PieceShape& shape = *FindPieceShape(GetParam());
    // The start line's first metre holds the wall behind the grid.
    const float first = shape.kind == PieceKind::Start ? 1.0f : 0.5f;
    for (float d = first; d < shape.length - 0.5f; d += 1.0f) {
        const CentrePoint c = PointAlong(shape, d);
        const Vector3 centre = pose.Apply(c.position);
        const std::optional<float> surface = SurfaceHeight(shape, d);
        const std::optional<float> found = w.SurfaceBelow(centre);
        SCOPED_TRACE("at " + std::to_string(d) + " m");
        if (!surface) {
            EXPECT_FALSE(found) << "the jump's gap is open";
            continue;
        }
        // The kicker's lip stands a little above its slope.
        if (shape.kind == PieceKind::Ramp && d > kRampDeckLength - 0.5f) continue;
        ASSERT_TRUE(found);
        EXPECT_NEAR(*found, pose.position.y + *surface, 0.05f);
        // Rails on both sides of the deck: solid at half their height, nothing just above.
        const Vector3 right = Quaternion::Euler(0, pose.yaw + c.yaw, 0) * Vector3::right();
        for (float side : {-1.0f, 1.0f}) {
            const Vector3 rail = centre + right * (side * kRailOffset);
            const Vector3 railBase{rail.x, pose.position.y, rail.z};
            // A probe wider than the rail, since a curved rail is a hollow shell of triangles.
            const float probe = kRailWidth * 0.6f;
            EXPECT_FALSE(Physics::OverlapSphere(railBase + Vector3(0, kRailHeight * 0.5f, 0), probe).empty());
            // Beside a kicker or a landing slope the probe would touch the slope instead.
            if (*surface < 0.01f) {
                EXPECT_TRUE(Physics::OverlapSphere(railBase + Vector3(0, kRailHeight + probe + 0.3f, 0), probe).empty());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, RoadPiece, ::testing::ValuesIn(RoadPieceNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

TEST(TrackObjects, StartLineHasItsStartPointOnTheDeck) {
    PieceWorld w;
    GameObject& start = w.Place("StartLine");
    Transform* point = nullptr;
    for (Transform* child : start.transform().children())
        if (child->gameObject().CompareTag("StartPoint")) point = child;
    ASSERT_NE(point, nullptr) << "a direct child tagged StartPoint";
    EXPECT_NEAR(point->position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(point->position().z, kStartPointDistance, 1e-4f);
}

TEST(TrackObjects, FinishLineHasATriggerAcrossTheLaneAndItsBorderEffect) {
    PieceWorld w;
    GameObject& piece = w.Place("FinishLine");
    FinishPoint* finish = piece.GetComponentInChildren<FinishPoint>(true);
    ASSERT_NE(finish, nullptr);
    auto* box = finish->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    EXPECT_GE(box->size().x, kLaneWidth);
    ASSERT_TRUE(finish->FinishLineBorderVfx);
    EXPECT_NE(finish->FinishLineBorderVfx->GetComponentInChildren<ParticleSystem>(true), nullptr);
    FinishFX* fx = piece.GetComponentInChildren<FinishFX>(true);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->FinishLineBorderVfx.get(), finish->FinishLineBorderVfx.get());
    ASSERT_NE(fx->GetComponent<Collider>(), nullptr);
    EXPECT_TRUE(fx->GetComponent<Collider>()->isTrigger());
    w.world.Frame();
    EXPECT_FALSE(finish->FinishLineBorderVfx->activeSelf()) << "lit only once the line is crossed";
    // The gate stands before the end of the run-off, where the car has room to stop.
    EXPECT_LT(finish->transform().position().z, FindPieceShape("FinishLine")->length * 0.5f);
}

TEST(TrackObjects, CheckpointIsATriggerWithASpinningMarker) {
    PieceWorld w;
    GameObject& piece = w.Place("Checkpoint");
    CheckPoint* checkpoint = piece.GetComponent<CheckPoint>();
    ASSERT_NE(checkpoint, nullptr);
    ASSERT_NE(piece.GetComponent<Collider>(), nullptr);
    EXPECT_TRUE(piece.GetComponent<Collider>()->isTrigger());
    EXPECT_GE(piece.GetComponent<BoxCollider>()->size().x, kLaneWidth);
    ASSERT_TRUE(checkpoint->CheckpointCoin);
    EXPECT_TRUE(checkpoint->CheckpointCoin->IsChildOf(piece.transform()));
    // Not road: the loader must not tag it so.
    EXPECT_NE(piece.tag(), "Untagged");
    EXPECT_NE(piece.tag(), "Road");
}

TEST(TrackObjects, CoinBehaviourSitsOnAChildWithItsTriggerAndRenderer) {
    PieceWorld w;
    GameObject& piece = w.Place("Coin");
    EXPECT_EQ(piece.tag(), "Coin");
    EXPECT_EQ(piece.GetComponent<Coin>(), nullptr);
    Coin* coin = piece.GetComponentInChildren<Coin>(true);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->transform().parent(), &piece.transform());
    auto* box = coin->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    // The disc spins on a child of its own, so the trigger never turns.
    ASSERT_NE(coin->coinRenderer.get(), nullptr);
    EXPECT_EQ(coin->coinRenderer->transform().parent(), &coin->transform());
    EXPECT_EQ(coin->GetComponent<MeshRenderer>(), nullptr);
    // At the height of a car's body, so driving through it touches it.
    EXPECT_GT(coin->transform().position().y, 0.5f);
    EXPECT_LT(coin->transform().position().y, 2.0f);
}

TEST(TrackObjects, ObstacleIsSolidAndLeavesACrashEffect) {
    PieceWorld w;
    GameObject& piece = w.Place("Obstacle");
    Obstacle* obstacle = piece.GetComponent<Obstacle>();
    ASSERT_NE(obstacle, nullptr);
    ASSERT_NE(piece.GetComponent<Collider>(), nullptr);
    EXPECT_FALSE(piece.GetComponent<Collider>()->isTrigger());
    ASSERT_NE(obstacle->crashCar, nullptr);
    GameObject* effect = Instantiate(*obstacle->crashCar);
    ASSERT_NE(effect->GetComponentInChildren<ParticleSystem>(), nullptr);
    EXPECT_NE(piece.tag(), "Untagged");
}
