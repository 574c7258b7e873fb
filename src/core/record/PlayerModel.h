#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/record/CarModel.h"
#include "core/record/DateTime.h"
#include "core/record/DriveChoice.h"
#include "core/record/LevelModel.h"
#include "core/record/RecordList.h"
#include "core/record/RecordRef.h"
#include "core/record/RemoteConfig.h"

// Everything that outlives a run of the game. The members are stored in this order, all of them,
// also the ones nothing reads any more, so that every stored record stays readable.
struct PlayerModel {
    bool sound;
    bool music;
    float volume;
    bool shadow;
    std::int32_t quality;
    DriveDirect driveDirect;
    DriveType driveType;
    std::int32_t currentCar;
    std::int32_t trialCar;
    std::int32_t trialCount;
    std::int32_t currentLevel;
    std::int32_t currentMode;
    std::int32_t unlockedLevel;
    bool firstStart;
    std::int32_t dayLogin;
    bool dailyReward;
    std::int32_t adsSpin;
    std::int32_t freeSpin;
    std::int32_t currentGold;
    DateTime lastLogin;
    DateTime lastClaim;
    RemoteConfig remoteConfig;
    bool showRate;
    bool showLevel;
    bool completeLevel;
    bool dailyRewardShow;
    bool spinRewardShow;
    std::int32_t completeCount;
    std::int32_t failCount;
    std::int32_t magnet;
    std::int32_t x2coin;
    RecordList<LevelModel> levelData;
    RecordList<CarModel> listCar;

    PlayerModel();

    // Puts every member back to the values of a new player; lastLogin becomes the current UTC time.
    void ResetData();

    // The first level entry with that id, with its run boosts cleared: the element of levelData
    // itself. When no entry has the id, a detached default entry.
    RecordRef<LevelModel> GetLevel(std::int32_t _levelId);

    // Replaces the first level entry with that id. Returns false, changing nothing, when no entry has
    // the id.
    bool SetLevelData(std::int32_t _levelId, LevelModel _levelData);

    // The first owned car with that id, the element of listCar itself; when the player does not own
    // it, a detached CarModel(1).
    RecordRef<CarModel> GetCar(std::int32_t carId);

    bool operator==(const PlayerModel&) const = default;
};

// The record as the JSON of the record tool, so that test failures and logs show members, not bytes.
std::ostream& operator<<(std::ostream& out, const PlayerModel& player);
std::ostream& operator<<(std::ostream& out, const LevelModel& level);
std::ostream& operator<<(std::ostream& out, const CarModel& car);
std::ostream& operator<<(std::ostream& out, const DateTime& when);
