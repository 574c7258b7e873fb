// The walker moved by game code: it slides along walls and floors instead of passing through
// them, and trigger volumes see it like any body.

#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "physics/CharacterController.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace physics_test;

namespace {
CharacterController& Walker(Vector3 at) {
    auto* go = GameObject::Create("player");
    go->transform().set_position(at);
    return *go->AddComponent<CharacterController>();
}
}  // namespace

TEST(CharacterController, StopsAtAWallAndSlidesAlongIt) {
    testing_support::TestWorld world;
    StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
    StaticBox("Wall", {0, 1, 3}, {20, 2, 1});
    CharacterController& w = Walker({0, 0.05f, 0});
    Steps(1);
    // Straight into the wall: it stops a skin short of the wall's face at z = 2.5.
    Vector3 moved = w.Move({0, 0, 5});
    EXPECT_TRUE(w.collided());
    EXPECT_NEAR(w.transform().position().z, 2.5f - w.radius, 0.05f);
    EXPECT_LT(moved.z, 2.2f);
    // At an angle it keeps the part of the motion along the wall.
    Vector3 before = w.transform().position();
    w.Move({3, 0, 1});
    EXPECT_NEAR(w.transform().position().x - before.x, 3.0f, 0.05f);
    EXPECT_LT(w.transform().position().z, 2.5f - w.radius + 0.01f);
}

TEST(CharacterController, LandsOnTheFloorAndReportsGround) {
    testing_support::TestWorld world;
    StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
    CharacterController& w = Walker({0, 3, 0});
    Steps(1);
    w.Move({0, -10, 0});
    EXPECT_TRUE(w.isGrounded());
    EXPECT_NEAR(w.transform().position().y, 0.0f, 0.05f);
}

TEST(CharacterController, WalksOnAlongAFloorItKeepsPressingInto) {
    // A floor turned about the vertical, as a corridor turned on its way is: its normal is
    // then up only to within rounding.
    for (float yaw : {0.0f, -90.0f, 33.0f}) {
        testing_support::TestWorld world;
        StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40}).transform().set_rotation(Quaternion::Euler(0, yaw, 0));
        CharacterController& w = Walker({0, 0.05f, 0});
        Steps(1);
        // A walk with a little weight on it, as a patrolling walker moves: 1.5 m/s ahead,
        // 0.5 m/s down. Resting on the floor must not stop it.
        const float dt = 1.0f / 60.0f;
        const Vector3 ahead = Quaternion::Euler(0, yaw, 0) * Vector3(0, 0, 1.5f);
        int grounded = 0;
        for (int i = 0; i < 240; ++i) {
            w.Move((ahead + Vector3(0, -0.5f, 0)) * dt);
            if (w.isGrounded()) ++grounded;
        }
        const Vector3 at = w.transform().position();
        EXPECT_NEAR(Vector3(at.x, 0, at.z).magnitude(), 240 * 1.5f * dt, 0.05f) << "yaw " << yaw;
        EXPECT_NEAR(at.y, 0.0f, w.skinWidth + 0.01f) << "yaw " << yaw;
        EXPECT_GT(grounded, 60) << "yaw " << yaw << ": it keeps finding the floor under it";
    }
}

TEST(CharacterController, TriggersSeeItAndADisabledOneDoesNotMove) {
    testing_support::TestWorld world;
    StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
    auto& zone = StaticBox("Zone", {0, 1, 6}, {4, 2, 2}, true);
    auto* log = zone.AddComponent<ContactLog>();
    CharacterController& w = Walker({0, 0.05f, 0});
    Steps(1);
    for (int i = 0; i < 40; ++i) {
        w.Move({0, 0, 0.2f});
        Steps(1);
    }
    EXPECT_EQ(log->Count("enter"), 1);
    EXPECT_EQ(log->Count("exit"), 1);

    w.set_enabled(false);
    Vector3 at = w.transform().position();
    EXPECT_EQ(w.Move({1, 0, 0}), Vector3::zero());
    EXPECT_EQ(w.transform().position(), at);
}
