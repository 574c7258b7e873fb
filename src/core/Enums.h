#pragma once

#include <cstdint>

// What a rewarded advertisement pays for. The caller stores it in GameController::adType before it
// asks for the ad, and each listener pays only when the stored purpose is still its own.
enum class ADTYPE : std::int32_t {
    NONE = 0,
    DAILY = 1,
    FREE_SPIN = 2,
    AD_SPIN = 3,
    MAGNET_ROUTE = 4,
    X2_ROUTE = 5,
    MAGNET_INGAME = 6,
    X2_INGAME = 7,
    BONUS_FAIL = 8,
    CLAIM_X3 = 9,
    BONUS_COMPLETE = 10,
    REVIVE = 11,
    SPIN_START_GAME = 12,
    SPIN_END_LEVEL = 13,
};

// The kinds of popup the popup manager opens. None, Revive, TimeUp and Shop have no template of
// their own; the popup table answers them with the reward wheel.
enum class popup : std::int32_t {
    None = 0,
    Completed = 1,
    Revive = 2,
    ReviveAds = 3,
    Failed = 4,
    Loading = 5,
    TimeUp = 6,
    Pause = 7,
    Rate = 8,
    SelectLevel = 9,
    Setting = 10,
    Shop = 11,
    DailyReward = 12,
    Claim = 13,
    SelectControl = 14,
    SpinReward = 15,
};

// The kinds of reward the claim popup confirms. 2 is not a reward of these popups.
enum class RewardType : std::int32_t {
    CAR = 0,
    GOLD = 1,
    MAGNET = 3,
    DOUBLE = 4,
};
