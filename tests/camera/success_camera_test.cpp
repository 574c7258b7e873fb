// The finish close-up: the camera glides in at its old pace to a point ahead of and right of
// the car, far enough back for the whole car to be in the picture, whatever the car's length
// and heading.

#include <gtest/gtest.h>

#include <array>

#include "camera/SuccessCameraController.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

struct CarCase {
    const char* name;
    Vector3 size;    // the body box: width, height, length
    float heading;   // degrees about the vertical
    int screenWidth, screenHeight;
};

class SuccessCamera : public ::testing::TestWithParam<CarCase> {};

GameObject* MakeCar(const CarCase& c) {
    GameObject* car = GameObject::Create("Car");
    car->transform().set_position({10, 0, 20});
    car->transform().set_eulerAngles({0, c.heading, 0});
    GameObject* body = GameObject::Create("Body", &car->transform());
    body->transform().set_localPosition({0, c.size.y * 0.5f + 0.3f, 0});
    body->AddComponent<MeshRenderer>(Mesh::Box(c.size), Material{});
    return car;
}

}  // namespace

TEST_P(SuccessCamera, SettlesWhereTheWholeCarIsInThePictureAndWatchesIt) {
    const CarCase& c = GetParam();
    testing_support::TestWorld world;
    Input::screenWidth = c.screenWidth;
    Input::screenHeight = c.screenHeight;
    GameObject* car = MakeCar(c);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().set_position({10, 10, 0});
    auto* camera = cam->AddComponent<Camera>();
    auto* close = cam->AddComponent<SuccessCameraController>();
    close->Target = &car->transform();

    world.Frame();  // not yet asked to play
    EXPECT_EQ(cam->transform().position(), (Vector3{10, 10, 0}));

    close->isPlayCameraEffect = true;
    const Vector3 goal = close->GoalPosition();
    const float standOff = (goal - close->LookPoint()).magnitude();
    world.Frame();
    // The old pace: clamp01(dt) of the way each frame.
    const Vector3 expected = Vector3::Lerp({10, 10, 0}, goal, 1.0f / 60.0f);
    EXPECT_LT((cam->transform().position() - expected).magnitude(), 1e-3f);

    // From behind the car to its front the glide goes round it, never closer than the stand-off.
    cam->transform().set_position(car->transform().TransformPoint({0, 1, -12}));
    for (int i = 0; i < 600; ++i) {
        world.Frame();
        ASSERT_GE((cam->transform().position() - close->LookPoint()).magnitude(), standOff - 1e-3f) << "frame " << i;
    }
    const Vector3 p = cam->transform().position();
    EXPECT_LT((p - goal).magnitude(), 1e-2f);
    // Ahead of the car, on its right, above its roof line.
    const Vector3 local = car->transform().InverseTransformPoint(p);
    EXPECT_GT(local.z, c.size.z * 0.5f);
    EXPECT_GT(local.x, c.size.x * 0.5f);
    EXPECT_GT(local.y, c.size.y);
    // Every corner of the body lies inside the picture.
    const Transform& body = *car->transform().GetChild(0);
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner{(i & 1 ? 0.5f : -0.5f) * c.size.x, (i & 2 ? 0.5f : -0.5f) * c.size.y,
                             (i & 4 ? 0.5f : -0.5f) * c.size.z};
        const Vector3 screen = camera->WorldToScreenPoint(body.TransformPoint(corner));
        EXPECT_GT(screen.z, 0.0f) << "corner " << i;
        EXPECT_GE(screen.x, 0.0f) << "corner " << i;
        EXPECT_LE(screen.x, static_cast<float>(c.screenWidth)) << "corner " << i;
        EXPECT_GE(screen.y, 0.0f) << "corner " << i;
        EXPECT_LE(screen.y, static_cast<float>(c.screenHeight)) << "corner " << i;
    }
    const Vector3 toCar = (close->LookPoint() - p).normalized();
    EXPECT_GT(Vector3::Dot(cam->transform().forward(), toCar), 0.9999f);

    // The car gone, the camera stays.
    DestroyImmediate(car);
    world.Frame();
    EXPECT_LT((cam->transform().position() - p).magnitude(), 1e-6f);
    Input::screenWidth = 1920;
    Input::screenHeight = 1080;
}

INSTANTIATE_TEST_SUITE_P(
    Cars, SuccessCamera,
    ::testing::Values(CarCase{"SedanHeadingNorth", {1.9f, 1.4f, 4.2f}, 0.0f, 1920, 1080},
                      CarCase{"SedanTurnedRound", {1.9f, 1.4f, 4.2f}, 180.0f, 1920, 1080},
                      CarCase{"LongTruckHeadingEast", {2.4f, 2.6f, 7.5f}, 90.0f, 1920, 1080},
                      CarCase{"SedanAt1280x720", {1.9f, 1.4f, 4.2f}, 35.0f, 1280, 720},
                      CarCase{"SedanOnAWidePhone", {1.9f, 1.4f, 4.2f}, -60.0f, 2340, 1080}),
    [](const auto& p) { return std::string(p.param.name); });
