// The level catalog reader: any text gives a list of levels (empty for a document that is not a
// catalog) and never crashes or throws; the problems are the log's.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "core/LevelHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const LevelInfoData catalog =
        LevelHelper::ParseLevelInfo(std::string_view(reinterpret_cast<const char*>(data), size));
    // Each entry is a whole level model the rest of the game can use as it is.
    for (const LevelModel& level : catalog.LevelInfoElements) {
        (void)LevelHelper::CalculateStar(level, level.bestTime);
        (void)LevelHelper::collectGold(level, level.goodTime);
    }
    return 0;
}
