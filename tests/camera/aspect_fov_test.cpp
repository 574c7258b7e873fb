// Field of view by screen shape.

#include <gtest/gtest.h>

#include "camera/CameraAspectRatioAdapter.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// Checks how much the camera adapter widens the field of view on squarer screens and when it holds
// the camera to that value. Each test sets the screen size first and then activates the camera
// object, because the adapter measures once on activation; a frame then carries the value to the
// camera.
struct Shape {
    int width, height;
    float extra;  // degrees over minimumFov
};

class AspectFov : public ::testing::TestWithParam<Shape> {
protected:
    // The screen size is static and would leak into later tests.
    void TearDown() override {
        Input::screenWidth = 1920;
        Input::screenHeight = 1080;
    }
    testing_support::TestWorld world;
};

TEST_P(AspectFov, WidensSquarerScreens) {
    Input::screenWidth = GetParam().width;
    Input::screenHeight = GetParam().height;
    GameObject* go = GameObject::Create("Main Camera");
    // Kept inactive until minimumFov is set, as the adapter reads it when it wakes.
    go->SetActive(false);
    auto* cam = go->AddComponent<Camera>();
    auto* adapter = go->AddComponent<CameraAspectRatioAdapter>();
    adapter->minimumFov = 50.0f;
    go->SetActive(true);
    EXPECT_NEAR(adapter->defaultFieldOfView, 50.0f + GetParam().extra, 1e-3f);
    world.Frame();
    EXPECT_NEAR(cam->fieldOfView, 50.0f + GetParam().extra, 1e-3f);
}

// The extra falls in a straight line from 9 degrees at 4:3 to 0 at 16:9 and is held at those ends.
// For 3:2, 1.5 lies 0.375 of the way, so 9 * 0.625 = 5.625.
INSTANTIATE_TEST_SUITE_P(Screens, AspectFov,
                         ::testing::Values(Shape{1024, 768, 9.0f},     // 4:3
                                           Shape{1280, 1024, 9.0f},    // 5:4, narrower than 4:3
                                           Shape{1920, 1080, 0.0f},    // 16:9
                                           Shape{2560, 1080, 0.0f},    // 21:9, wider than 16:9
                                           Shape{1440, 960, 5.625f},   // 3:2
                                           Shape{1920, 1200, 3.6f}));   // 16:10: 9 * (1 - 0.6)

TEST(AspectFovHold, TheViewIsPinnedOnlyWhileAutoViewIsOn) {
    testing_support::TestWorld world;
    Input::screenWidth = 1024;
    Input::screenHeight = 768;
    GameObject* go = GameObject::Create("Main Camera");
    go->SetActive(false);
    auto* cam = go->AddComponent<Camera>();
    auto* adapter = go->AddComponent<CameraAspectRatioAdapter>();
    adapter->minimumFov = 40.0f;
    go->SetActive(true);
    cam->fieldOfView = 90.0f;  // somebody zooms
    world.Frame();
    // 40 plus the 9 degrees of a 4:3 screen.
    EXPECT_FLOAT_EQ(cam->fieldOfView, 49.0f);
    adapter->autoView = false;
    cam->fieldOfView = 90.0f;
    world.Frame();
    EXPECT_FLOAT_EQ(cam->fieldOfView, 90.0f);

    // Measured once: a later screen change or re-enabling keeps the value the garage reads.
    Input::screenWidth = 1920;
    Input::screenHeight = 1080;
    adapter->set_enabled(false);
    adapter->set_enabled(true);
    EXPECT_FLOAT_EQ(adapter->defaultFieldOfView, 49.0f);
    Input::screenWidth = 1920;
    Input::screenHeight = 1080;
}

}  // namespace
