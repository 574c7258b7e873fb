// Canvas scaling and the layout of anchored rectangles on different screens.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/Tween.h"
#include "widget_support.h"

using namespace engine;
using namespace widget_test;

namespace {

// Checks how a canvas scales with the screen, how anchors, pivots, scale and rotation become
// screen rectangles, and which elements a change leaves waiting for layout. The expected
// rectangles are worked out by hand as canvas units times the scale factor, measured from the
// screen edge the element is anchored to. SetScreen changes global state, which TearDown puts back
// to 1920 by 1080 for the next test. The last two tests watch the count of pending layouts, one of
// them comparing the frame's own layout with a forced full one.
class WidgetLayout : public ::testing::Test {
protected:
    void SetScreen(int w, int h) {
        Input::screenWidth = w;
        Input::screenHeight = h;
    }
    void TearDown() override { SetScreen(1920, 1080); }
    testing_support::TestWorld world;
};

// Takes the left and bottom edges, then width and height, in screen pixels with y growing upwards;
// a hundredth of a pixel is allowed for rounding.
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

// Takes its parameter through WithParamInterface because WidgetLayout is already a gtest Test, and
// TestWithParam would bring in a second one.
class CanvasScale : public WidgetLayout, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScale, BlendsWidthAndHeightRatiosInLogSpace) {
    const ScaleCase& c = GetParam();
    SetScreen(c.width, c.height);
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->matchWidthOrHeight = c.match;
    // The blend is a geometric mean, not a plain one: 2560 x 1080 at 0.5 gives 1.1547, where
    // averaging 4/3 and 1 would give 1.1667. No frame has run, so the factor must be worked out
    // when asked for.
    EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4f);
    Vector2 size = canvas->canvasSize();
    // Canvas units times the scale give back the screen: at 1280 x 720 a canvas 1920 wide times
    // 2/3 is 1280.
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
    // The factor stays at 2 on the smaller screen, yet the root still covers exactly its 800 x 600
    // pixels.
    ExpectRect(canvas->rectTransform().screenRect(), 0, 0, 800, 600);
}

// One layout, two screens: corner-anchored controls stay in their corners at the canvas
// scale, stretched panels follow the screen's edges.
TEST_F(WidgetLayout, AnchorsHoldAcrossScreenSizes) {
    Canvas* canvas = MakeCanvas("Canvas");
    Transform& root = canvas->transform();
    // The arguments are the anchor, the size and the offset of the pivot from the anchor. Here the
    // centre lies 150 left of the bottom-right corner and 100 above it, so the left edge is at
    // 1920 - 150 - 100 = 1670.
    RectTransform& gas = MakeImage("Gas", root, {1, 0}, {200, 100}, {-150, 100})->rectTransform();
    RectTransform& pause = MakeImage("Pause", root, {0, 1}, {80, 80}, {60, -60})->rectTransform();
    GameObject* panelGo = CreateUIObject("Panel", &root);
    RectTransform& panel = *panelGo->GetComponent<RectTransform>();
    // The four insets are left, bottom, right and top, as the expected rectangle below shows: 10
    // and 30 come off the width, 20 and 40 off the height.
    panel.SetStretch({0, 0}, {1, 1}, 10, 20, 30, 40);
    // A child centred in the stretched panel.
    RectTransform& label = MakeImage("Label", panelGo->transform(), {0.5f, 0.5f}, {100, 50})->rectTransform();

    ExpectRect(gas.screenRect(), 1920 - 150 - 100, 100 - 50, 200, 100);
    ExpectRect(pause.screenRect(), 60 - 40, 1080 - 60 - 40, 80, 80);
    ExpectRect(panel.screenRect(), 10, 20, 1920 - 40, 1080 - 60);
    // The panel is 1880 x 1020, so the centred label starts 890 from its left edge and 485 from
    // its bottom edge, at 900 and 505.
    ExpectRect(label.screenRect(), 10 + (1880 - 100) / 2.0f, 20 + (1020 - 50) / 2.0f, 100, 50);

    SetScreen(1280, 720);  // scale 2/3
    const float s = 2.0f / 3.0f;
    // 250 is the offset of 150 plus half the width of 200, taken from the right edge after
    // scaling: 1280 - 166.67 = 1113.33.
    ExpectRect(gas.screenRect(), 1280 - 250 * s, 50 * s, 200 * s, 100 * s);
    ExpectRect(pause.screenRect(), 20 * s, 720 - 100 * s, 80 * s, 80 * s);
    ExpectRect(panel.screenRect(), 10 * s, 20 * s, 1280 - 40 * s, 720 - 60 * s);
    // Anchored positions are in canvas units, so a different screen must not change them.
    EXPECT_FLOAT_EQ(gas.anchoredPosition().x, -150.0f);
    EXPECT_FLOAT_EQ(gas.anchoredPosition().y, 100.0f);

    // A wider screen than the reference: the corner control keeps to the right edge.
    SetScreen(2400, 1080);
    float wide = canvas->scaleFactor();
    Rect r = gas.screenRect();
    // The right margin is 150 - 100 = 50 canvas units. The scale here is sqrt(1.25), about 1.118,
    // so the edge lies near 2344.1.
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
    wheel.set_pivot({0, 0});
    // The anchored position belongs to the pivot, so changing the pivot moves the rectangle around
    // a fixed point: it began at 100 and now begins at 250.
    ExpectRect(wheel.screenRect(), 250, 250, 300, 300);
}

