// The UI pass leaves out what opaque panels hide and draws the rest in few calls; each case
// here is drawn both ways, cut and whole in plain painter's order, and the two pictures must
// be the same (a rounding step of one level at most), so nothing goes missing, nothing shows
// through and nothing changes order.

#include <algorithm>
#include <functional>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "render_support.h"

namespace render_test {
namespace {

using namespace engine;

GameObject* Panel(Transform& parent, Vector2 size, Color color, float radius, Vector2 offset = {}) {
    GameObject* go = CreateUIObject("Panel", &parent);
    go->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, size, offset);
    auto* image = go->AddComponent<Image>();
    image->color = color;
    image->cornerRadius = radius;
    return go;
}

Text* Label(Transform& parent, const std::string& s, Vector2 offset, Color color = Color::white()) {
    GameObject* go = CreateUIObject("Label", &parent);
    go->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {200, 40}, offset);
    auto* text = go->AddComponent<Text>();
    text->text = s;
    text->fontSize = 28;
    text->bold = true;
    text->color = color;
    return text;
}

Canvas* PixelCanvas(int sortingOrder = 0) {
    auto* canvas = CreateUIObject("Canvas", nullptr)->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->sortingOrder = sortingOrder;
    return canvas;
}

// A dimmed screen with a framed window, a title bar and buttons of rim, face, icon and label:
// the shape of every popup of the game.
void Popup(Transform& root) {
    GameObject* backdrop = CreateUIObject("Backdrop", &root);
    backdrop->GetComponent<RectTransform>()->SetStretch();
    backdrop->AddComponent<Image>()->color = Color{0, 0, 0, 0.6f};
    GameObject* frame = Panel(backdrop->transform(), {300, 200}, Color{1.0f, 0.6f, 0.1f, 1}, 20);
    GameObject* face = Panel(frame->transform(), {290, 190}, Color{0.12f, 0.14f, 0.22f, 0.97f}, 16);
    Panel(face->transform(), {200, 40}, Color{0.95f, 0.45f, 0.1f, 1}, 12, {0, 85});
    Label(face->transform(), "PAUSED", {0, 85});
    for (int i = 0; i < 2; ++i) {
        const float x = i == 0 ? -70.0f : 70.0f;
        GameObject* rim = Panel(face->transform(), {120, 50}, Color{0.1f, 0.3f, 0.6f, 1}, 14, {x, -30});
        GameObject* top = Panel(rim->transform(), {116, 42}, Color{0.25f, 0.55f, 1.0f, 1}, 12, {0, 3});
        GameObject* icon = CreateUIObject("Icon", &top->transform());
        icon->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {30, 30}, {-35, 0});
        icon->AddComponent<Image>()->sprite = i == 0 ? "retry" : "play";
        Label(top->transform(), i == 0 ? "RETRY" : "GO", {15, 0});
    }
}

struct PassCase {
    const char* name;
    std::function<void()> build;
    bool leavesSomethingOut;  // an opaque panel hides pixels that are then not drawn
    int coveredAtLeast = 0;   // boxes drawn first, with nothing under them
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class UiPassTest : public RenderTest, public ::testing::WithParamInterface<PassCase> {
protected:
    void TearDown() override {
        renderer().ui().SetCutCovered(true);
        RenderTest::TearDown();
    }
    // The largest difference of a colour channel between the two pictures.
    static int Difference(const render::Pixels& a, const render::Pixels& b) {
        int most = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i) most = std::max(most, std::abs(a.rgba[i] - b.rgba[i]));
        return most;
    }
};

