// The finish close-up.

#include <gtest/gtest.h>

#include "camera/SuccessCameraController.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

TEST(SuccessCamera, GlidesToTheCloseUpAndWatchesTheCar) {
    testing_support::TestWorld world;
    GameObject* car = GameObject::Create("Car");
    car->transform().set_position({10, 0, 20});
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().set_position({10, 10, 0});
    auto* close = cam->AddComponent<SuccessCameraController>();
    close->Target = &car->transform();

    world.Frame();  // not yet asked to play
    EXPECT_EQ(cam->transform().position(), (Vector3{10, 10, 0}));

    close->isPlayCameraEffect = true;
    world.Frame();
    Vector3 goal{10.5f, 1.5f, 22.5f};
    Vector3 expected = Vector3::Lerp({10, 10, 0}, goal, 1.0f / 60.0f);
    Vector3 p = cam->transform().position();
    EXPECT_NEAR(p.x, expected.x, 1e-4f);
    EXPECT_NEAR(p.y, expected.y, 1e-4f);
    EXPECT_NEAR(p.z, expected.z, 1e-4f);

    world.Step(10.0f);
    p = cam->transform().position();
    EXPECT_NEAR((p - goal).magnitude(), 0.0f, 1e-3f);
    Vector3 toCar = (Vector3{10, 0.5f, 20} - p).normalized();
    EXPECT_GT(Vector3::Dot(cam->transform().forward(), toCar), 0.9999f);

    // The car gone, the camera stays.
    DestroyImmediate(car);
    world.Frame();
    EXPECT_NEAR((cam->transform().position() - p).magnitude(), 0.0f, 1e-6f);
}

}  // namespace
