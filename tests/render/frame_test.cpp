// A whole frame of a small level: a road of boxes, a car, a camera, the sun and a HUD canvas,
// read back from a real GL context.

#include <set>

#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "render_support.h"

namespace render_test {
namespace {

using namespace engine;

// Red and blue stand at over four times the green, so the road keeps its hue for IsRoad even when
// shading darkens it.
const Color kRoad{0.7f, 0.15f, 0.75f};
// Blue is almost absent here, which lets the car check ask for red and green at more than twice
// the blue.
const Color kCar{0.95f, 0.45f, 0.05f};

MeshRenderer* AddBox(const std::string& name, Vector3 position, Vector3 size, Color color) {
    GameObject* go = GameObject::Create(name);
    go->transform().set_position(position);
    Material m;
    m.color = color;
    return go->AddComponent<MeshRenderer>(Mesh::Box(size), m);
}

Camera* AddCamera(Vector3 position, Vector3 lookAt) {
    GameObject* go = GameObject::Create("Main Camera");
    go->set_tag("MainCamera");
    go->transform().set_position(position);
    // The turn is worked out from where the camera stands, so the position has to be set first.
    go->transform().LookAt(lookAt);
    return go->AddComponent<Camera>();
}

void AddSun() {
    GameObject* go = GameObject::Create("Sun");
    go->transform().set_eulerAngles({50, -30, 0});
    go->AddComponent<Light>();
}

// The anchor is a fraction of the parent, with y counted from the bottom; the size is in the
// canvas's reference units.
Image* AddImage(Transform& parent, Vector2 anchor, Vector2 size, Color color) {
    GameObject* go = CreateUIObject("Image", &parent);
    go->GetComponent<RectTransform>()->SetFixed(anchor, size);
    auto* image = go->AddComponent<Image>();
    image->color = color;
    return image;
}

Text* AddText(Transform& parent, const std::string& s, int fontSize) {
    GameObject* go = CreateUIObject("Label", &parent);
    go->GetComponent<RectTransform>()->SetStretch();
    auto* text = go->AddComponent<Text>();
    text->text = s;
    text->fontSize = fontSize;
    text->bold = true;
    return text;
}

// Ratios judge the hue and the floor of 40 drops near-black pixels. Unshaded kRoad is about (178,
// 38, 191) and passes, as 178 and 191 both exceed 76; a grey fails because its red is not twice
// its green.
bool IsRoad(Rgb c) { return c.r > 40 && c.b > 40 && c.r > c.g * 2 && c.b > c.g * 2; }
// Unshaded kRoad would pass this as well (blue 191 over red 178), so the sky count means sky only
// where the frame is known to hold no road.
bool IsSky(Rgb c) { return c.b > c.r && c.b >= c.g && c.b > 120; }

class FrameTest : public RenderTest {
protected:
    void BuildLevel() {
        // Boxes 10 long at steps of 10 meet end to end, with centres from z = 0 to 110. At height
        // 1 and y = -0.5 their tops lie at y = 0.
        for (int i = 0; i < 12; ++i) AddBox("Road", {0, -0.5f, static_cast<float>(i) * 10.0f}, {8, 1, 10}, kRoad);
        AddBox("Car", {0, 0.6f, 6}, {2, 1.2f, 4}, kCar);
        // Looking from height 4 to the ground 31 units ahead tilts the view down by about 7
        // degrees, which leaves sky along the top edge.
        AddCamera({0, 4, -6}, {0, 0, 25});
        AddSun();
        Canvas* canvas = CreateUIObject("HUD", nullptr)->AddComponent<Canvas>();
        AddImage(canvas->transform(), {0.1f, 0.85f}, {200, 120}, Color::green());
        Image* panel = AddImage(canvas->transform(), {0.8f, 0.15f}, {480, 160}, Color::black());
        AddText(panel->transform(), "KESTROVA", 72);
    }
};

TEST_F(FrameTest, DrawsSkyRoadAndHud) {
    BuildLevel();
    render::Pixels frame = Draw();
    Save(frame, "frame");

    std::set<int> colours;
    // Packs red, green and blue into one int and leaves alpha out, so (0, 255, 0) becomes 65280
    // and pixels that differ only in alpha count once.
    for (size_t i = 0; i < frame.rgba.size(); i += 4) colours.insert(frame.rgba[i] << 16 | frame.rgba[i + 1] << 8 | frame.rgba[i + 2]);
    EXPECT_GT(colours.size(), 50u) << "the frame is (nearly) one colour";

    int roadBelow = CountPixels(frame, 0, kHeight / 2, kWidth, kHeight, IsRoad);
    int roadAbove = CountPixels(frame, 0, 0, kWidth, kHeight / 4, IsRoad);
    // A tenth of the whole frame is a fifth of the lower half being counted.
    EXPECT_GT(roadBelow, kWidth * kHeight / 10) << "the road should fill much of the lower half";
    EXPECT_EQ(roadAbove, 0) << "no road in the sky";

    // The top band, right of the green badge.
    int band = kHeight / 6;
    int sky = CountPixels(frame, kWidth / 3, 0, kWidth, band, IsSky);
    // The region is two thirds of the width by one band, and nine tenths of it must be sky.
    EXPECT_GT(sky, (kWidth * 2 / 3) * band * 9 / 10) << "the top of the view is sky";

    // The car, in front of the camera, sits in the middle of the view.
    int car = CountPixels(frame, kWidth / 3, kHeight / 3, kWidth * 2 / 3, kHeight, [](Rgb c) { return c.r > 2 * c.b && c.g > 2 * c.b && c.r > 80; });
    // The columns stop at two thirds of the width, short of the HUD panel, and the badge fails the
    // test anyway for want of red.
    EXPECT_GT(car, 100);

    // The badge: 200x120 reference units at a quarter scale, centred at 10 % / 85 %.
    Rgb badge = PixelAt(frame, 48, kHeight - 230);
    // Rows of the read-back frame count from the top while anchors count from the bottom, hence
    // kHeight - 230: 0.85 of a 270-pixel height is 229.5, and 48 is 0.1 of a 480-pixel width.
    EXPECT_EQ(badge.r, 0);
    EXPECT_EQ(badge.g, 255);
    EXPECT_EQ(badge.b, 0);

    // The label on its black panel: both glyph pixels and the panel show.
    int x0 = 384 - 60, x1 = 384 + 60, y0 = kHeight - 41 - 20, y1 = kHeight - 41 + 20;
    // The window is the panel itself: 480x160 units at a quarter scale are 120x40 pixels. Smoothed
    // glyph edges fall between the two thresholds and count as neither ink nor panel.
    int ink = CountPixels(frame, x0, y0, x1, y1, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; });
    int panel = CountPixels(frame, x0, y0, x1, y1, [](Rgb c) { return c.r < 20 && c.g < 20 && c.b < 20; });
    EXPECT_GT(ink, 60) << "the text should be drawn";
    EXPECT_GT(panel, 1000) << "the panel should show round the text";
}

}  // namespace
}  // namespace render_test
