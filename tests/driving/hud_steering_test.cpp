// The on-screen steering wheel: finger angles, the dead zone, full lock, the return to centre,
// and how it is drawn.

#include <gtest/gtest.h>

#include <cmath>

#include "driving/HUDPosition.h"
#include "driving_support.h"

using namespace engine;
using namespace driving_test;

namespace {

class Wheel : public ::testing::Test {
protected:
    // A point at `radius` from the wheel's centre, `degrees` clockwise from straight up.
    static Vector2 At(float degrees, float radius = 120.0f) {
        float r = degrees * Mathf::Deg2Rad;
        return Drive::kWheelCentre + Vector2{std::sin(r) * radius, std::cos(r) * radius};
    }
    // Puts a finger down at `fromDeg` and walks it round to `toDeg` in 10-degree steps.
    void Turn(float fromDeg, float toDeg, bool lift = true) {
        TouchFrame(world, {Finger(0, At(fromDeg), TouchPhase::Began)});
        float step = toDeg > fromDeg ? 10.0f : -10.0f;
        for (float a = fromDeg + step; (step > 0) ? a <= toDeg + 1e-3f : a >= toDeg - 1e-3f; a += step)
            TouchFrame(world, {Finger(0, At(a), TouchPhase::Moved)});
        if (lift) TouchFrame(world, {Finger(0, At(toDeg), TouchPhase::Ended)});
    }

    void SetUp() override { wheel->gameObject().SetActive(true); }

    testing_support::TestWorld world;
    Drive drive{world};
    HUDSteering* wheel = drive.wheel;
};

TEST_F(Wheel, TakesItsCentreFromItsRectangle) {
    EXPECT_NEAR(wheel->steeringWheelCenter.x, Drive::kWheelCentre.x, 1e-3f);
    EXPECT_NEAR(wheel->steeringWheelCenter.y, Drive::kWheelCentre.y, 1e-3f);
    EXPECT_FLOAT_EQ(wheel->steeringWheelMaximumsteerAngle, 270.0f);
    EXPECT_FLOAT_EQ(wheel->steeringWheelResetPosSpeed, 20.0f);
    EXPECT_FLOAT_EQ(wheel->steeringWheelCenterDeadZoneRadius, 5.0f);
    EXPECT_FLOAT_EQ(wheel->FingerAngle(At(90)), 90.0f);
    EXPECT_FLOAT_EQ(wheel->FingerAngle(At(-135)), 135.0f);
    EXPECT_FLOAT_EQ(wheel->FingerAngle(Drive::kWheelCentre), 0.0f);
}

TEST_F(Wheel, ClockwiseOnEitherHalfTurnsRight) {
    Turn(10, 100, false);  // right half, top towards the bottom
    EXPECT_TRUE(wheel->isSteeringWheelPressed());
    EXPECT_NEAR(wheel->steeringWheelAngle, 90.0f, 0.5f);
    EXPECT_FLOAT_EQ(wheel->GetSteeringWheelInput(), 0.33f);  // 90 / 270, in hundredths

    wheel->steeringWheelAngle = 0;
    Turn(-100, -10, false);  // left half, bottom towards the top: also clockwise
    EXPECT_NEAR(wheel->steeringWheelAngle, 90.0f, 0.5f);

    wheel->steeringWheelAngle = 0;
    Turn(-10, -100, false);  // and anticlockwise turns left
    EXPECT_NEAR(wheel->steeringWheelAngle, -90.0f, 0.5f);
    EXPECT_FLOAT_EQ(wheel->input, -0.33f);
}

TEST_F(Wheel, StopsAtFullLockAndComesStraightBackFromIt) {
    Turn(10, 170, false);
    for (float a = -170; a <= 170; a += 10) TouchFrame(world, {Finger(0, At(a), TouchPhase::Moved)});
    for (float a = -170; a <= -10; a += 10) TouchFrame(world, {Finger(0, At(a), TouchPhase::Moved)});
    EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 270.0f);  // two turns and more, held at 270
    EXPECT_FLOAT_EQ(wheel->input, 1.0f);
    // Backing off turns it back at once (the lock does not store the extra turns).
    TouchFrame(world, {Finger(0, At(-30), TouchPhase::Moved)});
    EXPECT_NEAR(wheel->steeringWheelAngle, 250.0f, 0.5f);
    EXPECT_FLOAT_EQ(wheel->input, 0.93f);
}

