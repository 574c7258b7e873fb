// What the level does to the car: pausing, resetting to a pose, enabling, and the nitro push.

#include <gtest/gtest.h>

#include "TestTrack.h"
#include "physics/Rigidbody.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelCollider.h"

using namespace engine;
using namespace vehicle_test;

// Checks what outside control does to a car: pausing, resetting to a pose, disabling and nitro.
// The fixture builds a fresh world and then lays flat ground in SetUp, so a test only has to spawn
// its car, set inputs on the controller and step physics with Drive or world.Frame. Inputs hold
// between steps, so a test zeroes those that must not act in its next phase. Values read right
// after a call, with no step between, check what that call does at once.
class CarControl : public ::testing::Test {
protected:
    testing_support::TestWorld world;
    void SetUp() override { FlatGround(); }
};

TEST_F(CarControl, PauseFreezesTheCarExactlyAndReleaseCarriesOn) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    ASSERT_TRUE(t.ReachSpeed(15.0f));
    t.car->throttleInput = 1.0f;
    t.car->steerInput = 0.3f;
    // Taken before the freeze because speed reads zero while paused; it is the reference for the
    // release below.
    float before = t.speed();
    // The level pauses like this: body kinematic, then the car's pause switch.
    t.body->set_isKinematic(true);
    t.car->set_paused(true);
    Vector3 frozenAt = t.position();
    Quaternion frozenRot = t.root->transform().rotation();
    float spin = t.car->wheels()[0]->rotation();
    t.Drive(3.0f);
    // Exact equality on purpose: a paused car may not creep by even a rounding error over three
    // seconds.
    EXPECT_EQ(t.position(), frozenAt);
    EXPECT_EQ(t.root->transform().rotation(), frozenRot);
    EXPECT_EQ(t.car->wheels()[0]->rotation(), spin);
    EXPECT_NEAR(t.speed(), 0.0f, 1e-4f);

    t.body->set_isKinematic(false);
    t.car->set_paused(false);
    // A single step, because the throttle is still fully down and a longer run would lift the
    // speed away from its old value.
    world.Frame(kStep);
    EXPECT_NEAR(t.speed(), before, 0.6f);
    t.Drive(1.0f);
    // At 15 m/s one second covers about 15 m; the 10 m bound leaves room for the curve, while a
    // car restarted from rest would fall short.
    EXPECT_GT(Vector3::Distance(t.position(), frozenAt), 10.0f);
}

TEST_F(CarControl, ThePauseSwitchAloneAlsoFreezes) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    ASSERT_TRUE(t.ReachSpeed(10.0f));
    t.car->set_paused(true);
    // The switch makes the body kinematic by itself and must undo that on release, without the
    // caller touching the body.
    EXPECT_TRUE(t.body->isKinematic());
    Vector3 frozenAt = t.position();
    t.Drive(1.0f);
    EXPECT_EQ(t.position(), frozenAt);
    t.car->set_paused(false);
    EXPECT_FALSE(t.body->isKinematic());
    t.Drive(0.5f);
    EXPECT_GT(t.position().z, frozenAt.z + 3.0f);
}

