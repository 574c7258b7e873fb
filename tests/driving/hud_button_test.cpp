// Touch pedals and buttons: held state, pictures, switched-off buttons, screen-size scaling,
// and the brake pedal's lift near standstill.

#include <gtest/gtest.h>

#include "driving_support.h"

using namespace engine;
using namespace driving_test;

namespace {

// Feeds scripted touches, or direct handler calls, to real HUD controls and reads back their held
// flag, their input value and their pictures. The fixture's tests share one world with a full
// drive in it. The screen-size tests build a bare button instead, and the brake-lift test builds a
// new drive for each case. A touch frame replaces the whole touch list and then runs one frame, so
// a test that keeps a finger down sends that finger again with the same id.
class HudButtons : public ::testing::Test {
protected:
    void SetUp() override {
        pressImage = GameObject::Create("Pressed", &drive.gas->transform());
        releaseImage = GameObject::Create("Released", &drive.gas->transform());
        drive.gas->ImgPress = pressImage;
        drive.gas->ImgRelease = releaseImage;
        // Only the pressed picture starts hidden, so the first press has to change both pictures.
        pressImage->SetActive(false);
    }
    testing_support::TestWorld world;
    // Must stay below world: members are built in order, and the drive creates its objects in that
    // world and keeps a reference to it.
    Drive drive{world};
    GameObject* pressImage = nullptr;
    GameObject* releaseImage = nullptr;
};

TEST_F(HudButtons, ReadOneWhileHeldAndSwapTheirPictures) {
    TouchFrame(world, {Finger(0, Drive::kGas, TouchPhase::Began)});
    EXPECT_TRUE(drive.gas->pressing);
    EXPECT_FLOAT_EQ(drive.gas->input, 1.0f);
    EXPECT_TRUE(pressImage->activeSelf());
    EXPECT_FALSE(releaseImage->activeSelf());
    // The brake sits 250 pixels from the gas, so a touch on one must not leak into the other.
    EXPECT_FLOAT_EQ(drive.brake->input, 0.0f);

    TouchFrame(world, {Finger(0, Drive::kGas, TouchPhase::Ended)});
    EXPECT_FALSE(drive.gas->pressing);
    EXPECT_FLOAT_EQ(drive.gas->input, 0.0f);
    EXPECT_FALSE(pressImage->activeSelf());
    EXPECT_TRUE(releaseImage->activeSelf());
}

TEST_F(HudButtons, TwoFingersHoldTwoControls) {
    TouchFrame(world, {Finger(0, Drive::kGas, TouchPhase::Began), Finger(1, Drive::kLeft, TouchPhase::Began)});
    EXPECT_FLOAT_EQ(drive.gas->input, 1.0f);
    EXPECT_FLOAT_EQ(drive.left->input, 1.0f);
    // One finger lifts in the same frame in which the other rests; the id decides which control is
    // let go.
    TouchFrame(world, {Finger(0, Drive::kGas, TouchPhase::Stationary), Finger(1, Drive::kLeft, TouchPhase::Ended)});
    EXPECT_FLOAT_EQ(drive.gas->input, 1.0f);
    EXPECT_FLOAT_EQ(drive.left->input, 0.0f);
}

TEST_F(HudButtons, ASwitchedOffButtonReadsZeroAndForgetsItsPress) {
    auto* nitroButton = drive.nitro->button.get();
    ASSERT_NE(nitroButton, nullptr);
    TouchFrame(world, {Finger(0, Drive::kNitro, TouchPhase::Began)});
    EXPECT_FLOAT_EQ(drive.nitro->input, 1.0f);
    // The finger stays down in the next frame, so the zero has to come from the switched-off
    // button and not from a lift.
    nitroButton->interactable = false;  // the tank ran dry
    TouchFrame(world, {Finger(0, Drive::kNitro, TouchPhase::Stationary)});
    EXPECT_FLOAT_EQ(drive.nitro->input, 0.0f);
    EXPECT_FALSE(drive.nitro->pressing);
    nitroButton->interactable = true;  // refilled while the finger is still down
    // Refilling does not revive the old press: the touch is Stationary, and a press has to start
    // with a new Began.
    TouchFrame(world, {Finger(0, Drive::kNitro, TouchPhase::Stationary)});
    EXPECT_FLOAT_EQ(drive.nitro->input, 0.0f);

    // A press on a switched-off button does nothing at all.
    TouchFrame(world, {Finger(0, Drive::kNitro, TouchPhase::Ended)});
    nitroButton->interactable = false;
    drive.gas->button->interactable = false;
    TouchFrame(world, {Finger(0, Drive::kGas, TouchPhase::Began)});
    EXPECT_FALSE(drive.gas->pressing);
    EXPECT_FALSE(pressImage->activeSelf());
}

TEST_F(HudButtons, HidingAButtonLetsGoOfIt) {
    TouchFrame(world, {Finger(0, Drive::kGas, TouchPhase::Began)});
    // No frame runs before the checks, so the release has to happen while the object is being
    // switched off.
    drive.gas->gameObject().SetActive(false);
    EXPECT_FALSE(drive.gas->pressing);
    EXPECT_FLOAT_EQ(drive.gas->input, 0.0f);

    // A scene binding may hold a control without a finger.
    drive.gas->gameObject().SetActive(true);
    drive.gas->OnPress(true);
    world.Frame();
    EXPECT_FLOAT_EQ(drive.gas->input, 1.0f);
}

struct ScreenCase {
    int width, height;
    float scale;
};

class HudButtonScreens : public ::testing::TestWithParam<ScreenCase> {
protected:
    // The screen size is static and outlives the test. Drive's touch points are computed from a
    // width of 1920, so the size is put back.
    void TearDown() override {
        Input::screenWidth = 1920;
        Input::screenHeight = 1080;
    }
    testing_support::TestWorld world;
};

TEST_P(HudButtonScreens, NarrowScreensGetSmallerButtons) {
    Input::screenWidth = GetParam().width;
    Input::screenHeight = GetParam().height;
    GameObject* go = CreateUIObject("Gas", nullptr);
    // Switched off while it is set up, so the button first wakes with its authored scale and the
    // test's screen size in place.
    go->SetActive(false);
    go->transform().set_localScale({1.2f, 1.0f, 3.0f});
    go->AddComponent<HUDButton>();
    go->SetActive(true);
    Vector3 s = go->transform().localScale();
    EXPECT_NEAR(s.x, 1.2f * GetParam().scale, 1e-5f);
    EXPECT_NEAR(s.y, 1.0f * GetParam().scale, 1e-5f);
    // A shrunk button also gets its depth scale set to 1, while an unshrunk one keeps the authored
    // 3.
    EXPECT_FLOAT_EQ(s.z, GetParam().scale < 1.0f ? 1.0f : 3.0f);
}

// Width over height decides: 1920/1200 is 1.6 and shrinks, while 1700/1000 sits on the 1.7 edge
// and keeps full size.
INSTANTIATE_TEST_SUITE_P(Screens, HudButtonScreens,
                         ::testing::Values(ScreenCase{1920, 1200, 0.7f},   // 16:10
                                           ScreenCase{1024, 768, 0.7f},    // 4:3
                                           ScreenCase{1700, 1000, 1.0f},   // exactly 1.7
                                           ScreenCase{1920, 1080, 1.0f},   // 16:9
                                           ScreenCase{2400, 1080, 1.0f}));  // 20:9

TEST(BrakeLift, MarksTheCarStandingOnlyWhenItHasAllButStoppedGoingForward) {
    struct Case {
        int direction;
        float speed;
        int after;
    };
    // Speed is signed: 2.0 and -4.0 both count as no longer going forward, 2.5 does not. A car in
    // direction -1 stays there even at rest.
    for (Case c : {Case{1, 2.0f, 0}, Case{1, 0.0f, 0}, Case{1, -4.0f, 0}, Case{1, 2.5f, 1}, Case{-1, 0.0f, -1},
                   Case{0, 0.0f, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.direction << " at " << c.speed);
        testing_support::TestWorld world;
        Drive drive{world};
        drive.Freeze(c.speed);
        // Set after Freeze, so the vehicle reset inside it cannot disturb the case's direction.
        drive.car->driveDirection = c.direction;
        PointerEventData lift;
        drive.brake->pressing = true;
        // Called directly with no frame run, so the direction checked next is the handler's own
        // result.
        drive.brake->OnPointerUp(lift);
        EXPECT_EQ(drive.car->driveDirection, c.after);
        EXPECT_FALSE(drive.brake->pressing);  // and it is released as any button
    }
}

}  // namespace
