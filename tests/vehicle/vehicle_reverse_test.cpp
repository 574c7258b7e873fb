// Driving backwards happens in the physics: a pedal against the direction of travel brakes the
// car to a stop first, and only then drives it the other way.

#include <gtest/gtest.h>

#include <algorithm>

#include "TestTrack.h"
#include "vehicle/VehicleController.h"

using namespace engine;
using namespace vehicle_test;

class Reverse : public ::testing::Test {
protected:
    testing_support::TestWorld world;
    void SetUp() override { FlatGround(); }

    // The driving controls' pedal logic: the brake pedal reverses from standstill, brakes
    // while driving forward; the gas pedal brakes while reversing.
    static void Pedals(VehicleController& car, float gas, float brake) {
        const bool gasOn = gas > 0.1f, brakeOn = brake > 0.1f;
        float v = car.speed();
        float throttle = 0, brakeOut = 0;
        int d = car.driveDirection;
        if (d == 0) {
            if (gasOn) { throttle = gas; brakeOut = brake; d = 1; }
            else if (brakeOn) { throttle = -brake; d = -1; }
            else { throttle = gas; brakeOut = brake; }
        } else if (d == 1) {
            if (gasOn || brakeOn) { throttle = gas; brakeOut = brake; }
            else if (v < 2) { d = 0; }
            else { throttle = gas; brakeOut = brake; }
        } else if (d == -1) {
            if (gasOn) { brakeOut = gas; d = v > -2 ? 0 : -1; }
            else if (brakeOn) { throttle = -brake; }
            else if (v > -2) { d = 0; }
            else { throttle = gas; brakeOut = brake; }
        }
        car.throttleInput = throttle;
        car.brakeInput = brakeOut;
        car.driveDirection = d;
    }
};

TEST_F(Reverse, NegativeThrottleWhileRollingForwardBrakesThenReverses) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    ASSERT_TRUE(t.ReachSpeed(15.0f));
    t.car->throttleInput = -1.0f;
    float stoppedAfter = -1.0f, elapsed = 0.0f;
    float previous = t.speed();
    bool slowedSteadily = true;
    t.Drive(8.0f, [&] {
        float v = t.speed();
        if (previous > 0.5f && v > previous + 0.01f) slowedSteadily = false;
        if (stoppedAfter < 0 && v <= 0.0f) stoppedAfter = elapsed;
        previous = v;
        elapsed += kStep;
    });
    EXPECT_TRUE(slowedSteadily);
    // Stopping takes braking time, not the reverse gear's gentle pull.
    EXPECT_GT(stoppedAfter, 0.0f);
    EXPECT_LT(stoppedAfter, 2.5f);
    EXPECT_LT(t.speed(), -4.0f);
    EXPECT_GE(t.speed(), -t.car->maxReverseSpeed - 0.1f);
}

TEST_F(Reverse, PositiveThrottleWhileRollingBackwardsBrakesThenDrivesForward) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    t.car->throttleInput = -1.0f;
    t.Drive(3.0f);
    ASSERT_LT(t.speed(), -4.0f);
    t.car->throttleInput = 1.0f;
    float minZ = t.position().z;
    t.Drive(4.0f, [&] { minZ = std::min(minZ, t.position().z); });
    EXPECT_GT(t.speed(), 5.0f);
    EXPECT_GT(t.position().z, minZ + 3.0f);
}

TEST_F(Reverse, HoldingTheBrakePedalFromSpeedStopsWithoutReversing) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    t.Drive(4.0f, [&] { Pedals(*t.car, 1, 0); });
    ASSERT_EQ(t.car->driveDirection, 1);
    ASSERT_GT(t.speed(), 12.0f);
    float slowest = 100.0f;
    t.Drive(5.0f, [&] {
        Pedals(*t.car, 0, 1);
        slowest = std::min(slowest, t.speed());
    });
    EXPECT_NEAR(t.speed(), 0.0f, 0.05f);
    EXPECT_GT(slowest, -0.2f) << "held brake must not turn into reverse";
    EXPECT_EQ(t.car->driveDirection, 1);
}

TEST_F(Reverse, ANewBrakePressFromStandstillReverses) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    t.Drive(3.0f, [&] { Pedals(*t.car, 1, 0); });
    t.Drive(5.0f, [&] { Pedals(*t.car, 0, 1); });
    t.Drive(0.1f, [&] { Pedals(*t.car, 0, 0); });
    ASSERT_EQ(t.car->driveDirection, 0);
    t.Drive(3.0f, [&] { Pedals(*t.car, 0, 1); });
    EXPECT_EQ(t.car->driveDirection, -1);
    EXPECT_LT(t.speed(), -3.0f);
    // And the gas pedal then brakes the reversing car to a stop first.
    float fastestBack = t.speed();
    t.Drive(0.5f, [&] { Pedals(*t.car, 1, 0); });
    EXPECT_GT(t.speed(), fastestBack + 1.0f);
    EXPECT_LT(t.speed(), 0.5f);
}
