// A car stopped on a slope: the brake holds it there.

#include <gtest/gtest.h>

#include "TestTrack.h"
#include "vehicle/VehicleController.h"

using namespace engine;
using namespace vehicle_test;

namespace {
// Spawns a car facing up a slope of `degrees`, `along` metres from the slope's origin.
TestCar OnSlope(float degrees, float along) {
    Slope(degrees);
    Quaternion tilt = Quaternion::Euler(-degrees, 0, 0);
    return SpawnCar(tilt * Vector3{0, 0.1f, along}, {-degrees, 0, 0}, 0.0f);
}
}  // namespace

TEST(SlopeHold, BrakeHoldsTheCarOnAFifteenDegreeSlope) {
    testing_support::TestWorld world;
    TestCar t = OnSlope(15.0f, 0.0f);
    t.car->brakeInput = 1.0f;
    t.Drive(1.5f);
    ASSERT_TRUE(t.car->allWheelsGrounded());
    Vector3 held = t.position();
    t.Drive(5.0f);
    EXPECT_LT(Vector3::Distance(t.position(), held), 0.03f);
    EXPECT_NEAR(t.speed(), 0.0f, 0.02f);
}

TEST(SlopeHold, WithoutTheBrakeTheSameCarRollsBack) {
    testing_support::TestWorld world;
    TestCar t = OnSlope(15.0f, 0.0f);
    t.Drive(4.0f);
    EXPECT_LT(t.speed(), -2.0f);
    EXPECT_LT(t.position().y, -1.0f);
}

TEST(SlopeHold, ReleasingTheBrakeLetsTheCarRollAgain) {
    testing_support::TestWorld world;
    TestCar t = OnSlope(15.0f, 0.0f);
    t.car->brakeInput = 1.0f;
    t.Drive(2.0f);
    t.car->brakeInput = 0.0f;
    t.Drive(3.0f);
    EXPECT_LT(t.speed(), -1.0f);
}
