// Hard cornering must never lever the car onto its roof.

#include <gtest/gtest.h>

#include <cmath>

#include "TestTrack.h"
#include "vehicle/VehicleController.h"

using namespace engine;
using namespace vehicle_test;

class FullLockAtTopSpeed : public ::testing::TestWithParam<float> {
protected:
    testing_support::TestWorld world;
};

TEST_P(FullLockAtTopSpeed, StaysOnItsWheelsThroughTenSecondsOfCircles) {
    FlatGround(1200.0f);
    TestCar t = SpawnCar({0, 0.2f, 0});
    t.car->throttleInput = 1.0f;
    t.Drive(14.0f);
    ASSERT_GT(t.speed(), 27.0f);

    float lowestUp = 1.0f;
    float turned = 0.0f;
    float lastYaw = t.root->transform().eulerAngles().y;
    t.car->steerInput = GetParam();
    t.Drive(10.0f, [&] {
        lowestUp = std::min(lowestUp, t.up().y);
        float yaw = t.root->transform().eulerAngles().y;
        turned += Mathf::DeltaAngle(lastYaw, yaw);
        lastYaw = yaw;
    });
    EXPECT_GT(lowestUp, 0.85f);
    // It really went round hard, in the steered direction (the lock narrows at top speed, so
    // ten seconds make most of a circle).
    EXPECT_GT(turned * GetParam(), 270.0f);
    EXPECT_GE(t.car->groundedWheelCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(BothWays, FullLockAtTopSpeed, ::testing::Values(-1.0f, 1.0f));
