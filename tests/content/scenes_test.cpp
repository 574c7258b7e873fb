// The game's scenes: the splash holds the boot object; the level scene wires its session,
// loader, cameras and HUD together, and its touch controls drive the car as the player's
// control choice says.

#include <gtest/gtest.h>

#include "ContentWorld.h"
#include "camera/CameraAspectRatioAdapter.h"
#include "camera/CameraController.h"
#include "camera/FailCameraController.h"
#include "camera/SuccessCameraController.h"
#include "driving/HUDButton.h"
#include "driving/HUDInput.h"
#include "driving/HUDPosition.h"
#include "driving/HUDSteering.h"
#include "engine/Rendering.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "level/FailPlane.h"
#include "vehicle/VehicleCamera.h"

using namespace engine;
using content_test::ContentWorld;

namespace {

// Drops z and uses the world x and y as a touch point, so it depends on the HUD canvas placing its
// elements in screen pixels. The handedness test relies on the same when it compares the result
// with the screen width.
Vector2 ScreenPointOf(const HUDButton& button) {
    Vector3 p = button.gameObject().GetComponent<RectTransform>()->worldPosition();
    return {p.x, p.y};
}

// Holds one finger on a screen point from the next frame on.
void HoldFinger(Vector2 at) {
    // The lambda is mutable so that its own copy of began lasts between calls: the first call
    // reports Began, later ones Stationary. Without that, each frame would look like a new press.
    // Setting the hook replaces the previous one, so one script is active at a time.
    Engine::inputHook = [at, began = true]() mutable {
        Touch touch;
        touch.fingerId = 0;
        touch.position = at;
        touch.phase = began ? TouchPhase::Began : TouchPhase::Stationary;
        began = false;
        InputWriter::State().touches = {touch};
    };
}

// The empty list reaches the input state only when the hook next runs, so a frame has to pass
// before another HoldFinger if the release is to be noticed.
void LiftFinger() {
    Engine::inputHook = [] { InputWriter::State().touches.clear(); };
}

// Neither pointer is checked: the caller needs a loaded level whose HUDCanvas is set and carries a
// HUDInput.
HUDInput& Hud(LevelController& level) { return *level.HUDCanvas->GetComponent<HUDInput>(); }

}  // namespace

TEST(SplashScene, IsTheFirstSceneAndHoldsTheBootObject) {
    ContentWorld w;
    EXPECT_EQ(content::FirstSceneName(), "SplashScene");
    PlayerModel& player = w.Boot();
    ASSERT_TRUE(GameController::Instance);
    // Comparing addresses shows that Boot hands out the controller's own record, so tests can
    // change the player's choices through it.
    EXPECT_EQ(&player, GameController::Instance->_player.get());
    // The boot object outlives the splash.
    w.world.Load("MainScene");
    w.world.Frame();
    EXPECT_TRUE(GameController::Instance);
}

TEST(MainScene, WiresTheSessionLoaderCamerasAndHud) {
    ContentWorld w;
    LevelController& level = w.Play(1);
    GameObject& controller = level.gameObject();
    LoadLevel* loader = controller.GetComponent<LoadLevel>();
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->levelRoot);
    EXPECT_TRUE(loader->levelRoot->IsChildOf(controller.transform()));
    EXPECT_GT(loader->levelRoot->childCount(), 10);
    ASSERT_TRUE(loader->failPlane);
    ASSERT_TRUE(loader->mainCam);
    // Every piece of the map was found and nothing went wrong while building the level.
    for (const LogEntry& e : w.log.entries()) EXPECT_EQ(e.level, LogLevel::Info) << e.message;

    GameObject& camera = *loader->mainCam;
    EXPECT_TRUE(camera.CompareTag("MainCamera"));
    EXPECT_EQ(Camera::main(), camera.GetComponent<Camera>());
    EXPECT_NE(camera.GetComponent<VehicleCamera>(), nullptr);
    EXPECT_EQ(CameraController::Instance.get(), camera.GetComponent<CameraController>());
    EXPECT_NE(camera.GetComponent<FailCameraController>(), nullptr);
    ASSERT_NE(camera.GetComponent<SuccessCameraController>(), nullptr);
    // The success camera must be attached but switched off when the level starts.
    EXPECT_FALSE(camera.GetComponent<SuccessCameraController>()->enabled());
    EXPECT_NE(camera.GetComponent<CameraAspectRatioAdapter>(), nullptr);
    EXPECT_TRUE(CameraController::Instance->coinParticle);
    EXPECT_NE(FindObjectOfType<Light>(), nullptr);
    EXPECT_NE(FindObjectOfType<EventSystem>(), nullptr);

    // The fail plane lies well under the track.
    EXPECT_LT(loader->failPlane->transform().position().y, -30.0f);

    // The HUD waits, hidden, until the car is ready; then the session shows it.
    ASSERT_TRUE(level.HUDCanvas);
    EXPECT_FALSE(level.HUDCanvas->activeSelf());
    HUDInput& hud = Hud(level);
    for (HUDButton* b : {hud.gasButton.get(), hud.brakeButton.get(), hud.leftButton.get(), hud.rightButton.get(),
                         hud.NOSButton.get()})
        EXPECT_NE(b, nullptr);
    EXPECT_TRUE(hud.steeringWheel);
    EXPECT_EQ(hud._camera.get(), camera.GetComponent<VehicleCamera>());
    EXPECT_NE(level.HUDCanvas->GetComponent<HUDPosition>(), nullptr);

    // The checks below need a ready car, and 1.6 seconds covers both its arrival and the showing
    // of the HUD.
    w.world.Step(1.6f);
    EXPECT_TRUE(level.HUDCanvas->activeInHierarchy());
    ASSERT_TRUE(level.car);
    // HUD, camera and session must hold the very same car, or the player would steer one and watch
    // another.
    EXPECT_EQ(hud._car.get(), level.car->GetComponent<VehicleController>());
    EXPECT_EQ(CameraController::Instance->currentCar.get(), hud._car.get());
}

