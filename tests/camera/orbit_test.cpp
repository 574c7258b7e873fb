// The orbit (Top) camera: swipes turn and raise it; swipes that start on the HUD do nothing.

#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraMouseOrbit.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

class Orbit : public ::testing::Test {
protected:
    void SetUp() override {
        car = GameObject::Create("Car");
        car->transform().set_position({0, 1, 0});
        cam = GameObject::Create("Main Camera");
        GameObject* hud = CreateUIObject("HUD", nullptr);
        hud->AddComponent<Canvas>();
        GameObject* gas = CreateUIObject("Gas", &hud->transform());
        gas->GetComponent<RectTransform>()->SetFixed({1, 0}, {200, 200}, {-200, 200});
        gas->AddComponent<Image>();
    }
    void Touch(Vector2 p, TouchPhase phase) {
        engine::Touch t;
        t.fingerId = 0;
        t.position = p;
        t.phase = phase;
        InputWriter::State().touches = {t};
        Time::deltaTime = 1.0f / 60.0f;
        orbit.Update(cam->transform(), &car->transform(), {});
    }
    static constexpr Vector2 kOnGas{1920 - 200, 200};

    testing_support::TestWorld world;
    GameObject* car = nullptr;
    GameObject* cam = nullptr;
    CameraMouseOrbit orbit;
};

TEST_F(Orbit, HorizontalSwipesTurnItAndVerticalSwipesSetItsHeight) {
    Touch({900, 500}, TouchPhase::Began);
    Touch({1000, 450}, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(orbit.xPhaseTarget, 1.0f);  // 100 pixels at 0.01 radian each
    // The first frame already lifted it to the lowest height; the swipe adds 0.5 to that.
    EXPECT_FLOAT_EQ(orbit.yPhaseTarget, 2.5f);
    Touch({1000, 450}, TouchPhase::Stationary);
    EXPECT_FLOAT_EQ(orbit.xPhaseTarget, 1.0f);  // the swipe is used once

    Touch({1000, -1000}, TouchPhase::Moved);  // a long swipe down raises it to the top
    EXPECT_FLOAT_EQ(orbit.yPhaseTarget, 15.0f);

    InputWriter::State().touches.clear();
    for (int i = 0; i < 600; ++i) orbit.Update(cam->transform(), &car->transform(), {});
    Vector3 p = cam->transform().position();
    EXPECT_NEAR(p.x, std::sin(1.0f) * 8.0f, 1e-3f);
    EXPECT_NEAR(p.y, 1.0f + 15.0f, 1e-3f);
    EXPECT_NEAR(p.z, std::cos(1.0f) * 8.0f, 1e-3f);
    Vector3 toCar = (car->transform().position() - p).normalized();
    EXPECT_GT(Vector3::Dot(cam->transform().forward(), toCar), 0.9999f);
    EXPECT_EQ(orbit.camTarget.get(), &car->transform());
    EXPECT_EQ(orbit.gameCamera.get(), &cam->transform());
}

TEST_F(Orbit, ASwipeThatStartsOnAHudControlDoesNotMoveIt) {
    Touch({900, 500}, TouchPhase::Began);  // an earlier swipe leaves its last point behind
    Touch(kOnGas, TouchPhase::Began);
    Touch(kOnGas + Vector2{0, 30}, TouchPhase::Moved);
    Touch({1300, 700}, TouchPhase::Moved);  // and slides off the control
    EXPECT_FLOAT_EQ(orbit.xPhaseTarget, 0.0f);
    EXPECT_FLOAT_EQ(orbit.yPhaseTarget, 2.0f);

    // The next swipe on free screen works again.
    Touch({1300, 700}, TouchPhase::Began);
    Touch({1350, 700}, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(orbit.xPhaseTarget, 0.5f);
}

TEST_F(Orbit, ALockedOrbitIgnoresSwipes) {
    orbit.locked = true;
    Touch({900, 500}, TouchPhase::Began);
    Touch({1000, 500}, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(orbit.xPhaseTarget, 0.0f);
    EXPECT_EQ(cam->transform().position(), Vector3::zero());
}

}  // namespace
