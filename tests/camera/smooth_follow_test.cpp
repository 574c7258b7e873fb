// The chase camera: distance and height by speed and attitude, heading from motion, placement.

#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraSmoothFollow.h"
#include "engine/Time.h"
#include "physics/Rigidbody.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

class SmoothFollow : public ::testing::Test {
protected:
    void SetUp() override {
        car = GameObject::Create("Car");
        body = car->AddComponent<Rigidbody>();
        body->set_useGravity(false);
        cam = GameObject::Create("Main Camera");
        follow.distance = 10.0f;
        follow.height = 5.0f;
        follow.mDefaultDistance = 6.0f;
        follow.mDefaultHeight = 3.0f;
        follow.mNosDistance = 14.0f;
        follow.mNosHeight = 4.0f;
        follow.Reset(cam->transform(), &car->transform(), {});
    }
    // One frame of the mode with the game's frame time set to dt.
    void Step(float dt, Vector3 offset = {}) {
        Time::deltaTime = dt;
        follow.Update(cam->transform(), &car->transform(), offset);
    }

    testing_support::TestWorld world;
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    GameObject* cam = nullptr;
    CameraSmoothFollow follow;
};

struct SpeedCase {
    float speed;
    float distance, height;  // after one step of 0.1 s from distance 10, height 5
};

