/*
 * Sets a player to its starting values and finds or replaces level and car entries by id. The
 * constructor runs the same reset that later calls use, because the plain members have no
 * initialisers of their own. The searches go from the front of the list and stop at the first
 * match, so a later entry with the same id is not reached.
 */
#include "core/record/PlayerModel.h"

#include <utility>

#include "core/GarageHelper.h"

PlayerModel::PlayerModel() { ResetData(); }

void PlayerModel::ResetData() {
    sound = true;
    music = true;
    volume = 1.0f;
    shadow = false;
    quality = 0;
    driveDirect = DriveDirect::Left;
    driveType = DriveType::Button;
    currentCar = 1;
    trialCar = 0;
    trialCount = 0;
    currentLevel = 1;
    currentMode = 1;
    unlockedLevel = 1;
    firstStart = true;
    dayLogin = 1;
    dailyReward = false;
    adsSpin = 0;
    freeSpin = 0;
    // Must come before currentGold, which reads InitGold from it; the other way round, a reset
    // would hand out the gold of the previous configuration.
    remoteConfig = RemoteConfig();
    currentGold = remoteConfig.InitGold;
    lastLogin = DateTime::UtcNow();
    lastClaim = DateTime::MinValue();
    showRate = false;
    showLevel = false;
    completeLevel = false;
    dailyRewardShow = false;
    spinRewardShow = false;
    completeCount = 0;
    failCount = 0;
    magnet = 0;
    x2coin = 0;
    levelData = RecordList<LevelModel>();
    listCar = GarageHelper::GetListCarUnlocked();
}

RecordRef<LevelModel> PlayerModel::GetLevel(std::int32_t _levelId) {
    for (LevelModel& level : levelData) {
        if (level.levelId == _levelId) {
            // The boosts belong to one run; whoever asks for the level starts from none.
            level.x2Coin = false;
            level.magnet = false;
            return RecordRef<LevelModel>::InRecord(level);
        }
    }
    return RecordRef<LevelModel>::Detached(LevelModel());
}

bool PlayerModel::SetLevelData(std::int32_t _levelId, LevelModel _levelData) {
    for (LevelModel& level : levelData) {
        if (level.levelId == _levelId) {
            // Replaces the whole entry, levelId included, and does not check that the new id
            // equals _levelId.
            level = std::move(_levelData);
            return true;
        }
    }
    return false;
}

RecordRef<CarModel> PlayerModel::GetCar(std::int32_t carId) {
    for (CarModel& car : listCar) {
        if (car.carId == carId) return RecordRef<CarModel>::InRecord(car);
    }
    return RecordRef<CarModel>::Detached(CarModel(1));
}
