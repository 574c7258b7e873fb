// The HUD input's own duties around the pedal logic: nothing before a car, the control type,
// the car's lights and the camera button.

#include <gtest/gtest.h>

#include "core/GameController.h"
#include "driving_support.h"
#include "vehicle/VehicleCamera.h"

using namespace engine;
using namespace driving_test;

namespace {

// Checks which controls the HUD input shows, which car and lights it takes, and how it steps the
// camera. A Drive wires the controls but does not call InitCar, so its HUD input idles until a
// test attaches the car. The control type is a plain int holding a DriveType value, and a change
// to it shows in the layout after the next frame.
bool Shown(Component* c) { return c->gameObject().activeSelf(); }

TEST(HudInput, DoesNothingBeforeACarIsAttached) {
    testing_support::TestWorld world;
    Drive drive{world};
    drive.input->HUDType = static_cast<int>(DriveType::Steering);
    // With a car attached, these two settings would hide the arrow buttons and press the throttle,
    // so idling has something to prove.
    InputWriter::SetAxis("Vertical", 1);
    world.Frames(3);
    EXPECT_TRUE(Shown(drive.left));  // the layout is left alone too
    EXPECT_TRUE(Shown(drive.wheel));
    EXPECT_FLOAT_EQ(drive.car->throttleInput, 0.0f);
    EXPECT_FLOAT_EQ(drive.input->realGas, 0.0f);
}

TEST(HudInput, ShowsTheButtonsOrTheWheelByControlType) {
    testing_support::TestWorld world;
    Drive drive{world};
    drive.input->InitCar(drive.carObject);
    drive.input->HUDType = static_cast<int>(DriveType::Steering);
    world.Frame();
    EXPECT_FALSE(Shown(drive.left));
    EXPECT_FALSE(Shown(drive.right));
    EXPECT_TRUE(Shown(drive.wheel));
    EXPECT_TRUE(Shown(drive.gas));

    drive.input->HUDType = static_cast<int>(DriveType::Button);
    world.Frame();
    EXPECT_TRUE(Shown(drive.left));
    EXPECT_TRUE(Shown(drive.right));
    EXPECT_FALSE(Shown(drive.wheel));

    drive.input->HUDType = 7;  // not a control type: nothing changes
    world.Frame();
    EXPECT_TRUE(Shown(drive.left));
    EXPECT_FALSE(Shown(drive.wheel));
}

TEST(HudInput, TakesTheControlTypeFromThePlayerWhenFirstEnabled) {
    testing_support::TestWorld world;
    auto* game = GameObject::Create("GameController")->AddComponent<GameController>();
    game->_player = std::make_unique<PlayerModel>();
    game->_player->driveType = DriveType::Steering;
    GameObject* go = GameObject::Create("HUD input");
    // Added to a switched-off object, so the component's first enabling is the SetActive(true)
    // below, with the player already in place.
    go->SetActive(false);
    auto* input = go->AddComponent<HUDInput>();
    go->SetActive(true);
    EXPECT_EQ(input->HUDType, static_cast<int>(DriveType::Steering));

    // The player model still says Steering, so Button surviving a second enabling shows that the
    // player's choice is read only the first time.
    input->HUDType = static_cast<int>(DriveType::Button);  // the HUD screen writes it directly
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(input->HUDType, static_cast<int>(DriveType::Button));
}

TEST(HudInput, InitCarTakesTheCarAndTheSceneLights) {
    testing_support::TestWorld world;
    Drive drive{world};
    // A missing button reads as zero, so a HUD without one of its controls still works.
    EXPECT_EQ(drive.input->GetInput(nullptr), 0.0f);
    drive.input->InitCar(nullptr);
    EXPECT_EQ(drive.input->_car.get(), nullptr);
    drive.input->InitCar(drive.carObject);
    EXPECT_EQ(drive.input->_car.get(), drive.car);
    EXPECT_EQ(drive.input->carLight.get(), drive.lights);

    // Braking lights the lamps of that car.
    drive.Freeze(10);
    drive.car->driveDirection = 1;
    // Written by hand and fed straight to the car; a frame in between could let the unpressed
    // pedal set its input back to zero.
    drive.brake->input = 1;
    drive.input->FeedCar();
    EXPECT_TRUE(drive.groups.brake->activeSelf());
}

TEST(HudInput, TheCameraButtonStepsThroughTheRigsViews) {
    testing_support::TestWorld world;
    Drive drive{world};
    auto* rig = GameObject::Create("Main Camera")->AddComponent<VehicleCamera>();
    drive.input->OnChangeCamera();  // no rig set: nothing
    drive.input->_camera = rig;
    rig->currentMode = VehicleCamera::kSmoothFollow;
    drive.input->OnChangeCamera();
    EXPECT_EQ(rig->currentMode, VehicleCamera::kOrbit);
}

}  // namespace
