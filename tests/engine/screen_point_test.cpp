// Screen points and world points: a point under a screen position at a depth projects back onto
// that screen position, whatever the camera's pose and viewport.

#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Rendering.h"
#include "support/TestWorld.h"

using namespace engine;

TEST(ScreenToWorldPoint, IsTheInverseOfWorldToScreenPoint) {
    testing_support::TestWorld world;
    Input::screenWidth = 1280;
    Input::screenHeight = 720;
    auto* go = GameObject::Create("Cam");
    auto* cam = go->AddComponent<Camera>();
    struct Pose {
        Vector3 position, euler;
        Rect viewport;
    };
    for (const Pose& p : {Pose{{0, 0, 0}, {0, 0, 0}, {0, 0, 1, 1}}, Pose{{3, 5, -12}, {20, -35, 0}, {0, 0, 1, 1}},
                          Pose{{-7, 2, 40}, {-10, 170, 5}, {0.5f, 0, 0.5f, 1}}}) {
        go->transform().set_position(p.position);
        go->transform().set_eulerAngles(p.euler);
        cam->viewport = p.viewport;
        for (Vector3 screen : {Vector3{60, 700, 20.3f}, Vector3{640, 360, 5}, Vector3{1000, 100, 80}}) {
            if (screen.x < p.viewport.x * 1280) screen.x += 640;
            Vector3 w = cam->ScreenToWorldPoint(screen);
            Vector3 back = cam->WorldToScreenPoint(w);
            EXPECT_NEAR(back.x, screen.x, 0.05f);
            EXPECT_NEAR(back.y, screen.y, 0.05f);
            EXPECT_NEAR(back.z, screen.z, 1e-3f);
        }
    }
    // The centre of the screen lies straight ahead.
    go->transform().set_position({0, 0, 0});
    go->transform().set_eulerAngles({0, 90, 0});
    cam->viewport = {0, 0, 1, 1};
    Vector3 ahead = cam->ScreenToWorldPoint({640, 360, 10});
    EXPECT_NEAR(ahead.x, 10.0f, 1e-3f);
    EXPECT_NEAR(ahead.z, 0.0f, 1e-3f);
}