TEST_F(WidgetLayout, NegativeScaleMirrorsChildrenAcrossTheParentsPivot) {
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* group = CreateUIObject("Controls", &canvas->transform());
    // A group stretched over the whole canvas has its pivot in the middle of the screen, x 960,
    // and that is the line the mirroring runs along.
    group->GetComponent<RectTransform>()->SetStretch();
    RectTransform& left = MakeImage("Left", group->transform(), {0, 0}, {200, 100}, {200, 100})->rectTransform();
    ExpectRect(left.screenRect(), 100, 50, 200, 100);

    group->transform().set_localScale({-1, 1, 1});
    // The span from 100 to 300 becomes 1620 to 1820. The width must still come out positive
    // although the scale is negative.
    ExpectRect(left.screenRect(), 1920 - 300, 50, 200, 100);
    // x 1720 is the mirrored centre, and x 200 is where the centre was before. A hit test that
    // ignored the parent's scale would swap the two answers.
    EXPECT_TRUE(left.ContainsScreenPoint({1920 - 200, 100}));
    EXPECT_FALSE(left.ContainsScreenPoint({200, 100}));
}

TEST_F(WidgetLayout, RotatedRectanglesAreHitTestedInTheirOwnFrame) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform& bar = MakeImage("Bar", canvas->transform(), {0.5f, 0.5f}, {400, 20})->rectTransform();
    // The bar spans x 760 to 1160 and y 530 to 550, so a point 150 to the side is inside and one
    // 150 above is outside. The quarter turn below exchanges the two.
    EXPECT_TRUE(bar.ContainsScreenPoint({960 + 150, 540}));
    EXPECT_FALSE(bar.ContainsScreenPoint({960, 540 + 150}));
    bar.transform().set_localEulerAngles({0, 0, 90});
    EXPECT_FALSE(bar.ContainsScreenPoint({960 + 150, 540}));
    EXPECT_TRUE(bar.ContainsScreenPoint({960, 540 + 150}));

    bar.transform().set_localScale({0, 1, 1});  // shrunk to nothing
    // A scale of zero has no inverse, so a screen point cannot be carried into the bar's frame;
    // the answer has to be no even at the bar's own centre.
    EXPECT_FALSE(bar.ContainsScreenPoint({960, 540}));
}

// Tweens move the Transform; the layout keeps that move and still follows the screen.
TEST_F(WidgetLayout, MovingTheTransformMovesTheAnchoredPosition) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform& item = MakeImage("Item", canvas->transform(), {1, 1}, {100, 100}, {-100, -100})->rectTransform();
    Tweens::LocalMove(item.transform(), item.transform().localPosition() + Vector3{-50, 0, 0}, 0.1f);
    // Longer than the 0.1 s tween, so the move is complete when the position is read.
    world.Step(0.3f);
    EXPECT_NEAR(item.anchoredPosition().x, -150.0f, 1e-3f);
    SetScreen(1280, 720);
    world.Frame();
    Rect r = item.screenRect();
    // The moved centre is 150 from the right edge and half the width is 50, which leaves 100
    // canvas units of margin at the new scale of 2/3.
    EXPECT_NEAR(r.x + r.width, 1280 - 100 * (2.0f / 3.0f), 0.01f);
}

