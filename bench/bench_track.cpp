// What a track costs as it grows: maps of 100 to 8,000 pieces, laid out in a square grid and in
// one straight line, each piece a road block with a box collider and a mesh, as the map loader
// instantiates them under the level root. Three figures per map:
//   LoadAndFirstFrame  reading the map, instantiating every piece and the frame after it, in which
//                      the physics world takes in every new collider;
//   Frame              one headless frame of the loaded level (a few moving things, static pieces);
//   Teardown           closing the level scene.
// After the usual output a table gives each figure per size with the growth exponent k of
// time ~ n^k between neighbouring sizes (1 is linear, 0 is flat).
//
// Instruction counts do not depend on machine load; to see where the time goes:
//   valgrind --tool=callgrind --callgrind-out-file=/tmp/track.cg build/release/bin/bench_track
//       --benchmark_filter='LoadAndFirstFrame/pieces:8000/line:1' --benchmark_min_time=0.01
//   callgrind_annotate --inclusive=yes /tmp/track.cg | head -60
// and for a whole level (instructions per game second = total / the "time" of the summary):
//   valgrind --tool=callgrind build/release/bin/kestrova --headless --level 3 --autopilot

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "level/FailPlane.h"
#include "level/LevelData.h"
#include "level/LoadLevel.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;
enum Layout { kGrid = 0, kLine = 1 };

std::string MapOf(int count, Layout layout) {
    LevelData data;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (int i = 0; i < count; ++i) {
        PieceData piece;
        piece.name = i == 0 ? "StartLine" : "Road";
        if (layout == kGrid)
            piece.position = Vector3(static_cast<float>(i % side) * 12.0f, 0, static_cast<float>(i / side) * 22.0f);
        else
            // Centred on the origin, so the longest line stays inside the loader's coordinate range.
            piece.position = Vector3(0, 0, static_cast<float>(i - count / 2) * 20.0f);
        piece.rotation = Quaternion::identity();
        data.Pieces.push_back(piece);
    }
    return WriteLevelData(data);
}

void RegisterPieces() {
    auto road = [](GameObject& root) {
        root.AddComponent<BoxCollider>(Vector3(10, 1, 20), Vector3(0, -0.5f, 0));
        root.AddComponent<MeshRenderer>(Mesh::Box(Vector3(10, 1, 20)), Material{});
    };
    Templates::Register("GameItem/Road", road);
    Templates::Register("GameItem/StartLine", [road](GameObject& root) {
        root.set_tag("StartLine");
        road(root);
        GameObject::Create("StartPoint", &root.transform())->set_tag("StartPoint");
    });
}

// The level scene of the benchmark: a camera, the loader under its controller, the fail plane
// and a falling box, so a frame has a body to step besides the static pieces.
LoadLevel* loader = nullptr;

void RegisterScenes() {
    SceneManager::Register("Track", [](Scene&) {
        GameObject* controller = GameObject::Create("LevelController");
        loader = controller->AddComponent<LoadLevel>();
        loader->levelRoot = &GameObject::Create("LevelRoot", &controller->transform())->transform();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->AddComponent<Camera>();
        loader->mainCam = cam;
        GameObject* plane = GameObject::Create("FailPlane");
        plane->transform().set_position({0, -50, 0});
        plane->AddComponent<BoxCollider>(Vector3(40000, 4, 40000))->set_isTrigger(true);
        loader->failPlane = plane->AddComponent<FailPlane>();
        GameObject* box = GameObject::Create("Box");
        box->transform().set_position({0, 3, 5});
        box->AddComponent<BoxCollider>(Vector3(1, 1, 1));
        box->AddComponent<Rigidbody>();
    });
    SceneManager::Register("Empty", [](Scene&) {});
}

// A fresh "Track" scene with the map of `count` pieces in `layout` under the override name.
void Prepare(int count, Layout layout) {
    Engine::Reset();
    RegisterPieces();
    RegisterScenes();
    Resources::SetTextOverride("Level/Generated", MapOf(count, layout));
}

void LoadTrack(int count) {
    SceneManager::LoadSceneImmediate("Track");
    loader->LoadLevelFromFile("Generated");
    Engine::Tick(kDt);
    if (!loader || loader->levelRoot->childCount() != count) std::fprintf(stderr, "the track is incomplete\n");
}

void Finish() {
    Engine::Reset();
    SceneManager::ClearRegistry();
    Templates::Clear();
    Resources::ClearOverrides();
}

void BM_LoadAndFirstFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Prepare(count, static_cast<Layout>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        SceneManager::LoadSceneImmediate("Empty");
        state.ResumeTiming();
        LoadTrack(count);
    }
    state.SetItemsProcessed(state.iterations() * count);
    Finish();
}

void BM_Frame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Prepare(count, static_cast<Layout>(state.range(1)));
    LoadTrack(count);
    for (int i = 0; i < 30; ++i) Engine::Tick(kDt);  // past the load's end-of-frame work
    for (auto _ : state) Engine::Tick(kDt);
    Finish();
}

void BM_Teardown(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Prepare(count, static_cast<Layout>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        LoadTrack(count);
        state.ResumeTiming();
        SceneManager::LoadSceneImmediate("Empty");
    }
    state.SetItemsProcessed(state.iterations() * count);
    Finish();
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int layout : {kGrid, kLine})
        for (int n : {100, 500, 2000, 8000}) b->Args({n, layout});
    b->ArgNames({"pieces", "line"})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_LoadAndFirstFrame)->Apply(Sizes);
BENCHMARK(BM_Frame)->Apply(Sizes);
BENCHMARK(BM_Teardown)->Apply(Sizes);

// Collects the runs and prints the growth table once all are done.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            // "BM_Frame/pieces:2000/line:1"
            std::string name = r.benchmark_name();
            size_t p = name.find("/pieces:");
            size_t l = name.find("/line:");
            if (p == std::string::npos || l == std::string::npos) continue;
            std::string figure = name.substr(3, p - 3);
            int pieces = std::stoi(name.substr(p + 8, l - p - 8));
            std::string layout = name.substr(l + 6) == "1" ? "line" : "grid";
            double ms = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                        benchmark::GetTimeUnitMultiplier(r.time_unit);
            rows_[figure + " (" + layout + ")"][pieces] = ms;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s", "figure, ms (growth k)");
        std::vector<int> sizes{100, 500, 2000, 8000};
        for (int n : sizes) std::printf("%18d", n);
        std::printf("\n");
        for (auto& [figure, bySize] : rows_) {
            std::printf("%-28s", figure.c_str());
            double prev = 0;
            int prevN = 0;
            for (int n : sizes) {
                auto it = bySize.find(n);
                if (it == bySize.end()) {
                    std::printf("%18s", "-");
                    continue;
                }
                char cell[64];
                if (prevN > 0 && prev > 0)
                    std::snprintf(cell, sizeof cell, "%.3f (%.2f)", it->second,
                                  std::log(it->second / prev) / std::log(double(n) / prevN));
                else
                    std::snprintf(cell, sizeof cell, "%.3f", it->second);
                std::printf("%18s", cell);
                prev = it->second;
                prevN = n;
            }
            std::printf("\n");
        }
    }

private:
    std::map<std::string, std::map<int, double>> rows_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
