// A car parked on a moving kinematic platform (an elevator, a ferry deck) rides along with it:
// its wheels grip the platform, not the world under it.

#include <gtest/gtest.h>

#include <algorithm>

#include "TestTrack.h"
#include "engine/Time.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "vehicle/VehicleController.h"

using namespace engine;
using namespace vehicle_test;

namespace {

// Moves its kinematic body every physics step for a while, speeding up and slowing down over
// half a second at either end as an elevator does.
struct PlatformDriver : Component {
    Vector3 velocity;
    float seconds = 0.0f;
    float elapsed = 0.0f;
    void FixedUpdate() override {
        if (elapsed >= seconds) return;
        elapsed += Time::fixedDeltaTime;
        const float ease = std::min({1.0f, elapsed / 0.5f, std::max(0.0f, seconds - elapsed) / 0.5f});
        auto* rb = GetComponent<Rigidbody>();
        rb->MovePosition(rb->position() + velocity * ease * Time::fixedDeltaTime);
    }
};

struct Case {
    const char* name;
    Vector3 velocity;
};

class MovingPlatform : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(MovingPlatform, ABrakedCarStaysWhereItWasParkedOnThePlatform) {
    testing_support::TestWorld world;
    // A big deck high above nothing, so the car can only be held by the platform.
    auto* deck = GameObject::Create("Platform");
    deck->transform().set_position({0, -0.5f, 0});
    auto* rb = deck->AddComponent<Rigidbody>();
    rb->set_isKinematic(true);
    deck->AddComponent<BoxCollider>(Vector3(12, 1, 12));
    auto* driver = deck->AddComponent<PlatformDriver>();

    TestCar t = SpawnCar({0, 0.1f, 0}, {}, 1.0f);
    t.car->brakeInput = 1.0f;
    t.Drive(0.5f);
    ASSERT_TRUE(t.car->allWheelsGrounded());
    const Vector3 offset = t.position() - deck->transform().position();

    driver->velocity = GetParam().velocity;
    driver->seconds = 4.0f;
    t.Drive(4.0f);
    const Vector3 travelled = deck->transform().position() - Vector3(0, -0.5f, 0);
    ASSERT_GT(travelled.magnitude(), GetParam().velocity.magnitude() * 3.0f) << "the platform moved";
    const Vector3 drift = t.position() - deck->transform().position() - offset;
    EXPECT_LT(drift.magnitude(), 0.35f) << "drift " << drift.ToString();
    EXPECT_TRUE(t.car->allWheelsGrounded());
    EXPECT_GT(t.up().y, 0.98f);

    // Once the platform stops, so does the car.
    t.Drive(1.0f);
    EXPECT_LT(t.body->velocity().magnitude(), 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Platforms, MovingPlatform,
                         ::testing::Values(Case{"Rising", {0, 2.5f, 0}}, Case{"Sinking", {0, -2.0f, 0}},
                                           Case{"Sideways", {3.0f, 0, 0}}, Case{"Forward", {0, 0, 3.0f}},
                                           Case{"Diagonal", {2.0f, 1.0f, -2.0f}}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });
