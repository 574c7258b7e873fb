// Jumps: a ramp taken at speed ends on four wheels.

#include <gtest/gtest.h>

#include <algorithm>

#include "TestTrack.h"
#include "vehicle/VehicleController.h"

using namespace engine;
using namespace vehicle_test;


// Drives a car at a ramp at about 25 m/s and judges the jump from flags and extremes gathered
// after each step. The callback works as a small sequence: approach under throttle, flight, first
// touch, then a two-second landing window. The checks after the drive read only what it gathered,
// plus the final wheel contact.
TEST(RampJump, FlightAndLanding) {
    testing_support::TestWorld world;
    FlatGround(1200.0f);
    Ramp(20.0f, 120.0f);
    TestCar t = SpawnCar({0, 0.2f, 0});

    float speedAtRamp = 0.0f;
    float airborne = 0.0f, longestFlight = 0.0f;
    float peak = 0.0f;
    float lowestUpInFlight = 1.0f;
    bool flew = false, landed = false;
    float sinceLanding = 0.0f;
    bool allFourAfterLanding = false;
    float upAfterLanding = 0.0f;
    t.Drive(14.0f, [&] {
        Vector3 p = t.position();
        if (p.z < 118.0f) {
            // Switching full throttle on and off around 25 holds the speed; the last reading
            // before z 118 stands as the ramp speed.
            t.car->throttleInput = t.speed() < 25.0f ? 1.0f : 0.0f;
            speedAtRamp = t.speed();
        } else {
            t.car->throttleInput = 0.0f;
        }
        peak = std::max(peak, p.y);
        int grounded = t.car->groundedWheelCount();
        if (grounded == 0 && p.z > 120.0f) {
            airborne += kStep;
            longestFlight = std::max(longestFlight, airborne);
            // Shorter hops do not count as the jump, so they cannot start the landing clock.
            if (airborne > 0.3f) flew = true;
            lowestUpInFlight = std::min(lowestUpInFlight, t.up().y);
        } else {
            // Any wheel contact restarts the count, so longestFlight is one unbroken stretch.
            airborne = 0.0f;
        }
        if (flew && grounded > 0) landed = true;
        if (landed) {
            sinceLanding += kStep;
            if (sinceLanding <= 2.0f && t.car->allWheelsGrounded()) allFourAfterLanding = true;
            // Zero means not sampled yet, so this keeps the first reading after two seconds.
            if (sinceLanding > 2.0f && upAfterLanding == 0.0f) upAfterLanding = t.up().y;
        }
    });
    EXPECT_NEAR(speedAtRamp, 25.0f, 1.0f);
    EXPECT_TRUE(flew);
    EXPECT_GT(longestFlight, 0.8f);
    EXPECT_GT(peak, 4.0f);
    EXPECT_TRUE(landed);
    EXPECT_TRUE(allFourAfterLanding);
    EXPECT_GT(upAfterLanding, 0.95f);
    EXPECT_GT(lowestUpInFlight, 0.5f) << "the car tumbled in the air";
    EXPECT_TRUE(t.car->allWheelsGrounded());
}
