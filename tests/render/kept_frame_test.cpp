// A view that has not changed since the last frame (a popup over a frozen game) is put on
// screen from the kept picture instead of being drawn again; anything that changes the view
// draws it anew, and a popup's backdrop mixed into the kept picture looks as blended.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "render_support.h"

namespace render_test {
namespace {

using namespace engine;

class KeptFrameTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        RenderSettings::skyTop.a = 1.0f;
        RenderSettings::fog = true;
        RenderSettings::resolutionScale = 0.5f;
        GameObject* cam = GameObject::Create("Camera");
        cam->transform().set_position({0, 2, -6});
        camera_ = cam->AddComponent<Camera>();
        box_ = AddBox({0, 1, 4}, Color(1, 0.5f, 0));
        second_ = AddBox({2, 1, 6}, Color(0, 0.4f, 1));
        second_->set_enabled(false);
        GameObject* sun = GameObject::Create("Sun");
        sun->transform().set_rotation(Quaternion::Euler(50, 30, 0));
        sun->AddComponent<Light>();
    }
    void TearDown() override {
        renderer().SetKeepFrames(true);
        renderer().SetFoldBackdrop(true);
        RenderSettings::resolutionScale = 1.0f;
        RenderTest::TearDown();
    }
    MeshRenderer* AddBox(Vector3 at, Color c) {
        GameObject* go = GameObject::Create("Box");
        go->transform().set_position(at);
        Material m;
        m.color = c;
        return go->AddComponent<MeshRenderer>(Mesh::Box({2, 2, 2}), m);
    }
    static int MostDifference(const render::Pixels& a, const render::Pixels& b) {
        int most = 0;
        for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) most = std::max(most, std::abs(a.rgba[i] - b.rgba[i]));
        return a.rgba.size() == b.rgba.size() ? most : 999;
    }
public:
    Camera* camera_ = nullptr;
    MeshRenderer* box_ = nullptr;
    MeshRenderer* second_ = nullptr;
};

TEST_F(KeptFrameTest, AnUnchangedViewIsShownFromTheKeptPictureAndLooksTheSame) {
    Draw();
    render::Pixels kept = Draw();
    EXPECT_EQ(renderer().stats().sceneDraws, 0) << "nothing changed: the kept picture is shown";
    renderer().SetKeepFrames(false);
    render::Pixels fresh = Draw();
    EXPECT_EQ(renderer().stats().sceneDraws, 1);
    EXPECT_EQ(MostDifference(kept, fresh), 0);
}

// A burst of sparks that comes on alone, with no mesh coming or going, shows from its first frame.
TEST_F(KeptFrameTest, AParticleSystemThatComesAloneIsDrawnAtOnce) {
    Draw();
    GameObject* fx = GameObject::Create("Sparks");
    fx->transform().set_position({0, 2, 0});
    auto* sparks = fx->AddComponent<ParticleSystem>();
    sparks->main.startSize = {0.5f, 0.5f};
    sparks->Emit(5);
    Draw();
    EXPECT_EQ(renderer().stats().sceneDraws, 1);
    EXPECT_EQ(renderer().stats().particles, 5);
}

TEST_F(KeptFrameTest, AnyChangeToTheViewDrawsItAnew) {
    const struct {
        const char* name;
        std::function<void(KeptFrameTest&)> change;
        int width;
    } cases[] = {
        {"camera moved", [](KeptFrameTest& t) { t.camera_->transform().set_position({0.5f, 2, -6}); }, kWidth},
        {"camera turned", [](KeptFrameTest& t) { t.camera_->fieldOfView = 50.0f; }, kWidth},
        {"renderer enabled", [](KeptFrameTest& t) { t.second_->set_enabled(true); }, kWidth},
        {"renderer moved", [](KeptFrameTest& t) { t.box_->transform().set_position({0, 1.5f, 4}); }, kWidth},
        {"material changed", [](KeptFrameTest& t) { t.box_->material.color = Color::green(); }, kWidth},
        {"window resized", [](KeptFrameTest&) {}, kWidth - 40},
        {"quality changed", [](KeptFrameTest&) { RenderSettings::qualityLevel = 1; }, kWidth},
        {"fog changed", [](KeptFrameTest&) { RenderSettings::fogEnd = 50.0f; }, kWidth},
    };
    for (const auto& c : cases) {
        Draw();
        Draw();
        ASSERT_EQ(renderer().stats().sceneDraws, 0) << c.name;
        c.change(*this);
        render::Pixels changed = Draw(c.width, kHeight);
        EXPECT_EQ(renderer().stats().sceneDraws, 1) << c.name;
        // And what it shows is what a fresh frame shows.
        renderer().SetKeepFrames(false);
        render::Pixels fresh = Draw(c.width, kHeight);
        renderer().SetKeepFrames(true);
        EXPECT_EQ(MostDifference(changed, fresh), 0) << c.name;
    }
    RenderSettings::qualityLevel = 2;
    RenderSettings::fogEnd = 600.0f;
}

TEST_F(KeptFrameTest, ABackdropMixedIntoTheKeptPictureLooksAsBlended) {
    Canvas* canvas = CreateUIObject("Popup", nullptr)->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    GameObject* backdrop = CreateUIObject("Backdrop", &canvas->transform());
    backdrop->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {static_cast<float>(kWidth), static_cast<float>(kHeight)},
                                                      {0, 0});
    backdrop->AddComponent<Image>()->color = Color(0.05f, 0.1f, 0.2f, 0.6f);
    GameObject* panel = CreateUIObject("Panel", &canvas->transform());
    panel->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {200, 100}, {0, 0});
    panel->AddComponent<Image>()->color = Color(1, 1, 1, 0.5f);
    Draw();
    render::Pixels folded = Draw();
    EXPECT_EQ(renderer().stats().sceneDraws, 0);
    EXPECT_EQ(renderer().stats().backdropsMixed, 1);
    renderer().SetFoldBackdrop(false);
    render::Pixels blended = Draw();
    EXPECT_EQ(renderer().stats().backdropsMixed, 0);
    // The plain picture is stretched in whole 8-bit steps by a software renderer, the dimmed one
    // in floating point: two rounding steps apart at most.
    EXPECT_LE(MostDifference(folded, blended), 2) << "rounding at most";
    // The backdrop really dims: the centre of the box is darker than without it.
    backdrop->SetActive(false);
    render::Pixels clear = Draw();
    EXPECT_LT(PixelAt(folded, kWidth / 2 - 150, kHeight / 2).r, PixelAt(clear, kWidth / 2 - 150, kHeight / 2).r - 20);
}

}  // namespace
}  // namespace render_test