TEST(MainScene, TheCarStartsOnTheStartPointFacingTheTrack) {
    ContentWorld w;
    LevelController& level = w.Play(1);
    w.world.Step(1.0f);
    ASSERT_TRUE(level.car);
    const Vector3 start = level.startPosition();
    const Vector3 at = level.car->transform().position();
    EXPECT_NEAR(at.x, start.x, 0.1f);
    EXPECT_NEAR(at.z, start.z, 0.3f);
    EXPECT_NEAR(at.y, start.y, 0.3f) << "settled on its wheels on the deck";
    // The forward vector has length one, so z above 0.99 lets the car point at most about 8
    // degrees away from +z.
    EXPECT_GT(level.car->transform().forward().z, 0.99f);
}

TEST(MainScene, GasAndBrakeButtonsDriveTheCar) {
    ContentWorld w;
    LevelController& level = w.Play(1);
    w.world.Step(1.7f);
    HUDInput& hud = Hud(level);
    VehicleController& car = *w.Car();

    HoldFinger(ScreenPointOf(*hud.gasButton));
    w.world.Step(2.0f);
    EXPECT_GT(car.speed(), 5.0f);
    EXPECT_EQ(car.driveDirection, 1);

    // Let go and brake to a stop, lift, then the brake button reverses.
    LiftFinger();
    HoldFinger(ScreenPointOf(*hud.brakeButton));
    EXPECT_TRUE(w.StepUntil([&] { return car.speed() < 0.5f; }, 5.0f));
    LiftFinger();
    // Frames without a finger separate the two presses, so the next one starts with a fresh Began
    // on the brake button and can select reverse.
    w.world.Step(0.2f);
    HoldFinger(ScreenPointOf(*hud.brakeButton));
    w.world.Step(1.5f);
    // The speed is signed: driving backwards gives a negative value.
    EXPECT_LT(car.speed(), -1.0f);
    EXPECT_EQ(car.driveDirection, -1);
}

TEST(MainScene, ShowsTheControlsThePlayerChose) {
    for (DriveType choice : {DriveType::Button, DriveType::Steering}) {
        ContentWorld w;
        PlayerModel& player = w.Boot();
        player.currentLevel = 1;
        // Written between Boot and Load so that the level scene finds the choice when it sets up
        // its HUD. A new ContentWorld for each choice keeps the first layout out of the second
        // run.
        player.driveType = choice;
        w.world.Load("MainScene");
        w.world.Step(1.7f);
        HUDInput& hud = Hud(*LevelController::Instance);
        const bool wheel = choice == DriveType::Steering;
        SCOPED_TRACE(wheel ? "steering wheel" : "buttons");
        EXPECT_EQ(hud.steeringWheel->gameObject().activeInHierarchy(), wheel);
        EXPECT_EQ(hud.leftButton->gameObject().activeInHierarchy(), !wheel);
        EXPECT_EQ(hud.rightButton->gameObject().activeInHierarchy(), !wheel);
        EXPECT_TRUE(hud.gasButton->gameObject().activeInHierarchy());
    }
}

TEST(MainScene, RightHandedLayoutPutsThePedalsOnTheLeft) {
    for (DriveDirect side : {DriveDirect::Left, DriveDirect::Right}) {
        ContentWorld w;
        PlayerModel& player = w.Boot();
        player.currentLevel = 1;
        player.driveDirect = side;
        w.world.Load("MainScene");
        w.world.Step(1.7f);
        HUDInput& hud = Hud(*LevelController::Instance);
        const float middle = static_cast<float>(Input::screenWidth) * 0.5f;
        // With Left, mirrored is false: the gas button must not lie left of the middle and the
        // left button must. With Right both expectations swap.
        const bool mirrored = side == DriveDirect::Right;
        EXPECT_EQ(ScreenPointOf(*hud.gasButton).x < middle, mirrored);
        EXPECT_EQ(ScreenPointOf(*hud.leftButton).x < middle, !mirrored);
    }
}
