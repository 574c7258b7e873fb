// Frame loop costs: one frame over many objects, and the life of many timed sequences.

#include <benchmark/benchmark.h>

#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Sequence.h"
#include "engine/Time.h"

using namespace engine;

namespace {

struct Spinner : Component {
    float angle = 0;
    // One multiply and one add: the work per object is kept tiny so that the time is mostly the
    // loop's own cost of reaching it.
    void Update() override { angle += Time::deltaTime * 90.0f; }
};

struct Host : Component {};

Sequence Short() {
    // Shorter than the 1/60 s tick (about 0.0167 s), so the wait runs out within a frame.
    co_await Wait(0.01f);
}

void BM_FrameTickPerObject(benchmark::State& state) {
    Engine::Reset();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) GameObject::Create("Spinner")->AddComponent<Spinner>();
    Engine::Tick(1.0f / 60.0f);  // runs Start
    for (auto _ : state) Engine::Tick(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
    // kIsRate divides by the elapsed time and kInvert flips the result into seconds per object:
    // 2,000,000 updates in 0.1 s give 5e-8, which prints as 50n.
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations() * count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Engine::Reset();
}
BENCHMARK(BM_FrameTickPerObject)->Arg(2000);

void BM_StartAndFinishSequences(benchmark::State& state) {
    Engine::Reset();
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) host->StartSequence(Short());
        Engine::Tick(1.0f / 60.0f);
        // Two ticks cover 1/30 s, over three times the wait. The batch must be gone by now, or the
        // next one would pile on top and later iterations would measure more than `count`
        // sequences.
        Engine::Tick(1.0f / 60.0f);
        if (Engine::RunningSequenceCount() != 0) state.SkipWithError("sequences did not finish");
    }
    state.SetItemsProcessed(state.iterations() * count);
    Engine::Reset();
}
BENCHMARK(BM_StartAndFinishSequences)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// The clip animations' frame step over many animation components of which only some play: its
// cost follows the playing ones, the idle ones are never visited.
void BM_AnimationsStep(benchmark::State& state) {
    Engine::Reset();
    const int idle = static_cast<int>(state.range(0));
    const int playing = static_cast<int>(state.range(1));
    AnimationClip clip("Swing", 1.0f, WrapMode::PingPong);
    clip.AddPosition("", {{0.0f, Vector3{0, 0, 0}}, {1.0f, Vector3{0, 3, 0}}}, Ease::InOutSine)
        .AddRotation("", {{0.0f, Vector3{0, 0, 0}}, {1.0f, Vector3{0, 90, 0}}});
    auto shared = std::make_shared<const AnimationClip>(std::move(clip));
    for (int i = 0; i < idle + playing; ++i) {
        auto* a = GameObject::Create("Gate")->AddComponent<Animation>();
        a->AddClip(shared);
        // The first `playing` components play and the rest stay idle: {10000, 100} makes 10,100
        // and plays 100.
        if (i < playing) a->Play("Swing");
    }
    // Called directly instead of through Engine::Tick, which keeps the rest of the frame out of
    // the time. PingPong keeps the clips going however many iterations run; a clip played once
    // would end after 60 steps.
    for (auto _ : state) Animations::Update(1.0f / 60.0f, 1.0f / 60.0f);
    state.counters["playing"] = static_cast<double>(Animations::PlayingCount());
    Engine::Reset();
}
BENCHMARK(BM_AnimationsStep)->Args({10000, 0})->Args({10000, 100})->Args({0, 100});

BENCHMARK_MAIN();
