// The hazard pieces on their own, without a level around them:
// - a corridor walker's frame of walking (one Move on its floor, in a world of 500 pieces);
// - one game second of the hazard field's 200 pieces waiting for a car that is far away: what
//   the pieces cost while nothing happens to them.

#include <benchmark/benchmark.h>

#include <string>

#include "content/Content.h"
#include "content/Showcase.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/Templates.h"
#include "level/LevelData.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_CorridorWalkerMove(benchmark::State& state) {
    Engine::Reset();
    for (int i = 0; i < 500; ++i) {
        auto* box = GameObject::Create("Deck");
        box->transform().set_position({0, -0.5f, 20.0f * static_cast<float>(i)});
        box->AddComponent<BoxCollider>(Vector3(10, 1, 20));
    }
    auto* walker = GameObject::Create("player");
    walker->transform().set_position({0, 0.05f, 0});
    auto* cc = walker->AddComponent<CharacterController>();
    Engine::Tick(kFrame);
    // Ahead at walking pace with a little weight on it, as a patrolling walker moves.
    const Vector3 step = Vector3(0, -0.5f, 1.5f) * kFrame;
    for (auto _ : state) benchmark::DoNotOptimize(cc->Move(step));
    // Each Move must take it its whole frame's walk ahead, seams between the decks included.
    if (walker->transform().position().z < 0.9f * step.z * static_cast<float>(state.iterations()))
        state.SkipWithError("the walker did not keep walking");
    Engine::Reset();
}
BENCHMARK(BM_CorridorWalkerMove)->Unit(benchmark::kMicrosecond);

void BM_HazardFieldGameSecond(benchmark::State& state) {
    Engine::Reset();
    content::RegisterContent();
    SceneManager::Register("HazardBench", [](Scene&) {});
    SceneManager::LoadSceneImmediate("HazardBench");
    // The field's pieces where the map stands them, without the roads under them.
    const LevelData field = content::HazardFieldLayout(content::kHazardFieldCount);
    int placed = 0;
    for (const PieceData& p : field.Pieces) {
        if (!p.name) continue;
        const std::string name = *p.name;
        if (name == "StartLine" || name == "FinishLine" || name.rfind("Road", 0) == 0) continue;
        if (const Template* t = Templates::Load("GameItem/" + name)) {
            const Quaternion& q = p.rotation;
            const bool given = q.x != 0.0f || q.y != 0.0f || q.z != 0.0f || q.w != 0.0f;
            Instantiate(*t, p.position, given ? q : Quaternion::identity());
            ++placed;
        }
    }
    auto* car = GameObject::Create("Car");
    car->transform().set_position({0, 1, -5000});
    RenderSettings::focus = &car->transform();
    for (int i = 0; i < 60; ++i) Engine::Tick(kFrame);
    for (auto _ : state)
        for (int i = 0; i < 60; ++i) Engine::Tick(kFrame);
    state.counters["pieces"] = placed;
    RenderSettings::focus.reset();
    Engine::Reset();
}
BENCHMARK(BM_HazardFieldGameSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
