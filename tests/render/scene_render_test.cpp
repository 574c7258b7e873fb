// The 3-D view on a real GL context: faces, cameras, see-through materials, fog, light,
// resolution scale, batching and particles.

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

// The finished view goes on screen by one draw of its own, whatever the scene holds.
constexpr int kScreenCopy = 1;

MeshRenderer* AddMesh(std::shared_ptr<const Mesh> mesh, Vector3 position, Color color, bool unlit = false) {
    GameObject* go = GameObject::Create("Mesh");
    go->transform().set_position(position);
    Material m;
    m.color = color;
    m.unlit = unlit;
    m.transparent = color.a < 1.0f;
    return go->AddComponent<MeshRenderer>(std::move(mesh), m);
}

Camera* AddCamera(Vector3 position, Quaternion rotation, Color background = Color::black()) {
    GameObject* go = GameObject::Create("Camera");
    go->transform().set_position(position);
    go->transform().set_rotation(rotation);
    auto* cam = go->AddComponent<Camera>();
    cam->backgroundColor = background;
    return cam;
}

class SceneRenderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A plain background unless a test wants the sky.
        RenderSettings::skyTop.a = 0.0f;
        RenderSettings::fog = false;
    }
    Rgb Centre(const render::Pixels& p) { return PixelAt(p, kWidth / 2, kHeight / 2); }
};

struct FaceCase {
    const char* name;
    float cameraY;
    float pitch;  // degrees; 90 looks straight down
    bool mirrored;
    bool visible;
};