TEST_F(WidgetLayout, ALocalPositionSetBeforeTheFirstLayoutIsTheAnchoredPosition) {
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* go = GameObject::Create("Late", nullptr);
    // The object starts without a parent and joins the canvas with false, so its local values are
    // kept as they are.
    go->transform().SetParent(&canvas->transform(), false);
    auto& rt = EnsureRectTransform(*go);
    rt.set_anchorMin({1, 0});
    rt.set_anchorMax({1, 0});
    rt.set_sizeDelta({10, 10});
    // Set before any layout, this must count as an offset from the bottom-right anchor, with the
    // centre at 1915, 5. Taken from the canvas's pivot it would put the element near the middle of
    // the screen.
    go->transform().set_localPosition({-5, 5, 0});
    ExpectRect(rt.screenRect(), 1920 - 10, 0, 10, 10);
}

}  // namespace

namespace {

// Every element's corners, in tree order, for comparing two layouts of the same tree.
std::vector<std::array<Vector3, 4>> CornersOf(Transform& root) {
    std::vector<std::array<Vector3, 4>> out;
    // An explicit stack visits the last child first. The order is the same for two walks of an
    // unchanged tree, which lets the comparison pair elements by index.
    std::vector<Transform*> stack{&root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        auto* r = t->gameObject().GetComponent<RectTransform>();
        // An object without a rectangle adds no corners, but its children are still visited below.
        if (r) {
            const Transform& tr = r->transform();
            // rect() is in the element's own frame; carrying its corners through the transform
            // lets a wrong pivot, scale or parent show up in the comparison.
            Rect rc = r->rect();
            out.push_back({tr.TransformPoint({rc.x, rc.y, 0}), tr.TransformPoint({rc.x, rc.y + rc.height, 0}),
                           tr.TransformPoint({rc.x + rc.width, rc.y + rc.height, 0}),
                           tr.TransformPoint({rc.x + rc.width, rc.y, 0})});
        }
        for (Transform* c : t->children()) stack.push_back(c);
    }
    return out;
}

void ExpectSameLayout(const std::vector<std::array<Vector3, 4>>& a, const std::vector<std::array<Vector3, 4>>& b,
                      const std::string& step) {
    // Different lengths would make the loop read past the shorter list. The assertion returns from
    // this helper only, so the caller goes on with its next change.
    ASSERT_EQ(a.size(), b.size()) << step;
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(a[i][k].x, b[i][k].x, 1e-3f) << step << " element " << i;
            EXPECT_NEAR(a[i][k].y, b[i][k].y, 1e-3f) << step << " element " << i;
        }
}

