/*
 * A plain value holding a level's catalog data beside the player's progress on it, with defaults
 * that describe a level not yet played.
 */
#pragma once

#include <cstdint>

#include "core/record/NullableString.h"

// One level: an entry of the level catalog and the player's saved progress on it.
struct LevelModel {
    std::int32_t levelId = 1;
    NullableString levelName = std::string();
    float goodTime = 0.0f;
    float bestTime = 0.0f;
    NullableString environment = std::string();
    std::int32_t collectibleCoinCount = 0;
    std::int32_t successCoinCount = 0;
    std::int32_t perfectCoinCount = 0;
    std::int32_t checkPointCount = 0;
    NullableString levelSource = std::string();
    float levelTime = 0.0f;
    std::int32_t baseGold = 0;
    std::int32_t totalGold = 0;
    std::int32_t collectedCoin = 0;
    std::int64_t currentTime = 0;
    std::int32_t star = 0;
    std::int32_t currentStar = 0;
    // A default level is locked even though its levelId is 1; whoever creates an open level must
    // set unlock.
    bool firstTime = true;
    bool unlock = false;
    bool current = false;
    bool x2Coin = false;
    bool magnet = false;

    // Compares every field exactly, float times included.
    bool operator==(const LevelModel&) const = default;
};