TEST_P(UiPassTest, CuttingAwayWhatIsHiddenKeepsThePicture) {
    const PassCase& c = GetParam();
    c.build();
    renderer().ui().SetCutCovered(false);
    render::Pixels whole = Draw();
    const auto plain = renderer().ui().lastPass();
    renderer().ui().SetCutCovered(true);
    render::Pixels cut = Draw();
    const auto pass = renderer().ui().lastPass();
    Save(cut, std::string("ui-pass-") + c.name);

    EXPECT_LE(Difference(whole, cut), 1) << c.name;
    EXPECT_EQ(plain.coveredBoxes, 0);
    if (c.leavesSomethingOut) {
        EXPECT_GE(pass.coveredBoxes, std::max(1, c.coveredAtLeast)) << c.name;
        EXPECT_LT(pass.coveredArea + pass.blendedArea, plain.blendedArea) << c.name << ": fewer pixels drawn";
    }
    // Something was drawn at all.
    EXPECT_GT(CountPixels(cut, 0, 0, kWidth, kHeight, [](Rgb p) { return p.r + p.g + p.b > 0; }), 1000) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiPassTest,
    ::testing::Values(
        // The frame, the face on it and the title bar and button faces on the face.
        PassCase{"popup", [] { Popup(PixelCanvas()->transform()); }, true, 6},
        // See-through panels on one opaque colour come out as one colour, even stacked; a label
        // in between, or an edge past the opaque panel, keeps a panel blended.
        PassCase{"see-through-on-opaque",
                 [] {
                     Canvas* canvas = PixelCanvas();
                     Transform& base = Panel(canvas->transform(), {400, 220}, Color{0.8f, 0.5f, 0.1f, 1}, 0)->transform();
                     Transform& tint = Panel(base, {300, 160}, Color{0.1f, 0.3f, 0.7f, 0.6f}, 12, {-20, 0})->transform();
                     Panel(tint, {120, 60}, Color{1, 1, 1, 0.3f}, 8, {-60, 30});
                     Label(tint, "OVER", {60, -30});
                     Panel(tint, {120, 60}, Color{0.2f, 0.9f, 0.2f, 0.5f}, 8, {60, -30});
                     Panel(base, {100, 100}, Color{0.9f, 0.1f, 0.1f, 0.5f}, 0, {200, 90});
                 },
                 true, 3},
        // Half-pixel positions: the covered boxes shrink to whole pixels, the edges stay smooth.
        PassCase{"off-grid",
                 [] {
                     Canvas* canvas = PixelCanvas();
                     Panel(canvas->transform(), {400, 240}, Color{0.3f, 0.6f, 0.3f, 1}, 0, {0.5f, 0.25f});
                     Panel(canvas->transform(), {151.3f, 90.7f}, Color{0.8f, 0.2f, 0.2f, 1}, 30, {10.4f, -5.3f});
                     Panel(canvas->transform(), {60, 60}, Color{0.9f, 0.9f, 0.2f, 0.5f}, 8, {40.5f, 20.5f});
                 },
                 true},
        // A turned element partly under an opaque panel cannot be cut: the panel hides nothing.
        PassCase{"turned-under",
                 [] {
                     Canvas* canvas = PixelCanvas();
                     GameObject* turned = Panel(canvas->transform(), {120, 120}, Color{0.2f, 0.8f, 0.9f, 1}, 0);
                     turned->transform().set_localEulerAngles({0, 0, 30});
                     Panel(canvas->transform(), {160, 100}, Color{0.7f, 0.3f, 0.9f, 1}, 10, {60, 0});
                     Label(canvas->transform(), "ABOVE", {60, 0});
                 },
                 false},
        // A turned element wholly inside an opaque panel is left out.
        PassCase{"turned-inside",
                 [] {
                     Canvas* canvas = PixelCanvas();
                     GameObject* turned = Panel(canvas->transform(), {40, 40}, Color{0.2f, 0.8f, 0.9f, 1}, 0);
                     turned->transform().set_localEulerAngles({0, 0, 30});
                     Panel(canvas->transform(), {200, 150}, Color{0.7f, 0.3f, 0.9f, 1}, 10);
                 },
                 true},
        // Panels that let the scene through, through their colour or their group, cover nothing;
        // fills and ellipses under an opaque panel are cut like any other shape.
        PassCase{"see-through",
                 [] {
                     Canvas* canvas = PixelCanvas();
                     Panel(canvas->transform(), {300, 200}, Color{0.9f, 0.5f, 0.2f, 1}, 0);
                     GameObject* faded = Panel(canvas->transform(), {200, 120}, Color{0.1f, 0.2f, 0.9f, 1}, 12, {-40, 0});
                     faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
                     auto* ring = Panel(canvas->transform(), {120, 120}, Color::white(), 0, {60, 0})->GetComponent<Image>();
                     ring->shape = ImageShape::Ellipse;
                     auto* gauge = Panel(canvas->transform(), {120, 120}, Color::green(), 0, {60, 0})->GetComponent<Image>();
                     gauge->type = ImageType::Filled;
                     gauge->fillMethod = FillMethod::Radial360;
                     gauge->set_fillAmount(0.6f);
                     Panel(canvas->transform(), {50, 50}, Color{0.2f, 0.2f, 0.2f, 1}, 6, {60, 0});
                 },
                 true},
        // A higher canvas's opaque panel hides the lower canvas, which is drawn first.
        PassCase{"canvases",
                 [] {
                     Canvas* below = PixelCanvas(0);
                     Popup(below->transform());
                     Canvas* above = PixelCanvas(5);
                     Panel(above->transform(), {180, 90}, Color{0.3f, 0.3f, 0.3f, 1}, 20, {-60, -20});
                     Label(above->transform(), "TOP", {-60, -20}, Color::red());
                 },
                 true}),
    [](const ::testing::TestParamInfo<PassCase>& param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// Boxes broken into too many pieces by the panels over them are drawn whole, and the picture
// stays right.
TEST_F(UiPassTest, AQuadUnderManyPanelsIsDrawnWholeAndRight) {
    Canvas* canvas = PixelCanvas();
    Panel(canvas->transform(), {460, 260}, Color{0.2f, 0.4f, 0.8f, 1}, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            Panel(canvas->transform(), {20, 20}, Color{0.9f, 0.9f, 0.9f, 1}, 3,
                  {-210.0f + 38.0f * static_cast<float>(x), -100.0f + 40.0f * static_cast<float>(y)});
    renderer().ui().SetCutCovered(false);
    render::Pixels whole = Draw();
    renderer().ui().SetCutCovered(true);
    render::Pixels cut = Draw();
    EXPECT_LE(Difference(whole, cut), 1);
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

using TextAtlasTest = UiPassTest;

// The region of the picture round the middle where the label stands.
std::vector<uint8_t> Middle(const render::Pixels& p) {
    std::vector<uint8_t> out;
    for (int y = 115; y < 155; ++y)
        for (int x = 140; x < 340; ++x) out.insert(out.end(), p.At(x, y), p.At(x, y) + 4);
    return out;
}

TEST_F(TextAtlasTest, LabelsShareAPageAndOneDrawCall) {
    Canvas* canvas = PixelCanvas();
    for (int i = 0; i < 6; ++i) Label(canvas->transform(), "LABEL " + std::to_string(i), {0, -100.0f + 40.0f * i});
    Draw();
    render::TextCache& texts = renderer().ui().texts();
    const int page = texts.Get("LABEL 0", 28, true)->page;
    EXPECT_GE(page, 0);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(texts.Get("LABEL " + std::to_string(i), 28, true)->page, page);
    EXPECT_EQ(renderer().ui().lastPass().blendedDraws, 1) << "six lines, one texture, one call";
}

// Lines come and go many times over what the pages hold (a clock, counting labels); every
// label keeps its glyphs through it, whichever page is emptied for the new ones: each frame's
// picture is the one drawn again once every line is in place.
TEST_F(TextAtlasTest, LabelsKeepTheirGlyphsWhileLinesChurnThroughThePages) {
    Canvas* canvas = PixelCanvas();
    Text* steady = Label(canvas->transform(), "GARAGE", {0, 0}, Color::yellow());
    steady->fontSize = 32;
    const std::vector<uint8_t> reference = Middle(Draw());
    std::vector<Text*> churn;
    for (int i = 0; i < 40; ++i) {
        // Above and below the steady label, clear of it.
        Text* t = Label(canvas->transform(), "", {-180.0f + 90.0f * static_cast<float>(i % 5), (i / 5) % 2 ? 95.0f : -95.0f});
        t->fontSize = 64;
        churn.push_back(t);
    }
    int counter = 0;
    for (int frame = 0; frame < 16; ++frame) {
        for (Text* t : churn) t->text = "LINE " + std::to_string(counter++);
        const render::Pixels first = Draw();
        EXPECT_EQ(Middle(first), reference) << "frame " << frame;
        EXPECT_EQ(first.rgba, Draw().rgba) << "frame " << frame;
        EXPECT_LE(renderer().ui().texts().pages(), static_cast<size_t>(render::TextCache::kMostPages));
    }
}

// With every page full, the page emptied for a new line is never one holding a line already
// drawn in this frame (its quad would show the new line's glyphs).
TEST_F(TextAtlasTest, APageInUseThisFrameIsNeverEmptied) {
    GlContext::Get();
    render::FontLibrary fonts;
    render::TextCache texts(fonts);
    // Lines about a quarter of a page tall and most of a page wide: four to a page.
    const int size = 190;
    std::vector<std::string> lines;
    for (int i = 0; i < 4 * render::TextCache::kMostPages; ++i) lines.push_back("WWW" + std::to_string(i % 10) + "W");
    for (size_t i = 0; i < lines.size(); ++i) lines[i][0] = static_cast<char>('A' + i);
    for (const std::string& line : lines) ASSERT_NE(texts.Get(line, size, true), nullptr);
    ASSERT_EQ(texts.pages(), static_cast<size_t>(render::TextCache::kMostPages));
    texts.EndFrame();
    // Next frame: the first line is drawn, then a new one needs room.
    const render::TextTexture* first = texts.Get(lines[0], size, true);
    const int page = first->page;
    const float u0 = first->u0, v0 = first->v0;
    const render::TextTexture* fresh = texts.Get("ZZZZZ", size, true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->page == page && fresh->u0 == u0 && fresh->v0 == v0) << "the new line took the slot of one in use";
    const render::TextTexture* again = texts.Get(lines[0], size, true);
    EXPECT_EQ(again->page, page);
    EXPECT_EQ(again->u0, u0);
    EXPECT_EQ(again->v0, v0);
}

// A line too tall for the pages gets a texture of its own and still shows.
TEST_F(TextAtlasTest, AHugeLineIsDrawnFromATextureOfItsOwn) {
    Canvas* canvas = PixelCanvas();
    GameObject* go = CreateUIObject("Digit", &canvas->transform());
    go->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {400, 300});
    auto* digit = go->AddComponent<Text>();
    digit->text = "8";
    digit->fontSize = 260;
    render::Pixels frame = Draw();
    EXPECT_EQ(renderer().ui().texts().Get("8", 260, false)->page, -1);
    EXPECT_GT(CountPixels(frame, 140, 0, 340, 270, [](Rgb p) { return p.r > 200; }), 3000) << "the digit is on screen";
}

}  // namespace
}  // namespace render_test
