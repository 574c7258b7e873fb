// What a frame costs to draw: a 500-piece track with a car and a HUD at 1280x720, at each
// quality level's resolution scale. Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says
// otherwise; with Mesa's software renderer, LP_NUM_THREADS sets its thread count.

#include <benchmark/benchmark.h>

#include "BenchGl.h"
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "render/Renderer.h"
#include "render/Window.h"

using namespace engine;

namespace {

using bench_gl::kHeight;
using bench_gl::kWidth;

using bench_gl::Context;
using bench_gl::Gl;

GameObject* Box(Vector3 position, Vector3 size, Color color, const std::shared_ptr<const Mesh>& mesh) {
    GameObject* go = GameObject::Create("Piece");
    go->isStatic = true;
    go->transform().set_position(position);
    go->transform().set_localScale(size);
    Material m;
    m.color = color;
    go->AddComponent<MeshRenderer>(mesh, m);
    return go;
}

// A winding elevated road of `count` pieces (deck, kerbs and pillars) ahead of a chase camera.
void BuildTrack(int count) {
    auto unit = Mesh::Box({1, 1, 1});
    auto ramp = Mesh::Wedge({1, 1, 1});
    int pieces = 0;
    float x = 0, z = 0, heading = 0;
    for (int i = 0; pieces < count; ++i) {
        heading += 2.0f * std::sin(static_cast<float>(i) * 0.15f);
        Vector3 dir{std::sin(heading * Mathf::Deg2Rad), 0, std::cos(heading * Mathf::Deg2Rad)};
        Vector3 p{x, 10, z};
        Box(p, {8, 0.5f, 6}, Color(0.3f, 0.3f, 0.33f), i % 9 == 4 ? ramp : unit);
        Box(p + Vector3{4.2f, 0.5f, 0}, {0.4f, 1, 6}, Color(0.9f, 0.2f, 0.2f), unit);
        Box(p + Vector3{-4.2f, 0.5f, 0}, {0.4f, 1, 6}, Color(0.9f, 0.2f, 0.2f), unit);
        Box(p + Vector3{0, -5, 0}, {0.8f, 10, 0.8f}, Color(0.6f, 0.6f, 0.65f), unit);
        pieces += 4;
        x += dir.x * 6;
        z += dir.z * 6;
    }
    // The car: what the shadow follows.
    GameObject* car = Box({0, 11, 8}, {2, 1.2f, 4}, Color(0.9f, 0.1f, 0.1f), unit);
    car->isStatic = false;
    RenderSettings::focus = &car->transform();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().set_position({0, 15, -4});
    cam->transform().LookAt({0, 10, 25});
    cam->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().set_eulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
}

// The driving HUD: round buttons with icons, a gauge, a clock and a coin counter.
void BuildHud() {
    Canvas* canvas = CreateUIObject("HUD", nullptr)->AddComponent<Canvas>();
    auto image = [&](Vector2 anchor, Vector2 size, const char* sprite, Color c, Vector2 at = {}) {
        GameObject* go = CreateUIObject("Button", &canvas->transform());
        go->GetComponent<RectTransform>()->SetFixed(anchor, size, at);
        auto* img = go->AddComponent<Image>();
        img->shape = ImageShape::Ellipse;
        img->color = Color(c.r, c.g, c.b, 0.6f);
        GameObject* icon = CreateUIObject("Icon", &go->transform());
        icon->GetComponent<RectTransform>()->SetStretch({0, 0}, {1, 1}, 30, 30, 30, 30);
        icon->AddComponent<Image>()->sprite = sprite;
        return img;
    };
    image({0.08f, 0.15f}, {220, 220}, "arrow_left", Color(0.2f, 0.3f, 0.6f));
    image({0.22f, 0.15f}, {220, 220}, "arrow_right", Color(0.2f, 0.3f, 0.6f));
    image({0.9f, 0.17f}, {240, 240}, "pedal_gas", Color(0.2f, 0.6f, 0.2f));
    image({0.77f, 0.14f}, {200, 200}, "pedal_brake", Color(0.6f, 0.2f, 0.2f));
    Image* nitro = image({0.9f, 0.42f}, {180, 180}, "nitro", Color(0.2f, 0.6f, 0.7f));
    nitro->type = ImageType::Filled;
    nitro->set_fillAmount(0.7f);
    image({0.96f, 0.92f}, {110, 110}, "pause", Color(0.1f, 0.1f, 0.1f));
    auto text = [&](Vector2 anchor, const char* s) {
        GameObject* go = CreateUIObject("Label", &canvas->transform());
        go->GetComponent<RectTransform>()->SetFixed(anchor, {400, 80});
        auto* t = go->AddComponent<Text>();
        t->text = s;
        t->fontSize = 56;
        t->bold = true;
    };
    text({0.5f, 0.93f}, "01:23");
    text({0.12f, 0.93f}, "x 18");
}

// The parts of a frame: range(0) is the resolution scale in per cent (60, 80, 100 also choose
// the quality level LOW, MEDIUM, HIGH), range(1) what is in the scene (1 the track, 2 the HUD,
// 3 both, 0 neither: only the sky; 4 turns the sky off; 8 grows the landscape around the
// track), range(2) the number of track pieces.
void BM_DrawTrackFrame(benchmark::State& state) {
    Gl* context = bench_gl::Begin(state);
    if (!context) return;
    Gl& gl = *context;
    // The same still view every frame would be shown from the kept picture: this measures the
    // frame the renderer draws.
    gl.renderer->SetKeepFrames(false);
    RenderSettings::resolutionScale = static_cast<float>(state.range(0)) / 100.0f;
    RenderSettings::qualityLevel = state.range(0) <= 60 ? 1 : state.range(0) <= 80 ? 2 : 3;
    int parts = static_cast<int>(state.range(1));
    RenderSettings::scenery = (parts & 8) != 0;
    if (parts & 1) {
        BuildTrack(static_cast<int>(state.range(2)));
    } else {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->transform().set_eulerAngles({10, 0, 0});
        cam->AddComponent<Camera>();
    }
    if (parts & 2) BuildHud();
    float skyAlpha = RenderSettings::skyTop.a;
    if (parts & 4) RenderSettings::skyTop.a = 0.0f;
    bench_gl::DrawFrames(state, gl);
    const render::FrameStats& s = gl.renderer->stats();
    state.counters["draws"] = s.drawCalls;
    state.counters["meshes"] = s.meshInstances;
    state.counters["culled"] = s.culled;
    state.counters["static"] = s.staticItems;
    Engine::Reset();
    RenderSettings::resolutionScale = 1.0f;
    RenderSettings::qualityLevel = 2;
    RenderSettings::scenery = false;
    RenderSettings::skyTop.a = skyAlpha;
    gl.renderer->SetKeepFrames(true);
}
BENCHMARK(BM_DrawTrackFrame)
    ->ArgNames({"scale", "parts", "pieces"})
    ->Args({100, 3, 500})
    ->Args({80, 3, 500})
    ->Args({60, 3, 500})
    ->Args({100, 1, 500})
    ->Args({100, 2, 500})
    ->Args({100, 0, 500})
    ->Args({100, 4, 500})
    ->Args({60, 11, 2000})
    ->Args({80, 11, 2000})
    ->Args({100, 11, 2000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
