// Building a track: reading a 500-piece map and instantiating every piece in one frame, as a
// level start does.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/Templates.h"
#include "level/FailPlane.h"
#include "level/LevelData.h"
#include "level/LoadLevel.h"
#include "physics/Collider.h"

using namespace engine;

namespace {

// A winding road of `count` pieces: a start line, then straights turning a little each time.
std::string GeneratedMap(int count) {
    LevelData data;
    Vector3 at;
    float heading = 0.0f;
    for (int i = 0; i < count; ++i) {
        PieceData piece;
        piece.name = i == 0 ? "StartLine" : "Road";
        piece.position = at;
        piece.rotation = Quaternion::Euler(0, heading, 0);
        data.Pieces.push_back(piece);
        // Twenty turns of 3 degrees one way, then twenty back: the heading swings between 0 and 60
        // degrees, so the road winds onward and never closes into a loop.
        heading += (i % 40 < 20) ? 3.0f : -3.0f;
        // The heading has already been turned, so the next piece stands 20 units along its own
        // direction, the length of the box RegisterPieces gives it.
        at = at + Quaternion::Euler(0, heading, 0) * Vector3(0, 0, 20);
        // Five steps up and five down, so the height stays between 0 and 2.5.
        at.y += (i % 10 < 5) ? 0.5f : -0.5f;
    }
    return WriteLevelData(data);
}

void RegisterPieces() {
    auto road = [](GameObject& root) {
        root.AddComponent<BoxCollider>(Vector3(10, 1, 20), Vector3(0, -0.5f, 0));
        root.AddComponent<MeshRenderer>(Mesh::Box(Vector3(10, 1, 20)), Material{});
    };
    Templates::Register("GameItem/Road", road);
    // `road` is captured by value because the template outlives this function; a reference would
    // dangle by the time a piece is built.
    Templates::Register("GameItem/StartLine", [road](GameObject& root) {
        root.set_tag("StartLine");
        road(root);
        GameObject::Create("StartPoint", &root.transform())->set_tag("StartPoint");
    });
}

struct Track {
    LoadLevel* loader = nullptr;
};

// Builds the objects LoadLevel is wired to, with an empty LevelRoot. The reset destroys the
// previous iteration's track, so a Track's loader pointer is good only until the next call.
Track FreshScene() {
    Engine::Reset();
    Track t;
    GameObject* controller = GameObject::Create("LevelController");
    t.loader = controller->AddComponent<LoadLevel>();
    t.loader->levelRoot = &GameObject::Create("LevelRoot", &controller->transform())->transform();
    t.loader->mainCam = GameObject::Create("Main Camera");
    GameObject* plane = GameObject::Create("FailPlane");
    plane->AddComponent<BoxCollider>(Vector3(4000, 4, 4000))->set_isTrigger(true);
    t.loader->failPlane = plane->AddComponent<FailPlane>();
    return t;
}

void BM_LoadLevelFromFile(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Resources::SetTextOverride("Level/Generated", GeneratedMap(count));
    // Map and templates are set up once, before the loop, although FreshScene resets the engine in
    // each iteration: both have to outlive Engine::Reset.
    RegisterPieces();
    for (auto _ : state) {
        // Tearing down the old track and building the empty scene stay off the clock.
        state.PauseTiming();
        Track t = FreshScene();
        state.ResumeTiming();
        Vector3 start = t.loader->LoadLevelFromFile("Generated");
        benchmark::DoNotOptimize(start);
        state.PauseTiming();
        // Counts direct children only, so the StartPoint under the start line does not add one:
        // 500 pieces must give exactly 500.
        if (t.loader->levelRoot->childCount() != count) state.SkipWithError("the track is incomplete");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    Engine::Reset();
    Resources::ClearOverrides();
}
BENCHMARK(BM_LoadLevelFromFile)->Arg(500)->Unit(benchmark::kMillisecond);

// The load plus the frame after it, in which the physics world takes in every new collider.
void BM_LoadLevelAndFirstFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Resources::SetTextOverride("Level/Generated", GeneratedMap(count));
    RegisterPieces();
    for (auto _ : state) {
        state.PauseTiming();
        Track t = FreshScene();
        state.ResumeTiming();
        t.loader->LoadLevelFromFile("Generated");
        // 0.02 s is the step bench_physics ticks by as well; a 1/60 s frame is shorter and might
        // pass without a physics step.
        Engine::Tick(0.02f);
    }
    state.SetItemsProcessed(state.iterations() * count);
    Engine::Reset();
    Resources::ClearOverrides();
}
BENCHMARK(BM_LoadLevelAndFirstFrame)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ParseLevelData(benchmark::State& state) {
    const std::string xml = GeneratedMap(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LevelData data = ParseLevelData(xml);
        // Keeps the parse from being optimised away. Freeing the pieces at the end of the
        // iteration is part of the time.
        benchmark::DoNotOptimize(data.Pieces.data());
    }
    // Reports the speed as bytes of map text per second, so maps of different sizes can be
    // compared.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_ParseLevelData)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