class FaceTest : public SceneRenderTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(FaceTest, APlaneShowsOnlyItsFront) {
    const FaceCase& c = GetParam();
    MeshRenderer* plane = AddMesh(Mesh::Plane(20, 20), {0, 0, 0}, Color(1, 0, 0), true);
    if (c.mirrored) plane->transform().set_localScale({-1, 1, 1});
    AddCamera({0, c.cameraY, 0}, Quaternion::Euler(c.pitch, 0, 0));
    Rgb centre = Centre(Draw());
    if (c.visible) {
        EXPECT_EQ(centre.r, 255) << c.name;
        EXPECT_EQ(centre.g, 0) << c.name;
    } else {
        EXPECT_EQ(centre.r, 0) << c.name << ": the back of a face is not drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, FaceTest,
                         ::testing::Values(FaceCase{"from above", 5, 90, false, true},
                                           FaceCase{"from below", -5, -90, false, false},
                                           FaceCase{"mirrored, from above", 5, 90, true, true},
                                           FaceCase{"mirrored, from below", -5, -90, true, false}),
                         [](const auto& param) {
                             std::string n = param.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(SceneRenderTest, CamerasDrawInDepthOrderIntoTheirViewports) {
    // Created in the opposite order to their depth.
    Camera* right = AddCamera({0, 0, -10}, Quaternion::identity(), Color::red());
    right->depth = 1;
    right->viewport = {0.5f, 0, 0.5f, 1};
    Camera* full = AddCamera({0, 0, -10}, Quaternion::identity(), Color::blue());
    full->depth = 0;
    // A third camera on top clears only depth: the box shows over both backgrounds.
    Camera* overlay = AddCamera({0, 0, -10}, Quaternion::identity());
    overlay->depth = 2;
    overlay->clearDepthOnly = true;
    AddMesh(Mesh::Box({1, 1, 1}), {0, 0, 0}, Color::green(), true);

    render::Pixels frame = Draw();
    Save(frame, "cameras");
    Rgb left = PixelAt(frame, 10, 10), rightPx = PixelAt(frame, kWidth - 10, 10);
    EXPECT_EQ(left.b, 255);
    EXPECT_EQ(left.r, 0);
    EXPECT_EQ(rightPx.r, 255);
    EXPECT_EQ(rightPx.b, 0);
    EXPECT_EQ(Centre(frame).g, 255);
    EXPECT_EQ(renderer().stats().cameras, 3);
}

// A burst that starts while no renderer comes or goes (sparks on a crash) shows from its first
// frame: the renderer takes the live systems as they are, not as they were at its last look.
TEST_F(SceneRenderTest, AParticleSystemStartedLaterIsDrawnAtOnce) {
    AddCamera({0, 0, -10}, Quaternion::identity());
    AddMesh(Mesh::Box({1, 1, 1}), {0, 0, 5}, Color::green(), true);
    Draw();
    EXPECT_EQ(renderer().stats().particles, 0);
    GameObject* sparks = GameObject::Create("Sparks");
    auto* ps = sparks->AddComponent<ParticleSystem>();
    ps->main.startLifetime = 5.0f;
    ps->main.startSpeed = ParticleRange{0.0f};
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {{0.0f, 20}};
    world_->Step(0.1f);
    ASSERT_EQ(ps->particleCount(), 20);
    Draw();
    EXPECT_EQ(renderer().stats().particles, 20);
    sparks->SetActive(false);
    Draw();
    EXPECT_EQ(renderer().stats().particles, 0) << "a system switched off is not drawn";
}

TEST_F(SceneRenderTest, SeeThroughMaterialsBlendOverWhatIsBehind) {
    AddCamera({0, 0, -10}, Quaternion::identity());
    AddMesh(Mesh::Box({4, 4, 1}), {0, 0, 5}, Color::green(), true);
    AddMesh(Mesh::Box({4, 4, 0.1f}), {0, 0, 0}, Color(1, 0, 0, 0.5f), true);
    Rgb c = Centre(Draw());
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_NEAR(c.g, 128, 2);
}

TEST_F(SceneRenderTest, UnlitColoursAreExact) {
    AddCamera({0, 0, -10}, Quaternion::identity());
    AddMesh(Mesh::Box({4, 4, 1}), {0, 0, 0}, Color(0.2f, 0.4f, 0.6f), true);
    Rgb c = Centre(Draw());
    EXPECT_NEAR(c.r, 51, 1);
    EXPECT_NEAR(c.g, 102, 1);
    EXPECT_NEAR(c.b, 153, 1);
}

TEST_F(SceneRenderTest, EmissionAddsLight) {
    AddCamera({0, 0, -10}, Quaternion::identity());
    RenderSettings::ambientLight = Color::black();
    MeshRenderer* r = AddMesh(Mesh::Box({4, 4, 1}), {0, 0, 0}, Color(0.5f, 0.5f, 0.5f));
    r->material.emission = Color(0.0f, 0.0f, 0.8f);
    Rgb c = Centre(Draw());
    EXPECT_EQ(c.r, 0) << "no light, no ambient: only the glow";
    EXPECT_NEAR(c.b, 204, 1);
}

TEST_F(SceneRenderTest, FogFadesFarThingsIntoTheFogColour) {
    RenderSettings::fog = true;
    RenderSettings::fogColor = Color::red();
    RenderSettings::fogStart = 10.0f;
    RenderSettings::fogEnd = 110.0f;
    AddCamera({0, 0, 0}, Quaternion::identity());
    // Near face 99.5 units away: 89.5 % of the way into the fog.
    AddMesh(Mesh::Box({200, 200, 1}), {0, 0, 100}, Color::white(), true);
    Rgb c = Centre(Draw());
    EXPECT_EQ(c.r, 255);
    EXPECT_NEAR(c.g, 27, 3);
    EXPECT_NEAR(c.b, 27, 3);
}

TEST_F(SceneRenderTest, SunlightBrightensTheFacesTurnedToIt) {
    RenderSettings::ambientLight = Color(0.2f, 0.2f, 0.2f);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().set_eulerAngles({90, 0, 0});  // shining straight down
    sun->AddComponent<Light>()->color = Color::white();
    // Looking slightly down at a big box: its top above the middle of the view, its front below.
    AddCamera({0, 6, -12}, Quaternion::Euler(20, 0, 0));
    AddMesh(Mesh::Box({6, 6, 6}), {0, 0, 0}, Color::white());
    render::Pixels frame = Draw();
    Save(frame, "sunlight");
    // Find the two faces along the middle column: the brightest and the darkest box pixels.
    int brightest = 0, darkest = 255;
    for (int y = 0; y < kHeight; ++y) {
        Rgb c = PixelAt(frame, kWidth / 2, y);
        if (c.r == 0) continue;  // background
        brightest = std::max(brightest, c.r);
        darkest = std::min(darkest, c.r);
    }
    // Lit in linear light: the full sun plus the sky's light rolls off just below white, and the
    // ambient light alone (0.2, squared, times 0.8 for a side face) comes back as 0.18.
    EXPECT_GE(brightest, 238) << "the top takes the full sun";
    EXPECT_NEAR(darkest, 46, 3) << "the front has only the ambient light";
}

TEST_F(SceneRenderTest, TheSkyIsAGradientFromHorizonToTop) {
    RenderSettings::skyTop = Color(0, 0, 1);
    RenderSettings::skyHorizon = Color(1, 1, 1);
    AddCamera({0, 0, 0}, Quaternion::identity());
    render::Pixels frame = Draw();
    Rgb top = PixelAt(frame, kWidth / 2, 0), middle = PixelAt(frame, kWidth / 2, kHeight / 2 - 1);
    EXPECT_GT(middle.r, 240) << "the horizon";
    EXPECT_LT(top.r, middle.r - 40) << "bluer towards the top";
    EXPECT_EQ(top.b, 255);
}

TEST_F(SceneRenderTest, ALowQualityLevelDrawsTheViewSmallerButTheUiSharp) {
    RenderSettings::skyTop.a = 1.0f;
    RenderSettings::resolutionScale = 0.6f;
    AddCamera({0, 1, 0}, Quaternion::identity());
    AddMesh(Mesh::Box({2, 2, 2}), {0, 1, 10}, Color(1, 0.5f, 0), true);
    Canvas* canvas = CreateUIObject("HUD", nullptr)->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    GameObject* badge = CreateUIObject("Badge", &canvas->transform());
    badge->GetComponent<RectTransform>()->SetFixed({0, 1}, {41, 21}, {30.5f, -20.5f});
    badge->AddComponent<Image>()->color = Color::green();

    render::Pixels frame = Draw();
    Save(frame, "quality-low");
    EXPECT_EQ(renderer().sceneWidth(), 288);
    EXPECT_EQ(renderer().sceneHeight(), 162);
    // The stretched view still covers the whole window.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{kWidth - 1, 0}, std::pair{0, kHeight - 1}, std::pair{kWidth - 1, kHeight - 1}})
        EXPECT_GT(PixelAt(frame, x, y).b, 100) << x << "," << y;
    EXPECT_EQ(Centre(frame).r, 255);
    // The badge's edge is exact to the window pixel: 41 wide, from x = 10 to 50.
    EXPECT_EQ(PixelAt(frame, 10, 20).g, 255);
    EXPECT_EQ(PixelAt(frame, 50, 20).g, 255);
    EXPECT_NE(PixelAt(frame, 51, 20).g, 255);
    EXPECT_NE(PixelAt(frame, 9, 20).g, 255);

    RenderSettings::resolutionScale = 1.0f;
    Draw();
    EXPECT_EQ(renderer().sceneWidth(), kWidth);
}

TEST_F(SceneRenderTest, TheStretchedViewsEdgesDoNotBleedIntoEachOther) {
    // Half the view red, the other half the black background, split across the middle: the
    // filtered stretch to the window must not wrap the far edge's colour into the near one.
    RenderSettings::resolutionScale = 0.6f;
    AddCamera({0, 5, 0}, Quaternion::Euler(90, 0, 0));
    AddMesh(Mesh::Plane(40, 20), {0, 0, 10}, Color(1, 0, 0), true);
    render::Pixels frame = Draw();
    Rgb top = PixelAt(frame, kWidth / 2, 0), bottom = PixelAt(frame, kWidth / 2, kHeight - 1);
    ASSERT_NE(top.r > 128, bottom.r > 128) << "one edge red, the other black";
    const Rgb& red = top.r > 128 ? top : bottom;
    const Rgb& black = top.r > 128 ? bottom : top;
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(black.r, 0);
    RenderSettings::resolutionScale = 1.0f;
}

TEST_F(SceneRenderTest, FiveHundredPiecesCostAHandfulOfDraws) {
    // Every frame drawn, so that the last one counts its draws.
    renderer().SetKeepFrames(false);
    AddCamera({0, 30, -40}, Quaternion::Euler(30, 0, 0));
    auto box = Mesh::Box({3, 1, 3});
    auto ramp = Mesh::Wedge({3, 1, 3});
    for (int i = 0; i < 500; ++i) {
        float x = static_cast<float>(i % 25) * 4.0f - 50.0f, z = static_cast<float>(i / 25) * 4.0f;
        AddMesh(i % 4 == 0 ? ramp : box, {x, 0, z}, Color(static_cast<float>(i % 7) / 7.0f, 0.6f, 0.4f));
    }
    size_t uploadsBefore = renderer().scene().meshes().uploads();
    Draw();
    size_t uploadsFirst = renderer().scene().meshes().uploads();
    EXPECT_LE(uploadsFirst - uploadsBefore, 2u);
    for (int frame = 0; frame < 2; ++frame) Draw();
    const render::FrameStats& s = renderer().stats();
    EXPECT_EQ(s.drawCalls, 2 + kScreenCopy) << "one draw per mesh";
    EXPECT_EQ(s.meshInstances + s.culled, 500);
    EXPECT_GT(s.meshInstances, 300);
    EXPECT_EQ(renderer().scene().meshes().uploads(), uploadsFirst) << "nothing is uploaded twice";
}

TEST_F(SceneRenderTest, BoxesOfManySizesShareOneDraw) {
    AddCamera({0, 20, -40}, Quaternion::Euler(25, 0, 0));
    // Every piece builds its own mesh, as the track templates do.
    for (int i = 0; i < 60; ++i) {
        float w = 1.0f + static_cast<float>(i % 6), d = 1.0f + static_cast<float>(i % 5);
        AddMesh(Mesh::Box({w, 0.5f + static_cast<float>(i % 3), d}),
                {static_cast<float>(i % 10) * 8.0f - 40.0f, 0, static_cast<float>(i / 10) * 8.0f}, Color(0.8f, 0.3f, 0.3f));
    }
    render::Pixels frame = Draw();
    Save(frame, "box-sizes");
    EXPECT_EQ(renderer().stats().drawCalls, 1 + kScreenCopy);
    EXPECT_EQ(renderer().stats().meshInstances, 60);
    // And they look as they should: lit red boxes across the view.
    EXPECT_GT(CountPixels(frame, 0, 0, kWidth, kHeight, [](Rgb c) { return c.r > 2 * c.g && c.r > 60; }), 5000);
}

TEST_F(SceneRenderTest, ParticlesAreDrawnWhereTheyAre) {
    AddCamera({0, 0, -10}, Quaternion::identity());
    GameObject* go = GameObject::Create("Sparks");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.startSpeed = ParticleRange{0.0f};
    ps->main.startSize = 2.0f;
    ps->main.startColor = Color(1, 0.9f, 0.2f);
    ps->shape.enabled = false;
    ps->renderer.blend = ParticleBlend::Additive;
    ps->renderer.softness = 0.0f;
    ps->Emit(1);
    render::Pixels frame = Draw();
    Rgb c = Centre(frame);
    EXPECT_EQ(c.r, 255);
    EXPECT_GT(c.g, 200);
    EXPECT_EQ(PixelAt(frame, 5, 5).r, 0) << "a particle is a small disc, not the whole view";
    EXPECT_EQ(renderer().stats().particles, 1);

    ps->renderer.enabled = false;
    EXPECT_EQ(Centre(Draw()).r, 0);
}

TEST_F(SceneRenderTest, WithoutACameraTheViewIsBlack) {
    RenderSettings::skyTop.a = 1.0f;
    AddMesh(Mesh::Box({1, 1, 1}), {0, 0, 0}, Color::white(), true);
    render::Pixels frame = Draw();
    EXPECT_EQ(CountPixels(frame, 0, 0, kWidth, kHeight, [](Rgb c) { return c.r + c.g + c.b > 0; }), 0);
}

}  // namespace
}  // namespace render_test
