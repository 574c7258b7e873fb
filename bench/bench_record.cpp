// Saving and loading the player record of a long-time player: 103 levels, all 12 cars. The game saves
// after every level result and purchase, on the main thread, so both directions must stay well
// inside a frame.

#include <benchmark/benchmark.h>

#include "core/GarageHelper.h"
#include "core/record/RecordCodec.h"
#include "core/record/RecordSerializer.h"

namespace {

// The fields vary with the level number, so the record is not one level repeated, yet the result
// is the same in every run.
PlayerModel LongTimePlayer() {
    PlayerModel p;
    for (int i = 1; i <= 103; ++i) {
        LevelModel l;
        l.levelId = i;
        l.levelName = "Level " + std::to_string(i);
        l.goodTime = 60.0f + static_cast<float>(i);
        l.bestTime = 45.5f + static_cast<float>(i);
        l.environment = i % 2 ? "City" : "Desert";
        // The source number runs two ahead of the level: level 1 names Level3, the map
        // bench_autopilot replaces to change level 1, and level 103 names Level105.
        l.levelSource = "Level" + std::to_string(i + 2);
        l.currentTime = 40 + i;
        l.star = i % 4;
        l.currentStar = i % 3;
        // Levels 1 to 79 are open, the last 24 still locked.
        l.unlock = i < 80;
        p.levelData.push_back(l);
    }
    p.listCar = GarageHelper::GetListCar();
    return p;
}

void BM_EncodeRecord(benchmark::State& state) {
    const PlayerModel p = LongTimePlayer();
    for (auto _ : state) {
        std::string text = record::EncodeRecord(p);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_EncodeRecord)->Unit(benchmark::kMicrosecond);

void BM_DecodeRecord(benchmark::State& state) {
    // Encoded once outside the loop, so only decoding is timed, along with freeing the decoded
    // record.
    const std::string text = record::EncodeRecord(LongTimePlayer());
    for (auto _ : state) {
        record::DecodedRecord decoded = record::DecodeRecord(text);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeRecord)->Unit(benchmark::kMicrosecond);

// Same record as BM_EncodeRecord, but stopping at the raw bytes; set side by side, the two show
// what producing the text costs against the binary form.
void BM_WriteBinaryOnly(benchmark::State& state) {
    const PlayerModel p = LongTimePlayer();
    for (auto _ : state) {
        auto bytes = record::WritePlayerRecord(p);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_WriteBinaryOnly)->Unit(benchmark::kMicrosecond);

void BM_ReadBinaryOnly(benchmark::State& state) {
    // ReadPlayerRecord takes the bytes of WritePlayerRecord, not the text of EncodeRecord, so the
    // input must come from its own counterpart.
    const auto bytes = record::WritePlayerRecord(LongTimePlayer());
    for (auto _ : state) {
        PlayerModel p = record::ReadPlayerRecord(bytes);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ReadBinaryOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
