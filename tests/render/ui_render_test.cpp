// The UI on a real GL context: shapes, fills, icons, group alpha, draw order and text.
// The canvases here use one canvas unit per pixel and no camera, so the background is black
// and positions read straight off the picture.

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "render/Icons.h"
#include "render_support.h"

namespace render_test {
namespace {

using namespace engine;

// The picture's centre, in rows from the top.
constexpr int kCx = 240, kCy = 135;

class UiRenderTest : public RenderTest {
protected:
    Canvas* MakeCanvas(int sortingOrder = 0, Transform* parent = nullptr) {
        GameObject* go = CreateUIObject("Canvas", parent);
        auto* canvas = go->AddComponent<Canvas>();
        canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
        canvas->sortingOrder = sortingOrder;
        return canvas;
    }
    // An image centred `offset` pixels from the middle of the screen (y up).
    Image* MakeImage(Transform& parent, Vector2 size, Color color = Color::white(), Vector2 offset = {}) {
        GameObject* go = CreateUIObject("Image", &parent);
        go->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, size, offset);
        auto* image = go->AddComponent<Image>();
        image->color = color;
        return image;
    }
    Text* MakeText(Transform& parent, Vector2 size, const std::string& s, TextAnchor alignment) {
        GameObject* go = CreateUIObject("Text", &parent);
        go->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, size);
        auto* text = go->AddComponent<Text>();
        text->text = s;
        text->fontSize = 32;
        text->alignment = alignment;
        return text;
    }
    // Brightness of the pixel `dx` right and `dy` up from the centre.
    int At(const render::Pixels& p, int dx, int dy) { return PixelAt(p, kCx + dx, kCy - dy).r; }
};

struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    std::vector<std::pair<int, int>> lit, dark;  // offsets from the image centre, y up
};

class FillTest : public UiRenderTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, ShowsOnlyTheFilledPart) {
    const FillCase& c = GetParam();
    Canvas* canvas = MakeCanvas();
    Image* image = MakeImage(canvas->transform(), {100, 100});
    image->type = ImageType::Filled;
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    image->set_fillAmount(c.amount);
    render::Pixels frame = Draw();
    for (auto [dx, dy] : c.lit) EXPECT_EQ(At(frame, dx, dy), 255) << c.name << " at " << dx << "," << dy;
    for (auto [dx, dy] : c.dark) EXPECT_EQ(At(frame, dx, dy), 0) << c.name << " at " << dx << "," << dy;
}