// The frame lays out only what changed; a full layout of the whole tree afterwards must find
// nothing left to move, whatever changed: a stretched parent's size, anchors, a pivot, an
// element moved to another parent, the screen, a clip animating anchors.
TEST_F(WidgetLayout, TheFrameLaysOutEverythingAChangeMoves) {
    Canvas* canvas = MakeCanvas("Canvas");
    Transform& root = canvas->transform();
    GameObject* panelGo = CreateUIObject("Panel", &root);
    RectTransform& panel = *panelGo->GetComponent<RectTransform>();
    panel.SetStretch({0, 0}, {1, 1}, 10, 20, 30, 40);
    GameObject* inner = CreateUIObject("Inner", &panelGo->transform());
    inner->GetComponent<RectTransform>()->SetStretch({0.5f, 0}, {1, 1}, 5, 5, 5, 5);
    RectTransform& corner = MakeImage("Corner", inner->transform(), {1, 1}, {40, 40}, {-20, -20})->rectTransform();
    RectTransform& side = MakeImage("Side", root, {0, 0.5f}, {60, 60}, {50, 0})->rectTransform();
    // An element under an object without a rectangle.
    GameObject* plain = GameObject::Create("Plain", &panelGo->transform());
    MakeImage("Loose", plain->transform(), {0, 0}, {30, 30}, {15, 15});
    GameObject* other = CreateUIObject("Other", &root);
    other->GetComponent<RectTransform>()->SetFixed({0.25f, 0.75f}, {300, 200});

    auto* anim = panelGo->AddComponent<Animation>();
    AnimationClip clip("Slide", 1.0f);
    clip.AddAnchorMin("", {{0.0f, Vector2{0, 0}}, {1.0f, Vector2{0.3f, 0.1f}}})
        .AddSizeDelta("Inner", {{0.0f, Vector2{-10, -10}}, {1.0f, Vector2{-300, -50}}});
    anim->AddClip(std::move(clip));

    // Lays out everything just built, so that each change below starts with nothing pending.
    world.Frame();
    EXPECT_EQ(RectTransform::PendingLayoutCount(), 0u);

    struct Change {
        std::string name;
        std::function<void()> apply;
    };
    // The changes run in this order on one tree and are not undone, so each is tested on top of
    // those before it. The lambdas capture locals by reference and are called within this test.
    std::vector<Change> changes = {
        {"size of a stretched parent", [&] { panel.set_sizeDelta({-200, -100}); }},
        {"anchors of a parent", [&] { panel.set_anchorMin({0.1f, 0.2f}); }},
        {"pivot of a parent", [&] { panel.set_pivot({0, 1}); }},
        {"anchors of a leaf", [&] { corner.set_anchorMax({0.5f, 1}); }},
        {"moved to another parent", [&] { inner->transform().SetParent(&other->transform(), false); }},
        {"moved without a rectangle", [&] { plain->transform().SetParent(&other->transform(), false); }},
        {"smaller screen", [&] { SetScreen(1280, 720); }},
        {"wider screen", [&] { SetScreen(2400, 1080); }},
        {"canvas matches height", [&] { canvas->matchWidthOrHeight = 1.0f; }},
        {"a sibling's size", [&] { side.set_sizeDelta({90, 10}); }},
        {"a clip animating anchors and size", [&] {
             // The clip addresses Inner by its path below the panel, so Inner is first brought
             // back from Other, where an earlier change moved it.
             inner->transform().SetParent(&panelGo->transform(), false);
             anim->Play("Slide");
             world.Frames(20);
         }},
    };
    for (const Change& c : changes) {
        c.apply();
        world.Frame();
        EXPECT_EQ(RectTransform::PendingLayoutCount(), 0u) << c.name;
        // The corners are taken before the forced update. Taken after it, both lists would come
        // from the full layout and the comparison would prove nothing.
        auto incremental = CornersOf(root);
        canvas->ForceUpdateCanvas();
        ExpectSameLayout(incremental, CornersOf(root), c.name);
    }
}

// A frame where nothing changed leaves nothing to lay out, and a frame changes only what it
// touches: the canvas does not walk its whole tree again.
TEST_F(WidgetLayout, OnlyTouchedElementsWaitForLayout) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform& a = MakeImage("A", canvas->transform(), {0, 0}, {10, 10})->rectTransform();
    MakeImage("B", canvas->transform(), {1, 1}, {10, 10});
    // The new elements wait for their first layout; this frame clears them so that the counts
    // below come from the changes alone.
    world.Frame();
    EXPECT_EQ(RectTransform::PendingLayoutCount(), 0u);
    a.set_sizeDelta({10, 10});  // the same value: no work
    a.transform().set_localPosition({5, 5, 0});  // a move keeps its anchored position by itself
    // No frame has run since the two calls, so zero means that they marked nothing, not that the
    // work was already done.
    EXPECT_EQ(RectTransform::PendingLayoutCount(), 0u);
    a.set_sizeDelta({20, 10});
    // Only A is waiting: its new size marks neither its sibling B nor the canvas above it.
    EXPECT_EQ(RectTransform::PendingLayoutCount(), 1u);
    EXPECT_TRUE(a.layoutDirty());
    world.Frame();
    EXPECT_FALSE(a.layoutDirty());
    EXPECT_EQ(RectTransform::PendingLayoutCount(), 0u);
}

}  // namespace
