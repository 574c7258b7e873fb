// Canvas scaling and the layout of anchored rectangles on different screens.

#include <gtest/gtest.h>

#include "engine/Tween.h"
#include "widget_support.h"

using namespace engine;
using namespace widget_test;

namespace {

class WidgetLayout : public ::testing::Test {
protected:
    void SetScreen(int w, int h) {
        Input::screenWidth = w;
        Input::screenHeight = h;
    }
    void TearDown() override { SetScreen(1920, 1080); }
    testing_support::TestWorld world;
};

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

struct ScaleCase {
    int width, height;
    float match;
    float expected;
};

class CanvasScale : public WidgetLayout, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScale, BlendsWidthAndHeightRatiosInLogSpace) {
    const ScaleCase& c = GetParam();
    SetScreen(c.width, c.height);
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4f);
    Vector2 size = canvas->canvasSize();
    EXPECT_NEAR(size.x * c.expected, static_cast<float>(c.width), 0.01f);
    EXPECT_NEAR(size.y * c.expected, static_cast<float>(c.height), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{1920, 1080, 0.5f, 1.0f},     // the reference itself
                                           ScaleCase{1280, 720, 0.5f, 2.0f / 3.0f},  // same shape, smaller
                                           ScaleCase{2560, 1080, 0.0f, 4.0f / 3.0f},  // width only
                                           ScaleCase{2560, 1080, 1.0f, 1.0f},         // height only
                                           ScaleCase{2560, 1080, 0.5f, 1.1547005f},   // sqrt(4/3 * 1)
                                           ScaleCase{1024, 768, 0.5f, 0.6158403f}));  // sqrt(0.5333 * 0.7111)

TEST_F(WidgetLayout, DefaultMatchIsHalfwayAndConstantPixelSizeIgnoresTheScreen) {
    Canvas* canvas = MakeCanvas("Canvas");
    EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight, 0.5f);
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->constantScaleFactor = 2.0f;
    SetScreen(800, 600);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    ExpectRect(canvas->rectTransform().screenRect(), 0, 0, 800, 600);
}

// One layout, two screens: corner-anchored controls stay in their corners at the canvas
// scale, stretched panels follow the screen's edges.
TEST_F(WidgetLayout, AnchorsHoldAcrossScreenSizes) {
    Canvas* canvas = MakeCanvas("Canvas");
    Transform& root = canvas->transform();
    RectTransform& gas = MakeImage("Gas", root, {1, 0}, {200, 100}, {-150, 100})->rectTransform();
    RectTransform& pause = MakeImage("Pause", root, {0, 1}, {80, 80}, {60, -60})->rectTransform();
    GameObject* panelGo = CreateUIObject("Panel", &root);
    RectTransform& panel = *panelGo->GetComponent<RectTransform>();
    panel.SetStretch({0, 0}, {1, 1}, 10, 20, 30, 40);
    // A child centred in the stretched panel.
    RectTransform& label = MakeImage("Label", panelGo->transform(), {0.5f, 0.5f}, {100, 50})->rectTransform();

    ExpectRect(gas.screenRect(), 1920 - 150 - 100, 100 - 50, 200, 100);
    ExpectRect(pause.screenRect(), 60 - 40, 1080 - 60 - 40, 80, 80);
    ExpectRect(panel.screenRect(), 10, 20, 1920 - 40, 1080 - 60);
    ExpectRect(label.screenRect(), 10 + (1880 - 100) / 2.0f, 20 + (1020 - 50) / 2.0f, 100, 50);

    SetScreen(1280, 720);  // scale 2/3
    const float s = 2.0f / 3.0f;
    ExpectRect(gas.screenRect(), 1280 - 250 * s, 50 * s, 200 * s, 100 * s);
    ExpectRect(pause.screenRect(), 20 * s, 720 - 100 * s, 80 * s, 80 * s);
    ExpectRect(panel.screenRect(), 10 * s, 20 * s, 1280 - 40 * s, 720 - 60 * s);
    EXPECT_FLOAT_EQ(gas.anchoredPosition().x, -150.0f);
    EXPECT_FLOAT_EQ(gas.anchoredPosition().y, 100.0f);

    // A wider screen than the reference: the corner control keeps to the right edge.
    SetScreen(2400, 1080);
    float wide = canvas->scaleFactor();
    Rect r = gas.screenRect();
    EXPECT_NEAR(r.x + r.width, 2400 - 50 * wide, 0.01f);
}

