// Rigid bodies: forces in each mode, explosions, kinematic switching and static colliders.

#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestKit.h"
#include "engine/Rendering.h"
#include "physics/Physics.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace physics_test;

class Bodies : public ::testing::Test {
protected:
    testing_support::TestWorld world;
};

struct ForceCase {
    ForceMode mode;
    float expectedSpeed;  // after one step, for a vector of 10 on a body of 2 kg
};

class ForceModes : public ::testing::TestWithParam<ForceCase> {
protected:
    testing_support::TestWorld world;
};

TEST_P(ForceModes, ChangeTheVelocityAsTheirUnitsSay) {
    auto& rb = BodyBox("Block", {0, 10, 0}, {1, 1, 1}, 2.0f, false);
    Steps(1);
    rb.AddForce({10, 0, 0}, GetParam().mode);
    Steps(1);
    EXPECT_NEAR(rb.velocity().x, GetParam().expectedSpeed, 1e-3f);
    // Forces last one step only; the velocity stays.
    Steps(1);
    EXPECT_NEAR(rb.velocity().x, GetParam().expectedSpeed, 1e-3f);
}

// A piece that pushes its body as it is built, before the world has taken the body in.
TEST_P(ForceModes, ActAsWellOnABodyThatHasNotSteppedYet) {
    auto& rb = BodyBox("Meteor", {0, 10, 0}, {1, 1, 1}, 2.0f, false);
    rb.AddForce({10, 0, 0}, GetParam().mode);
    Steps(1);
    EXPECT_NEAR(rb.velocity().x, GetParam().expectedSpeed, 1e-3f);
    Steps(1);
    EXPECT_NEAR(rb.velocity().x, GetParam().expectedSpeed, 1e-3f) << "once only";
}

INSTANTIATE_TEST_SUITE_P(AllModes, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::Force, 10.0f / 2.0f * kStep},
                                           ForceCase{ForceMode::Acceleration, 10.0f * kStep},
                                           ForceCase{ForceMode::Impulse, 10.0f / 2.0f},
                                           ForceCase{ForceMode::VelocityChange, 10.0f}));

TEST_F(Bodies, RelativeForceFollowsTheBodysAxes) {
    auto& rb = BodyBox("Block", {0, 10, 0}, {1, 1, 1}, 1.0f, false);
    rb.transform().set_eulerAngles({0, 90, 0});
    Steps(1);
    rb.AddRelativeForce({0, 0, 4}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb.velocity().x, 4.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().z, 0.0f, 1e-4f);
}

struct BlastCase {
    Vector3 bodyAt;
    float upwards;
    Vector3 expected;  // velocity after the blast (impulse 100, radius 10, body 1 kg)
};

class Explosions : public ::testing::TestWithParam<BlastCase> {
protected:
    testing_support::TestWorld world;
};

