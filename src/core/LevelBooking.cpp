#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/GameController.h"
#include "core/LevelHelper.h"
#include "core/LocalConfig.h"
#include "core/Utility.h"

namespace {

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The run time in whole seconds, truncated toward zero. A time outside what the record can hold
// (a broken clock) is held at its limits instead of overflowing.
std::int64_t WholeSeconds(float seconds) {
    if (std::isnan(seconds)) return 0;
    constexpr float limit = 9.2e18f;  // below the largest 64-bit integer
    return static_cast<std::int64_t>(std::clamp(std::trunc(seconds), -limit, limit));
}

}  // namespace

int LevelHelper::CalculateStar(const LevelModel& levelModel, float timeLevel) {
    // In 32-bit floats, like the run times compared with them, so that a run exactly on a threshold
    // lands on the same side on every device.
    const float star3Time = levelModel.bestTime * (LocalConfig::Star3TimePercent / 100.0f + 1.0f);
    const float star2Time = levelModel.bestTime * (LocalConfig::Star2TimePercent / 100.0f + 1.0f);
    if (timeLevel > star2Time) return 1;
    if (timeLevel <= star3Time) return 3;
    if (timeLevel < star2Time) return 2;
    return 1;
}

int LevelHelper::collectGold(const LevelModel& levelModel, float timeLevel) {
    const std::int64_t base =
        LocalConfig::LevelBaseCoin +
        (static_cast<std::int64_t>(levelModel.levelId) - 1) * LocalConfig::CoinIncreaseByLevel;
    switch (CalculateStar(levelModel, timeLevel)) {
        case 3:
            return ClampToInt32(6 * base);
        case 2:
            return ClampToInt32(4 * base);
        default:
            return ClampToInt32(base);
    }
}

void LevelHelper::SetLevelData(LevelModel& levelModel, int currentLevel, float timeLevel) {
    GameController* controller = GameController::Instance.get();
    if (!controller || !controller->_player) return;
    PlayerModel& player = *controller->_player;

    // Gold first: it uses the run boosts and the best time as they were before this run.
    const std::int64_t coinMultiplier = levelModel.x2Coin ? 2 : 1;
    player.currentGold =
        ClampToInt32(static_cast<std::int64_t>(player.currentGold) + collectGold(levelModel, timeLevel) +
                     coinMultiplier * levelModel.collectedCoin * LocalConfig::CoinBonus);

    // In the game this is levelModel itself; looking it up also ends its run boosts.
    RecordRef<LevelModel> entry = player.GetLevel(currentLevel);
    entry->currentTime = WholeSeconds(timeLevel);
    entry->unlock = true;
    entry->currentStar = CalculateStar(levelModel, timeLevel);
    // The star reference only ever falls, to the best whole-second time.
    if (entry->bestTime > static_cast<float>(entry->currentTime))
        entry->bestTime = static_cast<float>(entry->currentTime);

    const std::int64_t levelCount = static_cast<std::int64_t>(player.levelData.size());
    const bool hasNextLevel = entry->levelId < levelCount;
    if (hasNextLevel) {
        RecordRef<LevelModel> next = player.GetLevel(entry->levelId + 1);
        if (player.unlockedLevel <= entry->levelId) player.unlockedLevel += 1;
        next->unlock = true;
        entry->current = false;
        if (next->levelId >= player.unlockedLevel) next->current = true;
        player.SetLevelData(entry->levelId + 1, *next);
    }
    if (entry->currentStar > levelModel.star) entry->star = levelModel.currentStar;
    player.SetLevelData(currentLevel, *entry);
    if (hasNextLevel) player.currentLevel = currentLevel + 1;

    Utility::SaveGameData(player);
}
