// Straight-line feel on a flat road: pulling away, top speed, braking.

#include <gtest/gtest.h>

#include "TestTrack.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelCollider.h"

using namespace engine;
using namespace vehicle_test;

// Checks how a car pulls away, tops out, brakes, coasts and steers on a flat road. Each test
// starts from a spawned car in a fresh world, holds a pedal or lets go, and compares speed and
// position against ranges. Forward is +Z and right is +X, which the distance and steering checks
// rely on.
class StraightLine : public ::testing::Test {
protected:
    testing_support::TestWorld world;
    void SetUp() override { FlatGround(); }
};

TEST_F(StraightLine, SettlesOnAllFourWheelsWithoutMoving) {
    TestCar t = SpawnCar({0, 0.2f, 0}, {}, 2.0f);
    EXPECT_TRUE(t.car->allWheelsGrounded());
    EXPECT_NEAR(t.speed(), 0.0f, 0.05f);
    EXPECT_NEAR(t.position().x, 0.0f, 0.02f);
    EXPECT_NEAR(t.position().z, 0.0f, 0.05f);
    EXPECT_GT(t.up().y, 0.999f);
}

TEST_F(StraightLine, FullThrottleReachesTwentyWithinFiveSeconds) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    // Negative means never reached, so the check after the drive fails if the car stays below 20.
    float reachedAt = -1.0f;
    float elapsed = 0.0f;
    t.car->throttleInput = 1.0f;
    t.Drive(5.0f, [&] {
        if (reachedAt < 0 && t.speed() >= 20.0f) reachedAt = elapsed;
        elapsed += kStep;
    });
    EXPECT_GE(reachedAt, 0.0f) << "speed after 5 s: " << t.speed();
    // It drives along its own forward (+Z) and stays straight.
    EXPECT_GT(t.position().z, 30.0f);
    EXPECT_NEAR(t.position().x, 0.0f, 0.5f);
}

TEST_F(StraightLine, TopSpeedIsCapped) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    t.car->throttleInput = 1.0f;
    float fastest = 0.0f;
    t.Drive(20.0f, [&] { fastest = std::max(fastest, t.speed()); });
    EXPECT_GT(fastest, 27.0f);
    EXPECT_LE(fastest, t.car->maxSpeed);
}

TEST_F(StraightLine, BrakingFromTwentyFiveStopsWithinFortyMetres) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    ASSERT_TRUE(t.ReachSpeed(25.0f));
    // Measured once the car is already at speed, so the run-up does not count as braking distance.
    float startZ = t.position().z;
    t.car->brakeInput = 1.0f;
    t.Drive(6.0f);
    EXPECT_NEAR(t.speed(), 0.0f, 0.05f);
    EXPECT_LT(t.position().z - startZ, 40.0f);
    // By v²/2d from 25 m/s, 40 m means an average of about 7.8 m/s² and 15 m about 20.8, so the
    // two bounds fence the braking force from both sides.
    EXPECT_GT(t.position().z - startZ, 15.0f) << "brakes that stop a car this fast would throw it over";
    EXPECT_GT(t.up().y, 0.99f);
}

TEST_F(StraightLine, WithoutPedalsTheCarCoastsToAStop) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    ASSERT_TRUE(t.ReachSpeed(15.0f));
    t.Drive(3.0f);
    float midway = t.speed();
    EXPECT_LT(midway, 15.0f);
    EXPECT_GT(midway, 5.0f) << "coasting is gentler than braking";
    t.Drive(30.0f);
    EXPECT_NEAR(t.speed(), 0.0f, 0.05f);
}

TEST_F(StraightLine, SteeringSignTurnsTheWayTheGameExpects) {
    for (float steer : {-1.0f, 1.0f}) {
        TestCar t = SpawnCar({steer * 20.0f, 0.2f, 0});
        float x0 = t.position().x;
        t.car->throttleInput = 0.6f;
        t.car->steerInput = steer;
        t.Drive(2.0f);
        // Negative steering is left (-X) while driving forward (+Z).
        EXPECT_GT((t.position().x - x0) * steer, 1.0f) << "steer " << steer;
        EXPECT_GT(t.car->wheels()[0]->steerAngle() * steer, 0.0f);
        // Both passes share one world, so the finished car is switched off before the next one
        // spawns.
        t.root->SetActive(false);
    }
}
