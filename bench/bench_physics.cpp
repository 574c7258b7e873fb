// One car driving on a static track of 500 boxes: the cost of one fixed physics step (with the
// car's own per-step work) and of one simulated game second.
//
// Instructions per simulated game second, counted by callgrind on the release build:
//   cmake --preset release && cmake --build --preset release --target bench_physics
//   valgrind --tool=callgrind --toggle-collect='*RunGameSecond*' --callgrind-out-file=/tmp/cg.out
//       build/release/bin/bench_physics --benchmark_filter=GameSecond --benchmark_min_time=0.05
//   (one command line)
//   callgrind_annotate /tmp/cg.out | head     (total Ir / calls of RunGameSecond)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "vehicle/VehicleBuilder.h"
#include "vehicle/VehicleController.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr int kRoadTiles = 250;
constexpr float kTileLength = 10.0f;

// 250 road tiles in a straight line with a barrier box beside each: 500 static boxes.
void BuildTrack() {
    auto* root = GameObject::Create("Track");
    for (int i = 0; i < kRoadTiles; ++i) {
        auto* tile = GameObject::Create("Road", &root->transform());
        tile->transform().set_localPosition({0, -0.5f, i * kTileLength});
        tile->AddComponent<BoxCollider>(Vector3{14, 1, kTileLength});
        auto* barrier = GameObject::Create("Barrier", &root->transform());
        barrier->transform().set_localPosition({(i % 2 ? 8.0f : -8.0f), 0.5f, i * kTileLength});
        barrier->AddComponent<BoxCollider>(Vector3{1, 1, kTileLength * 0.8f});
    }
}

struct Drive {
    VehicleController* car = nullptr;
    int step = 0;
    int laps = 0;
    int crashes = 0;

    Drive() {
        Engine::Reset();
        BuildTrack();
        auto* root = GameObject::Create("Car");
        root->transform().set_position({0, 0.2f, 5});
        car = &BuildVehicle(*root);
        for (int i = 0; i < 50; ++i) Engine::Tick(kStep);
    }
    ~Drive() { Engine::Reset(); }

    void Tick() {
        ++step;
        Transform& t = car->transform();
        car->throttleInput = 1.0f;
        // Weave gently while keeping to the middle of the road.
        float keep = -0.04f * t.position().x - 1.5f * t.forward().x;
        car->steerInput = std::clamp(keep + 0.1f * std::sin(step * 0.05f), -0.4f, 0.4f);
        // Back to the start before the road runs out (or if it ever left the road).
        bool finished = t.position().z > (kRoadTiles - 5) * kTileLength;
        bool fell = t.position().y < -3.0f;
        if (finished || fell) {
            laps += finished;
            crashes += fell;
            car->ResetVehicle({0, 0.2f, 5}, {});
        }
        Engine::Tick(kStep);
    }
};

[[gnu::noinline]] void RunGameSecond(Drive& d) {
    for (int i = 0; i < 50; ++i) d.Tick();
}

void BM_CarOnTrack_FixedStep(benchmark::State& state) {
    Drive d;
    float fastest = 0.0f;
    for (auto _ : state) {
        d.Tick();
        fastest = std::max(fastest, d.car->speed());
    }
    state.counters["top_speed_m_s"] = fastest;
    state.counters["laps"] = d.laps;
    state.counters["fell_off"] = d.crashes;
}
BENCHMARK(BM_CarOnTrack_FixedStep)->Unit(benchmark::kMicrosecond);

void BM_CarOnTrack_GameSecond(benchmark::State& state) {
    Drive d;
    for (auto _ : state) RunGameSecond(d);
}
BENCHMARK(BM_CarOnTrack_GameSecond)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