TEST_F(CarControl, ResetPlacesTheCarWithEveryMotionCleared) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    t.car->throttleInput = 1.0f;
    t.car->steerInput = 1.0f;
    t.Drive(4.0f);
    // The car has to be turning here, or finding no spin after the reset would prove nothing.
    ASSERT_GT(t.body->angularVelocity().magnitude(), 0.1f);

    // Cleared before the reset so that movement in the settling phase can only be left over from
    // earlier.
    t.car->throttleInput = 0.0f;
    t.car->steerInput = 0.0f;
    const Vector3 target{30.0f, 0.2f, -40.0f};
    t.car->ResetVehicle(target, {0, 90, 0});
    EXPECT_EQ(t.position(), target);
    EXPECT_NEAR(t.root->transform().eulerAngles().y, 90.0f, 0.01f);
    EXPECT_EQ(t.body->velocity(), Vector3::zero());
    EXPECT_EQ(t.body->angularVelocity(), Vector3::zero());
    for (WheelCollider* w : t.car->wheels()) {
        EXPECT_EQ(w->rotation(), 0.0f);
        EXPECT_EQ(w->compression(), 0.0f);
    }
    t.Drive(2.0f);
    // It only settles onto its springs: no slide, no turn left over from before.
    EXPECT_NEAR(t.position().x, target.x, 0.05f);
    EXPECT_NEAR(t.position().z, target.z, 0.05f);
    EXPECT_NEAR(t.root->transform().eulerAngles().y, 90.0f, 0.2f);
    EXPECT_TRUE(t.car->allWheelsGrounded());
}

TEST_F(CarControl, ResetWhilePausedStartsFromRestOnRelease) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    ASSERT_TRUE(t.ReachSpeed(15.0f));
    // A revive: reset, pause for a moment, release.
    t.car->ResetVehicle({0, 0.2f, 50.0f}, {});
    t.body->set_isKinematic(true);
    t.car->set_paused(true);
    t.Drive(0.3f);
    t.body->set_isKinematic(false);
    t.car->set_paused(false);
    // A release that brought back the speed from before the reset would send the car off at about
    // 15 m/s, far beyond both tolerances.
    t.Drive(1.0f);
    EXPECT_NEAR(t.speed(), 0.0f, 0.05f);
    EXPECT_NEAR(t.position().z, 50.0f, 0.05f);
}

TEST_F(CarControl, EnablingResetsTheDriveDirection) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    t.car->driveDirection = -1;
    t.car->set_enabled(false);
    t.car->set_enabled(true);
    EXPECT_EQ(t.car->driveDirection, 0);
    t.car->driveDirection = 1;
    // Same rule by the other route: switching the whole object off and on instead of the
    // component.
    t.root->SetActive(false);
    t.root->SetActive(true);
    EXPECT_EQ(t.car->driveDirection, 0);
}

TEST_F(CarControl, ADisabledCarStopsDrivingButStaysOnItsWheels) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    ASSERT_TRUE(t.ReachSpeed(10.0f));
    t.car->throttleInput = 1.0f;
    t.car->set_enabled(false);
    float v = t.speed();
    t.Drive(1.0f);
    EXPECT_LT(t.speed(), v) << "no engine while disabled";
    EXPECT_TRUE(t.car->allWheelsGrounded());
    t.car->set_enabled(true);
    // The throttle was never released, so enabling alone has to bring the drive back.
    t.Drive(1.0f);
    EXPECT_GT(t.speed(), v);
}

TEST_F(CarControl, NitroKicksAStandingCarAndPushesUpToTwenty) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    t.car->nitroInput = 1.0f;
    world.Frame(kStep);
    // The kick (0.35) and one step's push (0.25), less a little rolling resistance.
    EXPECT_NEAR(t.speed(), 0.6f, 0.05f);
    float fastest = 0.0f;
    // The peak is tracked, not the final speed, so a brief overshoot past the limit is caught too.
    t.Drive(4.0f, [&] { fastest = std::max(fastest, t.speed()); });
    EXPECT_GT(fastest, 19.0f);
    EXPECT_LT(fastest, 20.5f);
    t.car->nitroInput = 0.0f;
    t.Drive(1.0f);
    EXPECT_LT(t.speed(), 20.0f);
}

TEST_F(CarControl, NitroAboveTwentyAddsNothing) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    ASSERT_TRUE(t.ReachSpeed(24.0f));
    float v = t.speed();
    t.car->nitroInput = 1.0f;
    world.Frame(kStep);
    // The 0.05 allowance is well below one step's push of 0.25, so a single push would fail.
    EXPECT_LT(t.speed(), v + 0.05f);
}
