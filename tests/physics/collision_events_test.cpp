// Solid contacts: a collision enter once when contact begins, with where and how hard.

#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace physics_test;

class Collisions : public ::testing::Test {
protected:
    testing_support::TestWorld world;
    ContactLog* floorLog = nullptr;
    Rigidbody* crate = nullptr;
    ContactLog* crateLog = nullptr;
    void SetUp() override {
        auto& floor = StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
        floorLog = floor.AddComponent<ContactLog>();
        crate = &BodyBox("Crate", {0, 5.5f, 0}, {1, 1, 1}, 2.0f);
        crateLog = crate->gameObject().AddComponent<ContactLog>();
    }
};

TEST_F(Collisions, LandingReportsOneEnterToBothSides) {
    Steps(150);
    EXPECT_EQ(crateLog->Count("hit"), 1);
    EXPECT_EQ(floorLog->Count("hit"), 1);
    EXPECT_EQ(crateLog->events.front(), "hit Floor");
    EXPECT_EQ(floorLog->events.front(), "hit Crate");
    // It rests on the floor.
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(crate->velocity().magnitude(), 0.0f, 0.05f);
}

TEST_F(Collisions, TheCollisionSaysWhoWhereAndHowFast) {
    Steps(150);
    ASSERT_EQ(crateLog->hits.size(), 1u);
    const Collision& c = crateLog->hits.front();
    EXPECT_EQ(c.gameObject->name(), "Floor");
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.transform, &c.gameObject->transform());
    EXPECT_NEAR(c.point.y, 0.0f, 0.1f);
    // The normal pushes the crate up, away from the floor.
    EXPECT_GT(c.normal.y, 0.9f);
    // A 5 m drop lands at about sqrt(2 g h) = 9.9 m/s; the floor comes up at it.
    EXPECT_NEAR(c.relativeVelocity.y, 9.9f, 0.6f);

    const Collision& f = floorLog->hits.front();
    EXPECT_EQ(f.rigidbody, crate);
    EXPECT_LT(f.normal.y, -0.9f);
    EXPECT_NEAR(f.relativeVelocity.y, -9.9f, 0.6f);
    EXPECT_FALSE(f.contacts.empty());
}

TEST_F(Collisions, ContactThatEndsAndBeginsAgainReportsAgain) {
    Steps(150);
    crate->set_velocity({0, 6, 0});
    Steps(100);
    EXPECT_EQ(crateLog->Count("hit"), 2);
}

TEST(CollisionRules, KinematicAgainstStaticMakesNoContact) {
    testing_support::TestWorld world;
    auto& floor = StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto* log = floor.AddComponent<ContactLog>();
    auto& lift = BodyBox("Lift", {0, 0.2f, 0}, {2, 1, 2});
    lift.set_isKinematic(true);
    Steps(10);
    EXPECT_TRUE(log->events.empty());
    EXPECT_NEAR(lift.transform().position().y, 0.2f, 1e-5f);
}
