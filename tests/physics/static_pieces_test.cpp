// A track's static pieces live in the broadphase only: Bullet's per-step walks (AABB updates,
// islands, activation) see the bodies alone, while rays, overlap tests, contacts and triggers
// still find every piece.

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include "PhysicsTestKit.h"
#include "physics/Physics.h"
#include "physics/PhysicsWorld.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace physics_test;

TEST(StaticPieces, StayOutOfWhatBulletStepsThroughYetMeetEverything) {
    testing_support::TestWorld world;
    constexpr int kPieces = 300;
    std::vector<GameObject*> pieces;
    for (int i = 0; i < kPieces; ++i)
        pieces.push_back(&StaticBox("Piece" + std::to_string(i), {0, -0.5f, i * 20.0f}, {10, 1, 20}));
    auto& gate = StaticBox("Gate", {0, 1, 40 * 20.0f}, {10, 2, 2}, true);
    auto* gateLog = gate.AddComponent<ContactLog>();
    Rigidbody& crate = BodyBox("Crate", {0, 2, 40 * 20.0f}, {1, 1, 1});
    Steps(100);

    btDiscreteDynamicsWorld& bullet = PhysicsWorld::For(crate.gameObject()).bullet();
    EXPECT_EQ(bullet.getNumCollisionObjects(), 1) << "only the crate is stepped";

    // The crate fell through the gate trigger and came to rest on its piece.
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(gateLog->Count("enter"), 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, (kPieces - 1) * 20.0f}, Vector3::down(), hit, 10.0f));
    EXPECT_EQ(hit.collider->gameObject().name(), "Piece" + std::to_string(kPieces - 1));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 100.0f * 20.0f}, 0.5f).size(), 1u);

    // A piece moved by game code is found where it went; a destroyed one is gone.
    pieces[200]->transform().set_position({50, -0.5f, 0});
    ASSERT_TRUE(Physics::Raycast({50, 5, 0}, Vector3::down(), hit, 10.0f));
    EXPECT_EQ(hit.collider->gameObject().name(), "Piece200");
    Destroy(pieces[kPieces - 1]);
    world.Frame();
    EXPECT_FALSE(Physics::Raycast({0, 5, (kPieces - 1) * 20.0f}, Vector3::down(), hit, 10.0f));
    EXPECT_EQ(bullet.getNumCollisionObjects(), 1);
}
