/*
 * Fixes the names and, through their positions, a numbering that both directions rely on. The
 * writer pairs each position with a type when it builds its class descriptions, and the reader
 * turns a stream's member names into positions and switches on them. Inserting or moving a name
 * therefore means changing the descriptions, the order in which values are written and the
 * reader's case numbers together.
 */
#pragma once

// Member names of the record classes in their stored order, shared by the record writer and reader.

#include <array>
#include <string_view>

namespace record::schema {

// Position 2, "volume", is described as a Single by the writer and read by case 2 in Player.
inline constexpr std::array<std::string_view, 33> kPlayerMembers{
    "sound",         "music",         "volume",       "shadow",        "quality",         "driveDirect",
    "driveType",     "currentCar",    "trialCar",     "trialCount",    "currentLevel",    "currentMode",
    "unlockedLevel", "firstStart",    "dayLogin",     "dailyReward",   "adsSpin",         "freeSpin",
    "currentGold",   "lastLogin",     "lastClaim",    "remoteConfig",  "showRate",        "showLevel",
    "completeLevel", "dailyRewardShow", "spinRewardShow", "completeCount", "failCount",   "magnet",
    "x2coin",        "levelData",     "listCar",
};

inline constexpr std::array<std::string_view, 12> kRemoteConfigMembers{
    "DurationBetweenAds", "BaseGold",       "CoinGold",   "InitGold",       "NumberRevive", "StartCar",
    "ReviveFree",         "ShowInterGarage", "ShowInterRoute", "DelayInter", "NumberComplete", "ShowInter",
};

inline constexpr std::array<std::string_view, 22> kLevelMembers{
    "levelId",     "levelName",   "goodTime",  "bestTime",      "environment", "collectibleCoinCount",
    "successCoinCount", "perfectCoinCount", "checkPointCount", "levelSource", "levelTime", "baseGold",
    "totalGold",   "collectedCoin", "currentTime", "star",      "currentStar", "firstTime",
    "unlock",      "current",     "x2Coin",    "magnet",
};

inline constexpr std::array<std::string_view, 14> kCarMembers{
    "carId", "price", "key",   "thumbnail", "carName", "carSource", "mass",
    "bonusPassLevel", "speed", "accel", "brake", "grid", "carThumb", "carDes",
};

// The writer emits list values in this order, while the reader finds them by name.
inline constexpr std::array<std::string_view, 3> kListMembers{"_items", "_size", "_version"};

inline constexpr std::string_view kEnumValueMember = "value__";

// Class names are compared in full, including case, when an object is read.
inline constexpr std::string_view kPlayerClass = "PlayerModel";
inline constexpr std::string_view kRemoteConfigClass = "RemoteConfig";
inline constexpr std::string_view kLevelClass = "LevelModel";
inline constexpr std::string_view kCarClass = "CarModel";
inline constexpr std::string_view kDriveDirectClass = "DriveDirect";
inline constexpr std::string_view kDriveTypeClass = "DriveType";

}  // namespace record::schema