class SmoothFollowSpeed : public SmoothFollow, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SmoothFollowSpeed, EasesToTheCruisingOrTheNitroView) {
    body->set_velocity({0, 0, GetParam().speed});
    Step(0.1f);
    EXPECT_NEAR(follow.distance, GetParam().distance, 1e-4f);
    EXPECT_NEAR(follow.height, GetParam().height, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, SmoothFollowSpeed,
    ::testing::Values(SpeedCase{0.0f, 10.0f - 4.0f * 0.1f, 5.0f - 2.0f * 0.1618f},   // cruising: height settles faster
                      SpeedCase{18.0f, 10.0f - 4.0f * 0.1f, 5.0f - 2.0f * 0.1618f},  // exactly 18 still cruises
                      SpeedCase{18.5f, 10.0f + 4.0f * 0.1f, 5.0f - 1.0f * 0.1f},     // faster: nitro view
                      SpeedCase{40.0f, 10.0f + 4.0f * 0.1f, 5.0f - 1.0f * 0.1f}));

TEST_F(SmoothFollow, NoseDownRaisesTheCameraWhateverTheSpeedAndHoldsTheDistance) {
    struct Case {
        float pitch;
        bool noseDown;
    };
    for (Case c : {Case{10.5f, true}, Case{80.0f, true}, Case{9.5f, false}, Case{350.0f, false}}) {
        SCOPED_TRACE(c.pitch);
        car->transform().set_eulerAngles({c.pitch, 0, 0});
        body->set_velocity({0, 0, 30});
        follow.distance = 10.0f;
        follow.height = 3.0f;
        Step(0.5f);
        if (c.noseDown) {
            EXPECT_NEAR(follow.height, 4.0f, 1e-4f);  // halfway to 5
            EXPECT_FLOAT_EQ(follow.distance, 10.0f);
        } else {
            EXPECT_NEAR(follow.distance, 12.0f, 1e-4f);  // halfway to the nitro distance
        }
    }
}

TEST_F(SmoothFollow, TheHeadingFollowsMotionButNotACrawl) {
    EXPECT_FLOAT_EQ(follow.m_smoothTargetAngle, 0.0f);  // from the car's yaw on reset
    // 0.09 units in 0.1 s: 0.9 units per second, too slow to read a heading from.
    car->transform().set_position({0.09f, 0, 0});
    Step(0.1f);
    EXPECT_FLOAT_EQ(follow.m_smoothTargetAngle, 0.0f);
    EXPECT_EQ(follow.m_smoothVelocity, (Vector3{0, 0, 2}));

    // 1 unit sideways in 0.1 s: the smoothed velocity moves halfway (damping 5 x 0.1 s) from
    // the reset value (forward x 2) to (10, 0, 0).
    car->transform().set_position({1.09f, 0, 0});
    Step(0.1f);
    EXPECT_NEAR(follow.m_smoothVelocity.x, 5.0f, 1e-3f);
    EXPECT_NEAR(follow.m_smoothVelocity.z, 1.0f, 1e-3f);
    EXPECT_NEAR(follow.m_smoothTargetAngle, std::atan2(5.0f, 1.0f) * Mathf::Rad2Deg, 1e-2f);

    // Vertical motion (a fall) gives no heading.
    float before = follow.m_smoothTargetAngle;
    car->transform().set_position({1.09f, -5, 0});
    Step(0.1f);
    EXPECT_FLOAT_EQ(follow.m_smoothTargetAngle, before);

    follow.followVelocity = false;
    car->transform().set_eulerAngles({0, 123, 0});
    Step(0.1f);
    EXPECT_NEAR(follow.m_smoothTargetAngle, 123.0f, 1e-3f);
}

TEST_F(SmoothFollow, SitsBehindAndAboveTheCarLookingJustOverIt) {
    car->transform().set_position({3, 1, 4});
    car->transform().set_eulerAngles({0, 90, 0});
    follow.Reset(cam->transform(), &car->transform(), {0, 0.5f, 0});
    follow.rotationDamping = 100.0f;  // take the heading at once
    follow.mDefaultDistance = follow.distance;
    follow.mDefaultHeight = follow.height;
    Step(1.0f / 60.0f, {0, 0.5f, 0});
    Vector3 focus{3, 1.5f, 4};
    Vector3 p = cam->transform().position();
    EXPECT_NEAR(p.x, focus.x - 10.0f, 1e-3f);  // facing +x, so the camera is at -x
    EXPECT_NEAR(p.z, focus.z, 1e-3f);
    EXPECT_NEAR(p.y, focus.y + 5.0f, 1e-3f);  // the height is taken at once
    Vector3 lookPoint = focus + Vector3{0, 5.0f * 0.5f, 0};
    Vector3 wanted = (lookPoint - p).normalized();
    EXPECT_GT(Vector3::Dot(cam->transform().forward(), wanted), 0.9999f);
}

TEST_F(SmoothFollow, AFrozenFrameLeavesTheCameraWhole) {
    car->transform().set_position({5, 0, 0});
    Step(0.0f);
    Vector3 p = cam->transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(std::isfinite(follow.m_smoothTargetAngle));
}

TEST_F(SmoothFollow, TakesEveryViewValueOfTheCar) {
    ViewConfiguration c;
    c.viewDistance = 1;
    c.viewHeight = 2;
    c.viewHeightRatio = 3;
    c.heightDamping = 4;
    c.rotationDamping = 5;
    c.defaultDistance = 6;
    c.defaultHeight = 7;
    c.nitroDistance = 8;
    c.nitroHeight = 9;
    follow.SetViewConfiguration(c);
    EXPECT_EQ(std::vector<float>({follow.distance, follow.height, follow.viewHeightRatio, follow.heightDamping,
                                  follow.rotationDamping, follow.mDefaultDistance, follow.mDefaultHeight,
                                  follow.mNosDistance, follow.mNosHeight}),
              std::vector<float>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(SmoothFollow, ResetTakesTheCarsBodyPlaceAndHeading) {
    car->transform().set_position({1, 2, 3});
    car->transform().set_eulerAngles({0, 45, 0});
    follow.Reset(cam->transform(), &car->transform(), {0, 1, 0});
    EXPECT_EQ(follow.mRigidBody.get(), body);
    EXPECT_NEAR(follow.m_smoothLastPos.y, 3.0f, 1e-5f);
    EXPECT_NEAR(follow.m_smoothVelocity.magnitude(), 2.0f, 1e-5f);
    EXPECT_NEAR(follow.m_smoothVelocity.x, std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(follow.m_smoothTargetAngle, 45.0f, 1e-3f);
    follow.Reset(cam->transform(), nullptr, {});  // no car: nothing changes
    EXPECT_NEAR(follow.m_smoothTargetAngle, 45.0f, 1e-3f);
}

}  // namespace
