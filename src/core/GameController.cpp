#include "core/GameController.h"

#include <algorithm>
#include <string>

#include "core/Application.h"
#include "core/DailyLogin.h"
#include "core/GarageHelper.h"
#include "core/LevelHelper.h"
#include "core/Quality.h"
#include "core/RecordClock.h"
#include "core/Utility.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "platform/DeviceInfo.h"
#include "ui/SaveNotice.h"

void GameController::Awake() {
    Application::targetFrameRate = 60;
    UseEngineClockForRecords();
    if (!Instance) {
        Instance = this;
    } else if (Instance.get() != this) {
        // A scene with a boot object was loaded again; the first one stays in charge.
        engine::Destroy(&gameObject());
        return;
    }
    engine::DontDestroyOnLoad(&gameObject());
}

void GameController::Start() {
    // A copy that is about to go must not load and save the record behind the live one's back.
    if (Instance.get() != this) return;
    StartSequence(Boot());
}

engine::Sequence GameController::Boot() {
    try {
        _player = std::make_unique<PlayerModel>(Utility::LoadGameData());
    } catch (const std::exception& e) {
        // Only writes fail here (the new record, or the backup of an unreadable one): the store
        // refused them, and the game still runs, on a record kept in memory.
        ReportSaveFailure(e.what());
        _player = std::make_unique<PlayerModel>();
    }
    _player->showLevel = false;
    // Interstitials start on at every start; the remote configuration may switch them off again.
    _player->remoteConfig.ShowInter = true;
    MergeLevelCatalog();
    RepairChoices();
    checkDailyLogin();

    co_await engine::EndOfFrame();

    if (_player->quality == 0) {
        AutoCheckQuality();
        SaveRecord();
    }
    SetQuality(_player->quality);
}

void GameController::MergeLevelCatalog() {
    RecordList<LevelModel> catalog = LevelHelper::GetListLevel();
    RecordList<LevelModel>& stored = _player->levelData;
    if (stored.size() == catalog.size()) return;

    if (stored.size() > catalog.size()) {
        // The catalog only grows between versions; a shorter one (a broken or missing resource)
        // must not cost the player the levels beyond it.
        engine::Debug::LogWarning("The saved level list has " + std::to_string(stored.size()) +
                                  " levels but the level catalog " + std::to_string(catalog.size()) +
                                  "; keeping the saved levels");
    }
    // Saved entries keep everything they were saved with, catalog values included; the catalog
    // only adds the levels beyond them.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (i < catalog.size())
            catalog[i] = stored[i];
        else
            catalog.push_back(stored[i]);
    }
    // Replacing a slot counts as a change of the list in the stored form, as the list class that
    // wrote earlier records counts it.
    const std::size_t replaced = std::min(stored.size(), catalog.size());
    catalog.SetStoredShape(catalog.capacity(), catalog.version() + static_cast<std::int32_t>(replaced));
    if (!catalog.empty()) catalog[0].unlock = true;
    stored = std::move(catalog);
    SaveRecord();
}

void GameController::RepairChoices() {
    bool repaired = false;
    const RecordList<CarModel> cars = GarageHelper::GetListCar();
    const auto knownCar = [&](std::int32_t id) {
        return std::any_of(cars.begin(), cars.end(), [id](const CarModel& car) { return car.carId == id; });
    };
    if (!cars.empty() && !knownCar(_player->currentCar)) {
        // Without it no level could spawn a car.
        const CarModel& first = cars.front();
        engine::Debug::LogWarning("The saved current car " + std::to_string(_player->currentCar) +
                                  " is not in the car catalog; driving car " + std::to_string(first.carId) +
                                  " instead");
        _player->currentCar = first.carId;
        const bool owned = std::any_of(_player->listCar.begin(), _player->listCar.end(),
                                       [&](const CarModel& car) { return car.carId == first.carId; });
        // The first car is every player's from the start.
        if (!owned) _player->listCar.push_back(GarageHelper::GetListCarUnlocked().front());
        repaired = true;
    }
    const RecordList<LevelModel> levels = LevelHelper::GetListLevel();
    const std::int32_t level = _player->currentLevel;
    if (!levels.empty() && std::none_of(levels.begin(), levels.end(),
                                        [level](const LevelModel& entry) { return entry.levelId == level; })) {
        engine::Debug::LogWarning("The saved current level " + std::to_string(level) +
                                  " is not in the level catalog; playing level " +
                                  std::to_string(levels.front().levelId) + " instead");
        _player->currentLevel = levels.front().levelId;
        repaired = true;
    }
    if (repaired) SaveRecord();
}

void GameController::checkDailyLogin() {
    if (!_player) return;
    ApplyDailyLogin(*_player, DateTime::UtcNow());
    SaveRecord();
}

void GameController::AutoCheckQuality() {
    if (!_player) return;
    const auto device = platform::DeviceInfo::Current();
    _player->quality =
        QualityForDevice(device->platform(), device->systemMemorySize(), device->graphicsMemorySize());
}

void GameController::SetQuality(int quality) {
    engine::RenderSettings::qualityLevel = quality;
    if (const auto scale = ResolutionScaleForQuality(quality))
        engine::RenderSettings::resolutionScale = *scale;
}

bool GameController::SaveRecord() {
    if (!_player) return false;
    try {
        Utility::SaveGameData(*_player);
        return true;
    } catch (const std::exception& e) {
        ReportSaveFailure(e.what());
        return false;
    }
}

void GameController::ReportSaveFailure(std::string_view why) {
    engine::Debug::LogError("The player record could not be saved: " + std::string(why));
    if (auto notice = SaveNotice::Instance) notice->Show();
}