TEST_F(WidgetLayout, ThePivotIsTheTransformsScreenPosition) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform& wheel = MakeImage("Wheel", canvas->transform(), {0, 0}, {300, 300}, {250, 250})->rectTransform();
    Vector3 p = wheel.worldPosition();
    EXPECT_NEAR(p.x, 250, 0.01f);
    EXPECT_NEAR(p.y, 250, 0.01f);
    EXPECT_NEAR(wheel.transform().position().x, 250, 0.01f);

    // A pivot at the bottom-left corner puts the rectangle above and right of the position.
    wheel.pivot = {0, 0};
    ExpectRect(wheel.screenRect(), 250, 250, 300, 300);
}

TEST_F(WidgetLayout, NegativeScaleMirrorsChildrenAcrossTheParentsPivot) {
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* group = CreateUIObject("Controls", &canvas->transform());
    group->GetComponent<RectTransform>()->SetStretch();
    RectTransform& left = MakeImage("Left", group->transform(), {0, 0}, {200, 100}, {200, 100})->rectTransform();
    ExpectRect(left.screenRect(), 100, 50, 200, 100);

    group->transform().set_localScale({-1, 1, 1});
    ExpectRect(left.screenRect(), 1920 - 300, 50, 200, 100);
    EXPECT_TRUE(left.ContainsScreenPoint({1920 - 200, 100}));
    EXPECT_FALSE(left.ContainsScreenPoint({200, 100}));
}

TEST_F(WidgetLayout, RotatedRectanglesAreHitTestedInTheirOwnFrame) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform& bar = MakeImage("Bar", canvas->transform(), {0.5f, 0.5f}, {400, 20})->rectTransform();
    EXPECT_TRUE(bar.ContainsScreenPoint({960 + 150, 540}));
    EXPECT_FALSE(bar.ContainsScreenPoint({960, 540 + 150}));
    bar.transform().set_localEulerAngles({0, 0, 90});
    EXPECT_FALSE(bar.ContainsScreenPoint({960 + 150, 540}));
    EXPECT_TRUE(bar.ContainsScreenPoint({960, 540 + 150}));

    bar.transform().set_localScale({0, 1, 1});  // shrunk to nothing
    EXPECT_FALSE(bar.ContainsScreenPoint({960, 540}));
}

// Tweens move the Transform; the layout keeps that move and still follows the screen.
TEST_F(WidgetLayout, MovingTheTransformMovesTheAnchoredPosition) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform& item = MakeImage("Item", canvas->transform(), {1, 1}, {100, 100}, {-100, -100})->rectTransform();
    Tweens::LocalMove(item.transform(), item.transform().localPosition() + Vector3{-50, 0, 0}, 0.1f);
    world.Step(0.3f);
    EXPECT_NEAR(item.anchoredPosition().x, -150.0f, 1e-3f);
    SetScreen(1280, 720);
    world.Frame();
    Rect r = item.screenRect();
    EXPECT_NEAR(r.x + r.width, 1280 - 100 * (2.0f / 3.0f), 0.01f);
}

TEST_F(WidgetLayout, ALocalPositionSetBeforeTheFirstLayoutIsTheAnchoredPosition) {
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* go = GameObject::Create("Late", nullptr);
    go->transform().SetParent(&canvas->transform(), false);
    auto& rt = EnsureRectTransform(*go);
    rt.anchorMin = rt.anchorMax = {1, 0};
    rt.sizeDelta = {10, 10};
    go->transform().set_localPosition({-5, 5, 0});
    ExpectRect(rt.screenRect(), 1920 - 10, 0, 10, 10);
}

}  // namespace