TEST_P(Explosions, PushAwayAndFadeWithDistance) {
    const BlastCase& c = GetParam();
    auto& rb = BodyBox("Debris", c.bodyAt, {0.5f, 0.5f, 0.5f}, 1.0f, false);
    Steps(1);
    rb.AddExplosionForce(100.0f, {0, 0, 0}, 10.0f, c.upwards, ForceMode::Impulse);
    Vector3 v = rb.velocity();
    EXPECT_NEAR(v.x, c.expected.x, 0.05f);
    EXPECT_NEAR(v.y, c.expected.y, 0.05f);
    EXPECT_NEAR(v.z, c.expected.z, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Explosions,
    ::testing::Values(
        // 2 m away: 100 * (1 - 2/10) = 80 straight away from the blast.
        BlastCase{{2, 0, 0}, 0.0f, {80, 0, 0}},
        // 5 m away: half strength.
        BlastCase{{0, 0, -5}, 0.0f, {0, 0, -50}},
        // Beyond the radius: nothing.
        BlastCase{{11, 0, 0}, 0.0f, {0, 0, 0}},
        // Seen from 2 m below the blast the push tilts upwards: direction (2, 2, 0) / |...|.
        BlastCase{{2, 0, 0}, 2.0f, {80 * 0.70710678f, 80 * 0.70710678f, 0}}));

TEST_F(Bodies, ExplosionWithoutRadiusPushesAtFullStrengthAnywhere) {
    auto& rb = BodyBox("Far", {0, 50, 0}, {1, 1, 1}, 2.0f, false);
    Steps(1);
    rb.AddExplosionForce(10.0f, {0, 0, 0}, 0.0f, 0.0f, ForceMode::Impulse);
    EXPECT_NEAR(rb.velocity().y, 5.0f, 1e-3f);
}

TEST_F(Bodies, KinematicSwitchAtRunTimeHoldsAndReleasesTheMotion) {
    auto& rb = BodyBox("Rock", {0, 20, 0}, {1, 1, 1});
    rb.set_isKinematic(true);
    Steps(25);
    EXPECT_EQ(rb.transform().position(), Vector3(0, 20, 0)) << "a kinematic rock waits";
    rb.set_isKinematic(false);
    Steps(25);
    EXPECT_LT(rb.transform().position().y, 19.0f);
    float falling = rb.velocity().y;
    EXPECT_LT(falling, -4.0f);
    // Held mid-fall, it carries on with the same speed when let go.
    rb.set_isKinematic(true);
    Vector3 heldAt = rb.transform().position();
    Steps(10);
    EXPECT_EQ(rb.transform().position(), heldAt);
    rb.set_isKinematic(false);
    EXPECT_NEAR(rb.velocity().y, falling, 1e-3f);
}

TEST_F(Bodies, AMovingKinematicBodyPushesADynamicOne) {
    StaticBox("Floor", {0, -0.5f, 0}, {50, 1, 50});
    auto& pusher = BodyBox("Pusher", {-3, 0.5f, 0}, {1, 1, 3});
    pusher.set_isKinematic(true);
    auto& box = BodyBox("Box", {0, 0.5f, 0}, {1, 1, 1});
    Steps(10);
    for (int i = 0; i < 50; ++i) {
        pusher.MovePosition(pusher.position() + Vector3{0.1f, 0, 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 2.0f, 1e-3f);
    EXPECT_GT(box.transform().position().x, 2.0f);
}

TEST_F(Bodies, AKinematicBodyLeftStandingSleepsAndWakesWhatItCarriesWhenMoved) {
    auto& lift = BodyBox("Lift", {0, 0, 0}, {6, 0.5f, 6});
    lift.set_isKinematic(true);
    auto& box = BodyBox("Box", {0, 1.0f, 0}, {1, 1, 1});
    // Long enough for the box to settle and fall asleep on the standing lift.
    Steps(250);
    EXPECT_TRUE(lift.IsSleeping());
    EXPECT_TRUE(box.IsSleeping());
    const float restY = box.transform().position().y;
    EXPECT_NEAR(restY, 0.75f, 0.05f);
    // Moved by game code the lift wakes at once, and the box rides up with it.
    for (int i = 0; i < 50; ++i) {
        lift.MovePosition(lift.position() + Vector3{0, 0.02f, 0});
        Steps(1);
        EXPECT_FALSE(lift.IsSleeping()) << "step " << i;
    }
    EXPECT_NEAR(lift.transform().position().y, 1.0f, 1e-3f);
    EXPECT_NEAR(box.transform().position().y, restY + 1.0f, 0.05f);
    // Let alone again, it rests once more.
    Steps(3);
    EXPECT_TRUE(lift.IsSleeping());
}

TEST_F(Bodies, StaticCollidersHoldBodiesAndMoveWhenGameCodeMovesThem) {
    auto& shelf = StaticBox("Shelf", {0, 0, 0}, {4, 0.5f, 4});
    auto& rb = BodyBox("Box", {0, 2, 0}, {1, 1, 1});
    Steps(100);
    EXPECT_NEAR(rb.transform().position().y, 0.75f, 0.05f);
    // The shelf drops away: the box follows it down.
    shelf.transform().set_position({0, -5, 0});
    Steps(100);
    EXPECT_NEAR(rb.transform().position().y, -4.25f, 0.05f);
}

TEST_F(Bodies, MeshCollidersHoldBodiesOnTheirSlopes) {
    // A 10 m long wedge rising 5 m: a box resting on its top edge region.
    auto* ramp = GameObject::Create("Ramp");
    ramp->AddComponent<MeshCollider>(Mesh::Wedge({6, 5, 10}));
    auto& rb = BodyBox("Box", {0, 8, 4}, {1, 1, 1});
    rb.set_constraints(RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotation);
    Steps(100);
    // The surface at z = 4 is at 0.5 * (4 + 5) = 4.5; the box sits on it, held on the slope
    // only by the frozen axis.
    float surface = 5.0f * (4.0f + 5.0f) / 10.0f;
    EXPECT_NEAR(rb.transform().position().y, surface + 0.5f / std::cos(std::atan(0.5f)), 0.6f);
    EXPECT_GT(rb.transform().position().y, surface);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 20, -2}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 5.0f * 3.0f / 10.0f, 0.02f);
    EXPECT_EQ(hit.transform(), &ramp->transform());
}

TEST_F(Bodies, MeshCollidersOfEqualMeshesStandWhereTheirOwnObjectsAre) {
    // Three wedges from meshes equal to the last float, one of them scaled: colliders of equal
    // content share their triangles, so each must still stand at its own place and size, and
    // outlive the one that built them first.
    auto copy = [] { return std::make_shared<const Mesh>(*Mesh::Wedge({6, 5, 10})); };
    auto place = [&](const char* name, float x, Vector3 scale) -> GameObject& {
        auto* go = GameObject::Create(name);
        go->transform().set_position({x, 0, 0});
        go->transform().set_localScale(scale);
        go->AddComponent<MeshCollider>(copy());
        return *go;
    };
    GameObject& first = place("First", 0, {1, 1, 1});
    place("Second", 20, {1, 1, 1});
    place("Tall", 40, {1, 2, 1});
    Steps(1);
    auto heightAt = [](float x) {
        RaycastHit hit;
        return Physics::Raycast({x, 30, -2}, {0, -1, 0}, hit) ? hit.point.y : -1.0f;
    };
    // The surface at z = -2 is at 5 * 3 / 10 = 1.5, twice that on the tall one.
    EXPECT_NEAR(heightAt(0), 1.5f, 0.02f);
    EXPECT_NEAR(heightAt(20), 1.5f, 0.02f);
    EXPECT_NEAR(heightAt(40), 3.0f, 0.03f);
    DestroyImmediate(&first);
    Steps(1);
    EXPECT_EQ(heightAt(0), -1.0f);
    EXPECT_NEAR(heightAt(20), 1.5f, 0.02f);
    EXPECT_NEAR(heightAt(40), 3.0f, 0.03f);
}

TEST_F(Bodies, CompoundBodiesCollideWithEveryPart) {
    StaticBox("Floor", {0, -0.5f, 0}, {50, 1, 50});
    auto& rb = BodyBox("Dumbbell", {0, 3, 0}, {1, 1, 1});
    auto* other = GameObject::Create("End", &rb.transform());
    other->transform().set_localPosition({4, 0, 0});
    other->AddComponent<BoxCollider>(Vector3{1, 1, 1});
    rb.set_constraints(RigidbodyConstraints::FreezeRotation);
    Steps(150);
    // Both ends rest on the floor and the centre of mass sits between them.
    EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(other->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(rb.centerOfMass().x, 2.0f, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({4, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "End");
    EXPECT_EQ(hit.rigidbody, &rb);
}

TEST_F(Bodies, TheSameSceneRunsTheSameTwice) {
    auto run = [] {
        testing_support::TestWorld w;
        StaticBox("Floor", {0, -0.5f, 0}, {50, 1, 50});
        auto& a = BodyBox("A", {0, 3, 0}, {1, 1, 1});
        auto& b = BodyBox("B", {0.4f, 5, 0.3f}, {1, 1, 1});
        b.set_angularVelocity({1, 2, 3});
        Steps(200);
        return std::make_pair(a.transform().position(), b.transform().rotation());
    };
    auto first = run();
    auto second = run();
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
}

TEST_F(Bodies, BallsRestOnBoxesAndRollDownTiltedOnes) {
    struct Case {
        float tiltDegrees;  // of the box, about the z axis
        float radius;
    };
    for (const Case c : {Case{0.0f, 0.5f}, Case{0.0f, 1.5f}, Case{15.0f, 0.8f}}) {
        auto& floor = StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
        floor.transform().set_rotation(Quaternion::Euler(0, 0, c.tiltDegrees));
        auto* ball = GameObject::Create("Ball");
        ball->transform().set_position({0, c.radius + 1.0f, 0});
        auto* rb = ball->AddComponent<Rigidbody>();
        ball->AddComponent<SphereCollider>(c.radius);
        Steps(100);
        const Vector3 at = ball->transform().position();
        if (c.tiltDegrees == 0.0f) {
            EXPECT_NEAR(at.y, c.radius, 0.03f) << "a ball of " << c.radius << " m rests on the box";
            EXPECT_LT(rb->velocity().magnitude(), 0.05f);
        } else {
            // The top face falls away towards -x: the ball rolls that way, touching the face.
            EXPECT_LT(at.x, -1.0f);
            const float tilt = c.tiltDegrees * Mathf::Deg2Rad;
            const Vector3 up{-std::sin(tilt), std::cos(tilt), 0};
            const Vector3 top = floor.transform().position() + up * 0.5f;
            EXPECT_NEAR(Vector3::Dot(at - top, up), c.radius, 0.03f);
        }
        Destroy(ball);
        Destroy(&floor);
        Steps(1);
    }
}
