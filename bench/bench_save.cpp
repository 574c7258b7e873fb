// Saving the whole player record, as the game does after every result, purchase and setting: encode
// the record and commit it to the preferences store on disk (WAL, synchronous=FULL), so the figure
// includes the fsync of a real file in a temporary folder.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/GarageHelper.h"
#include "core/Utility.h"
#include "core/record/PlayerModel.h"
#include "core/record/RecordCodec.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

// A player well into the game: every catalog level played, every car owned.
PlayerModel SeasonedPlayer() {
    PlayerModel player;
    for (int id = 1; id <= 103; ++id) {
        LevelModel level;
        level.levelId = id;
        level.levelName = "Level " + std::to_string(id);
        level.goodTime = 60.0f + static_cast<float>(id / 10) * 10.0f;
        level.bestTime = 35.0f + static_cast<float>(id / 10) * 5.0f;
        level.levelSource = "Level" + std::to_string(id + 2);
        level.baseGold = 100 + 15 * (id - 1);
        level.currentTime = 40 + id % 17;
        level.star = 1 + id % 3;
        level.currentStar = level.star;
        level.unlock = true;
        player.levelData.push_back(level);
    }
    player.listCar = GarageHelper::GetListCar();
    player.unlockedLevel = 103;
    player.currentLevel = 103;
    player.currentGold = 250000;
    return player;
}

class SaveFolder {
public:
    SaveFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
        path_ = pattern;
    }
    ~SaveFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void BM_SaveGameData(benchmark::State& state) {
    engine::Debug::SetEcho(false);
    SaveFolder folder;
    engine::Prefs::Open(folder.path());
    PlayerModel player = SeasonedPlayer();
    for (auto _ : state) {
        ++player.currentGold;  // a real change each time, as after a booked result
        Utility::SaveGameData(player);
    }
    state.counters["record_bytes"] =
        static_cast<double>(engine::Prefs::GetString(Utility::RecordKey()).size());
    engine::Prefs::Close();
}
BENCHMARK(BM_SaveGameData)->Unit(benchmark::kMicrosecond);

// The encoding alone, to tell the cost of the record from the cost of the commit.
void BM_EncodeRecord(benchmark::State& state) {
    PlayerModel player = SeasonedPlayer();
    for (auto _ : state) {
        ++player.currentGold;
        benchmark::DoNotOptimize(record::EncodeRecord(player));
    }
}
BENCHMARK(BM_EncodeRecord)->Unit(benchmark::kMicrosecond);

void BM_LoadGameData(benchmark::State& state) {
    engine::Debug::SetEcho(false);
    SaveFolder folder;
    engine::Prefs::Open(folder.path());
    Utility::SaveGameData(SeasonedPlayer());
    for (auto _ : state) benchmark::DoNotOptimize(Utility::LoadGameData());
    engine::Prefs::Close();
}
BENCHMARK(BM_LoadGameData)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
