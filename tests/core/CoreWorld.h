#pragma once
// A headless world for the game core: a clean engine with an in-memory store, a frozen clock, a
// scripted device and the level catalog given as text.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "core/Application.h"
#include "core/BootObject.h"
#include "core/GameController.h"
#include "core/Utility.h"
#include "core/record/RecordCodec.h"
#include "core/RecordClock.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "platform/FakeDeviceInfo.h"
#include "support/TestWorld.h"

namespace core_test {

inline engine::Clock::TimePoint Utc(std::string_view iso) { return *engine::Clock::ParseIso8601(iso); }

inline DateTime UtcDate(std::string_view iso) { return DateTime::FromIso8601(iso); }

// A catalog of `count` levels numbered 1 to count, level n with goodTime 100 + n and bestTime 50 + n.
inline std::string CatalogXml(int count) {
    std::string xml = "<Levels><LevelInfoElements>";
    for (int n = 1; n <= count; ++n) {
        xml += "<LevelInfo><i>" + std::to_string(n) + "</i><gt>" + std::to_string(100 + n) + "</gt><bt>" +
               std::to_string(50 + n) + "</bt><unlock>" + (n == 1 ? "true" : "false") +
               "</unlock></LevelInfo>";
    }
    return xml + "</LevelInfoElements></Levels>";
}

inline void SetCatalog(int count) {
    engine::Resources::SetTextOverride("Level/LevelInfo", CatalogXml(count));
}

// The record the store holds now.
inline PlayerModel StoredRecord() {
    record::DecodedRecord decoded = record::DecodeRecord(engine::Prefs::GetString(Utility::RecordKey()));
    if (!decoded) throw std::runtime_error("the store holds no readable record: " + decoded.message);
    return std::move(*decoded.record);
}

inline void StoreRecord(const PlayerModel& player) {
    engine::Prefs::SetString(Utility::RecordKey(), record::EncodeRecord(player));
}

class CoreWorld {
public:
    CoreWorld() {
        // New records take their creation time from the frozen engine clock.
        UseEngineClockForRecords();
        engine::Clock::SetFixed(Utc("2027-03-10T12:00:00Z"));
        engine::Resources::ClearOverrides();
        engine::SceneManager::ClearRegistry();
        engine::SceneManager::Register("SplashScene", [](engine::Scene&) { BuildBootObject(); });
        engine::SceneManager::Register("GarageScene",
                                       [](engine::Scene&) { engine::GameObject::Create("Garage"); });
        platform::DeviceInfo::Install(device);
        engine::RenderSettings::qualityLevel = 2;
        engine::RenderSettings::resolutionScale = 1.0f;
        Application::targetFrameRate = -1;
        // Reading the store once drops any guard an earlier test left on the stored entry; the
        // record this creates is removed again so every test starts from an empty store.
        Utility::LoadGameData();
        engine::Prefs::DeleteAll();
        log.Clear();
    }
    ~CoreWorld() {
        engine::Engine::drawHook = nullptr;
        platform::DeviceInfo::Install(nullptr);
        engine::Resources::ClearOverrides();
        engine::SceneManager::ClearRegistry();
        engine::Clock::UseSystem();
        engine::RenderSettings::qualityLevel = 2;
        engine::RenderSettings::resolutionScale = 1.0f;
    }
    CoreWorld(const CoreWorld&) = delete;
    CoreWorld& operator=(const CoreWorld&) = delete;

    // Loads the first scene and runs its first frame: the record is loaded and the quality applied.
    GameController& Boot() {
        world.Load("SplashScene");
        world.Frame();
        return *GameController::Instance;
    }

    // A boot object with a record handed in, for rules that only need GameController::Instance.
    // Run no frame after it: its start sequence would load the stored record over this one.
    GameController& ControllerWith(PlayerModel player) {
        engine::GameObject* boot = engine::GameObject::Create("GameController");
        GameController* controller = boot->AddComponent<GameController>();
        controller->_player = std::make_unique<PlayerModel>(std::move(player));
        return *controller;
    }

    testing_support::TestWorld world;  // first: the engine and the store are clean before the rest
    std::shared_ptr<platform::FakeDeviceInfo> device = std::make_shared<platform::FakeDeviceInfo>();
    engine::LogCapture log;
};

}  // namespace core_test
