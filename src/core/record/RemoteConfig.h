#pragma once

#include <cstdint>

// The remotely tunable values, kept inside the player record so that the last fetched values apply at
// the next start before the remote configuration answers.
struct RemoteConfig {
    float DurationBetweenAds = 0.0f;
    std::int32_t BaseGold = 200;
    std::int32_t CoinGold = 10;
    std::int32_t InitGold = 0;
    std::int32_t NumberRevive = 10;
    std::int32_t StartCar = 1;
    std::int32_t ReviveFree = 0;
    std::int32_t ShowInterGarage = 0;
    std::int32_t ShowInterRoute = 1;
    std::int32_t DelayInter = 0;
    std::int32_t NumberComplete = 5;
    bool ShowInter = true;

    bool operator==(const RemoteConfig&) const = default;
};
