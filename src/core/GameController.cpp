#include "core/GameController.h"

#include <algorithm>
#include <string>

#include "core/Application.h"
#include "core/DailyLogin.h"
#include "core/LevelHelper.h"
#include "core/Quality.h"
#include "core/RecordClock.h"
#include "core/Utility.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "platform/DeviceInfo.h"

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
        // The store refused the new record; the game still runs, on a record kept in memory.
        engine::Debug::LogError(std::string("The player record could not be loaded: ") + e.what());
        _player = std::make_unique<PlayerModel>();
    }
    _player->showLevel = false;
    // Interstitials start on at every start; the remote configuration may switch them off again.
    _player->remoteConfig.ShowInter = true;
    MergeLevelCatalog();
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

void GameController::SaveRecord() {
    try {
        Utility::SaveGameData(*_player);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("The player record could not be saved: ") + e.what());
    }
}