INSTANTIATE_TEST_SUITE_P(
    Fills, FillTest,
    ::testing::Values(
        FillCase{"horizontal_from_left", FillMethod::Horizontal, 0, true, 0.5f, {{-25, 0}, {-45, 40}}, {{25, 0}, {45, -40}}},
        FillCase{"horizontal_from_right", FillMethod::Horizontal, 1, true, 0.5f, {{25, 0}}, {{-25, 0}}},
        FillCase{"vertical_from_bottom", FillMethod::Vertical, 0, true, 0.25f, {{0, -40}}, {{0, 0}, {0, 40}}},
        FillCase{"vertical_from_top", FillMethod::Vertical, 1, true, 0.25f, {{0, 40}}, {{0, 0}, {0, -40}}},
        FillCase{"radial_from_top_clockwise", FillMethod::Radial360, 2, true, 0.25f, {{20, 30}}, {{-20, 30}, {20, -30}}},
        FillCase{"radial_from_top_anticlockwise", FillMethod::Radial360, 2, false, 0.25f, {{-20, 30}}, {{20, 30}, {-20, -30}}},
        FillCase{"radial_from_bottom_half", FillMethod::Radial360, 0, true, 0.5f, {{-30, 10}, {-30, -10}}, {{30, 10}, {30, -10}}},
        FillCase{"radial_full", FillMethod::Radial360, 0, true, 1.0f, {{30, 30}, {-30, -30}, {1, -30}, {-1, -30}}, {}},
        FillCase{"empty", FillMethod::Horizontal, 0, true, 0.0f, {}, {{0, 0}, {-45, 0}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(UiRenderTest, RoundedCornersAndEllipsesLeaveTheCornersOut) {
    Canvas* canvas = MakeCanvas();
    Image* rounded = MakeImage(canvas->transform(), {100, 100}, Color::white(), {-100, 0});
    rounded->cornerRadius = 30;
    Image* ellipse = MakeImage(canvas->transform(), {100, 60}, Color::white(), {100, 0});
    ellipse->shape = ImageShape::Ellipse;
    MakeImage(canvas->transform(), {40, 40}, Color::white(), {0, 80});
    render::Pixels frame = Draw();
    Save(frame, "shapes");
    EXPECT_EQ(At(frame, -100 - 47, 47), 0) << "the rounded corner is cut";
    EXPECT_EQ(At(frame, -100 - 47, 0), 255) << "the straight edge stays";
    EXPECT_EQ(At(frame, -100, 0), 255);
    EXPECT_EQ(At(frame, 100 + 45, 27), 0) << "outside the ellipse";
    EXPECT_EQ(At(frame, 100 + 45, 0), 255);
    EXPECT_EQ(At(frame, 100, 27), 255);
    EXPECT_EQ(At(frame, -19, 80 + 19), 255) << "a plain rectangle keeps its corners";
}

TEST_F(UiRenderTest, GroupAlphaAndTintShadeAnElement) {
    Canvas* canvas = MakeCanvas();
    GameObject* panel = CreateUIObject("Panel", &canvas->transform());
    panel->GetComponent<RectTransform>()->SetStretch();
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    MakeImage(panel->transform(), {60, 60}, Color::white(), {-60, 0});
    Image* tinted = MakeImage(canvas->transform(), {60, 60}, Color::white(), {60, 0});
    tinted->tint = Color(1, 0, 0, 1);
    render::Pixels frame = Draw();
    EXPECT_NEAR(At(frame, -60, 0), 128, 2);
    Rgb t = PixelAt(frame, kCx + 60, kCy);
    EXPECT_EQ(t.r, 255);
    EXPECT_EQ(t.g, 0);
}

TEST_F(UiRenderTest, LaterSiblingsAndHigherCanvasesDrawOnTop) {
    // The higher sort order is created first: order, not creation, decides.
    Canvas* top = MakeCanvas(5);
    MakeImage(top->transform(), {40, 40}, Color::red(), {-80, 0});
    Canvas* bottom = MakeCanvas(0);
    MakeImage(bottom->transform(), {40, 40}, Color::green(), {-80, 0});
    // Inside one canvas the later sibling wins, and a child covers its parent.
    MakeImage(bottom->transform(), {40, 40}, Color::blue(), {0, 0});
    Image* later = MakeImage(bottom->transform(), {40, 40}, Color::green(), {0, 0});
    MakeImage(later->transform(), {10, 10}, Color::red());
    // A nested canvas that sorts on its own jumps above the red top canvas.
    Canvas* nested = MakeCanvas(9, &bottom->transform());
    nested->overrideSorting = true;
    MakeImage(top->transform(), {40, 40}, Color::red(), {80, 0});
    MakeImage(nested->transform(), {40, 40}, Color::blue(), {80, 0});

    render::Pixels frame = Draw();
    Save(frame, "order");
    Rgb a = PixelAt(frame, kCx - 80, kCy), b = PixelAt(frame, kCx + 15, kCy), c = PixelAt(frame, kCx, kCy),
        d = PixelAt(frame, kCx + 80, kCy);
    EXPECT_EQ(a.r, 255) << "sort order 5 over sort order 0";
    EXPECT_EQ(b.g, 255) << "the later sibling covers the earlier one";
    EXPECT_EQ(c.r, 255) << "the child over its parent";
    EXPECT_EQ(d.b, 255) << "the nested canvas with its own order 9";
}

TEST_F(UiRenderTest, HiddenElementsAreNotDrawn) {
    Canvas* canvas = MakeCanvas();
    Image* off = MakeImage(canvas->transform(), {40, 40}, Color::white(), {-80, 0});
    off->set_enabled(false);
    Image* parent = MakeImage(canvas->transform(), {10, 10}, Color::white(), {80, 60});
    MakeImage(parent->transform(), {40, 40}, Color::white(), {0, -60});
    parent->gameObject().SetActive(false);
    MakeImage(canvas->transform(), {40, 40}, Color(1, 1, 1, 0));
    render::Pixels frame = Draw();
    EXPECT_EQ(At(frame, -80, 0), 0);
    EXPECT_EQ(At(frame, 80, 0), 0) << "the child of an inactive object";
    EXPECT_EQ(At(frame, 0, 0), 0) << "a fully transparent image";
}

TEST_F(UiRenderTest, SpritesShowTheirIcons) {
    Canvas* canvas = MakeCanvas();
    Image* pause = MakeImage(canvas->transform(), {100, 100}, Color::white(), {-120, 0});
    pause->sprite = "pause";
    Image* round = MakeImage(canvas->transform(), {160, 80}, Color(1, 1, 0), {80, 0});
    round->sprite = "circle";
    round->preserveAspect = true;
    render::Pixels frame = Draw();
    Save(frame, "sprites");
    EXPECT_EQ(At(frame, -120, 0), 0) << "the gap between the pause bars";
    EXPECT_GT(At(frame, -120 - 16, 0), 250) << "a pause bar";
    EXPECT_GT(At(frame, 80, 0), 250);
    EXPECT_EQ(At(frame, 80 - 70, 0), 0) << "kept round: the disc does not stretch to the rectangle";
    EXPECT_EQ(PixelAt(frame, kCx + 80, kCy).b, 0) << "tinted yellow";
}

TEST_F(UiRenderTest, EveryIconDrawsInItsCell) {
    Canvas* canvas = MakeCanvas();
    const auto& icons = render::BuiltInIcons();
    const int cell = 52, columns = 9;
    for (size_t i = 0; i < icons.size(); ++i) {
        int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        Image* image = MakeImage(canvas->transform(), {48, 48}, Color::white(),
                                 {static_cast<float>((col - columns / 2) * cell), static_cast<float>(cell - row * cell)});
        image->sprite = icons[i].name;
    }
    render::Pixels frame = Draw();
    Save(frame, "icons");
    for (size_t i = 0; i < icons.size(); ++i) {
        int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        int x = kCx + (col - columns / 2) * cell, y = kCy - (cell - row * cell);
        int ink = CountPixels(frame, x - 24, y - 24, x + 24, y + 24, [](Rgb c) { return c.r > 128; });
        EXPECT_GT(ink, 48 * 48 / 12) << icons[i].name;
        EXPECT_LT(ink, 48 * 48 * 4 / 5) << icons[i].name;
    }
}

TEST_F(UiRenderTest, AnUnknownSpriteFallsBackToItsShapeAndIsReportedOnce) {
    LogCapture log;
    Canvas* canvas = MakeCanvas();
    Image* image = MakeImage(canvas->transform(), {40, 40});
    image->sprite = "btn_missing";
    render::Pixels frame = Draw();
    Draw();
    EXPECT_EQ(At(frame, 0, 0), 255);
    EXPECT_EQ(log.Count("Sprite not found : btn_missing"), 1u);
}

TEST_F(UiRenderTest, ATurnedElementTurnsOnScreen) {
    Canvas* canvas = MakeCanvas();
    Image* image = MakeImage(canvas->transform(), {80, 80});
    image->transform().set_localEulerAngles({0, 0, 45});
    render::Pixels frame = Draw();
    EXPECT_EQ(At(frame, 36, 36), 0) << "the corner turned away";
    EXPECT_EQ(At(frame, 0, 54), 255) << "a corner now points up";
}

TEST_F(UiRenderTest, TextLandsWhereItsAlignmentSays) {
    Canvas* canvas = MakeCanvas();
    Text* left = MakeText(canvas->transform(), {400, 50}, "GO", TextAnchor::MiddleLeft);
    left->transform().set_localPosition({0, 60, 0});
    Text* right = MakeText(canvas->transform(), {400, 50}, "GO", TextAnchor::MiddleRight);
    right->transform().set_localPosition({0, -60, 0});
    right->color = Color::red();
    render::Pixels frame = Draw();
    Save(frame, "text-alignment");
    auto ink = [&](int x0, int x1, int dyTop, int dyBottom) {
        return CountPixels(frame, kCx + x0, kCy - dyTop, kCx + x1, kCy - dyBottom, [](Rgb c) { return c.r > 128; });
    };
    EXPECT_GT(ink(-200, -120, 85, 35), 20) << "left-aligned text at the left";
    EXPECT_EQ(ink(-100, 200, 85, 35), 0);
    EXPECT_GT(ink(120, 200, -35, -85), 20) << "right-aligned text at the right";
    EXPECT_EQ(ink(-200, 100, -35, -85), 0);
    EXPECT_EQ(CountPixels(frame, kCx + 120, kCy + 35, kCx + 200, kCy + 85, [](Rgb c) { return c.g > 64; }), 0) << "red text";
}

TEST_F(UiRenderTest, LongTextWrapsInsideItsBox) {
    Canvas* canvas = MakeCanvas();
    MakeText(canvas->transform(), {150, 200}, "WATCH A VIDEO TO REVIVE", TextAnchor::MiddleCenter);
    render::Pixels frame = Draw();
    Save(frame, "text-wrap");
    // Rows with ink, and how far the ink reaches sideways.
    int rows = 0, minX = kWidth, maxX = 0;
    for (int y = 0; y < kHeight; ++y) {
        bool any = false;
        for (int x = 0; x < kWidth; ++x)
            if (PixelAt(frame, x, y).r > 128) {
                any = true;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        rows += any ? 1 : 0;
    }
    EXPECT_GT(rows, 40) << "more than one line of 32-pixel text";
    EXPECT_GE(minX, kCx - 75);
    EXPECT_LE(maxX, kCx + 75);
}

TEST_F(UiRenderTest, LinesAreRenderedOnceAndDroppedWhenUnused) {
    Canvas* canvas = MakeCanvas();
    Text* clock = MakeText(canvas->transform(), {300, 50}, "00:01", TextAnchor::MiddleCenter);
    Draw();
    size_t base = renderer().ui().texts().size();
    Draw();
    EXPECT_EQ(renderer().ui().texts().size(), base) << "the same label is not rendered again";
    for (int i = 0; i < 120; ++i) {
        clock->text = "00:" + std::to_string(i + 2);
        Draw(64, 64);
    }
    EXPECT_LT(renderer().ui().texts().size(), base + 100) << "old clock readings do not pile up";
}

}  // namespace
}  // namespace render_test