TEST_F(Wheel, AFingerNearTheCentreDoesNotTurnIt) {
    Turn(10, 60, false);
    float before = wheel->steeringWheelAngle;
    TouchFrame(world, {Finger(0, Drive::kWheelCentre + Vector2{-3, -2}, TouchPhase::Moved)});
    EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, before);
    // The finger's angle was still taken there, so leaving the centre does not jump.
    TouchFrame(world, {Finger(0, Drive::kWheelCentre + Vector2{-60, -100}, TouchPhase::Moved)});
    float fromCentre = wheel->FingerAngle(Drive::kWheelCentre + Vector2{-3, -2});
    float now = wheel->FingerAngle(Drive::kWheelCentre + Vector2{-60, -100});
    EXPECT_NEAR(wheel->steeringWheelAngle, before - (now - fromCentre), 1e-3f);
}

TEST_F(Wheel, LetGoItReturnsTwentyDegreesAFrame) {
    wheel->steeringWheelAngle = 45.0f;
    std::vector<float> angles, inputs;
    for (int i = 0; i < 4; ++i) {
        world.Frame();
        angles.push_back(wheel->steeringWheelAngle);
        inputs.push_back(wheel->input);
    }
    EXPECT_EQ(angles, (std::vector<float>{25, 5, 0, 0}));
    // The frame that reaches the centre leaves the input to the next one.
    EXPECT_EQ(inputs, (std::vector<float>{0.09f, 0.02f, 0.02f, 0.0f}));

    wheel->steeringWheelAngle = -40.0f;
    world.Frames(2);
    EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 0.0f);  // -20, then exactly 0
}

TEST_F(Wheel, OnlyTheEndOfADragReleasesIt) {
    TouchFrame(world, {Finger(0, At(30), TouchPhase::Began)});
    TouchFrame(world, {Finger(0, At(30), TouchPhase::Ended)});  // a tap
    EXPECT_TRUE(wheel->isSteeringWheelPressed());
    Turn(30, 60);
    EXPECT_FALSE(wheel->isSteeringWheelPressed());
}

TEST_F(Wheel, ADrawnWheelTurnsWithTheFingerOnMirroredControlsToo) {
    auto up = [&] {
        auto c = wheel->steeringWheelRect->GetWorldCorners();
        return Vector2{c[1].x - c[0].x, c[1].y - c[0].y};
    };
    wheel->steeringWheelRect->set_anchoredPosition({-500, 400});  // left of the middle
    wheel->steeringWheelAngle = 90.0f;  // let go: it swings back, still right of centre
    world.Frame();
    ASSERT_FLOAT_EQ(wheel->steeringWheelAngle, 70.0f);
    EXPECT_GT(up().x, 0.0f);  // the top of the wheel leans right: clockwise

    // Controls moved to the other side: the group mirrored, the wheel mirrored back.
    GameObject* group = CreateUIObject("Controls", wheel->transform().parent());
    group->GetComponent<RectTransform>()->SetStretch();
    wheel->transform().SetParent(&group->transform());
    auto* position = group->AddComponent<HUDPosition>();
    position->ControlGroup = group;
    position->ChangePosition(DriveDirect::Right);
    wheel->steeringWheelAngle = 90.0f;
    world.Frame();
    EXPECT_GT(up().x, 0.0f);
    Vector3 centre = wheel->steeringWheelRect->worldPosition();
    EXPECT_NEAR(centre.x, 1920 - 460, 1e-3f);

    // A new press takes its centre where the wheel now is, not where it was built.
    TouchFrame(world, {Finger(0, {centre.x, centre.y + 100}, TouchPhase::Began)});
    EXPECT_NEAR(wheel->steeringWheelCenter.x, centre.x, 1e-3f);
    EXPECT_NEAR(wheel->steeringWheelCenter.y, centre.y, 1e-3f);
}

TEST_F(Wheel, WithoutItsCanvasGroupTheWheelHidesAndAHiddenWheelLetsGo) {
    wheel->steeringWheelPressed = true;
    wheel->input = 0.5f;
    wheel->steeringWheelCanvasGroup.reset();
    world.Frame();
    EXPECT_FALSE(wheel->gameObject().activeSelf());
    EXPECT_FALSE(wheel->isSteeringWheelPressed());
    EXPECT_FLOAT_EQ(wheel->input, 0.0f);
}

}  // namespace
