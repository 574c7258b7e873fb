// Ray casts and overlap queries.

#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestKit.h"
#include "physics/Physics.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace physics_test;

// The tests lean on these faces: the floor's top is at y = 0, the trigger spans y = 2 to 4 above
// the origin, and the wall's near face is at x = 9.5. Resizing a box means reworking the distances
// expected below.
class Queries : public ::testing::Test {
protected:
    testing_support::TestWorld world;
    void SetUp() override {
        StaticBox("Floor", {0, -0.5f, 0}, {50, 1, 50});
        StaticBox("Sensor", {0, 3, 0}, {2, 2, 2}, true);
        auto& wall = StaticBox("Wall", {10, 1, 0}, {1, 2, 10});
        wall.layer = 4;
    }
};

TEST_F(Queries, RayHitsTheNearestSolidAndSkipsTriggers) {
    RaycastHit hit;
    // The direction has length 2, yet the distance must come back as 10: it is measured in world
    // units, not in multiples of the direction.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -2, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Floor");
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, Mathf::Infinity, Physics::kAllLayers, true));
    EXPECT_EQ(hit.collider->gameObject().name(), "Sensor");
}

TEST_F(Queries, RaysStopAtTheirLengthAndRespectLayers) {
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 9.0f));
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 10.5f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    // The mask has one bit per layer. Clearing bit 4 hides the wall, and nothing else lies along
    // this ray.
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit, 100.0f, ~(1u << 4)));
}

TEST_F(Queries, DisabledCollidersAreNotThere) {
    // No step or frame runs between a change and the next ray, so a query must honour it at once.
    auto* wall = FindGameObject("Wall");
    wall->GetComponent<BoxCollider>()->set_enabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, 100.0f));
    wall->GetComponent<BoxCollider>()->set_enabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, 100.0f));
    wall->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, 100.0f));
}

TEST_F(Queries, OverlapSphereFindsWhatItTouches) {
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> n;
        for (Collider* c : cs) n.push_back(c->gameObject().name());
        std::sort(n.begin(), n.end());
        return n;
    };
    EXPECT_EQ(names(Physics::OverlapSphere({0, 2.5f, 0}, 0.5f)), std::vector<std::string>{});
    EXPECT_EQ(names(Physics::OverlapSphere({0, 2.5f, 0}, 0.5f, Physics::kAllLayers, true)),
              std::vector<std::string>{"Sensor"});
    // The sphere dips to y = -0.5 and reaches x = 10, so it cuts both the floor's top and the
    // wall's face.
    EXPECT_EQ(names(Physics::OverlapSphere({9, 0.5f, 0}, 1.0f)), (std::vector<std::string>{"Floor", "Wall"}));
}

// Queries see a static collider where game code last put it, whether the collider's own object,
// an ancestor or a new parent moved it, and however often the world was asked in between.
TEST_F(Queries, StaticCollidersFollowMovesOfTheirAncestors) {
    auto* grand = GameObject::Create("Grand");
    auto* holder = GameObject::Create("Holder", &grand->transform());
    auto& post = StaticBox("Post", {0, 0, 0}, {1, 1, 1});
    post.transform().SetParent(&holder->transform());
    post.transform().set_localPosition({0, 0, 20});
    auto hitsPostAt = [](float x) {
        RaycastHit hit;
        // At y = 0.2 the ray clears the floor. The post is 1 m wide, so it is hit only when it
        // stands within 0.5 m of x.
        return Physics::Raycast({x, 0.2f, 30}, {0, 0, -1}, hit, 100.0f) && hit.collider->gameObject().name() == "Post";
    };
    EXPECT_TRUE(hitsPostAt(0));
    grand->transform().set_position({5, 0, 0});
    EXPECT_FALSE(hitsPostAt(0));
    EXPECT_TRUE(hitsPostAt(5));
    // The offsets add up: 5 from the grandparent and -10 from the holder put the post at x = -5.
    holder->transform().set_localPosition({-10, 0, 0});
    world.Frame();
    EXPECT_TRUE(hitsPostAt(-5));
    auto* other = GameObject::Create("Other");
    other->transform().set_position({12, 0, 0});
    // Passing false keeps the local position (0, 0, 20), so the post jumps to (12, 0, 20) under
    // its new parent.
    post.transform().SetParent(&other->transform(), false);
    EXPECT_TRUE(hitsPostAt(12));
    grand->transform().set_position({0, 0, 0});  // no longer its ancestor
    EXPECT_TRUE(hitsPostAt(12));
}
