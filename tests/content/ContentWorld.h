#pragma once
// The game's real content in a headless world: every template and scene registered, a boot
// object with its record, the shipped maps from the data folder, and recorders standing in for
// the popup manager, the ads and the outside services.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/Autopilot.h"
#include "content/Content.h"
#include "core/GameController.h"
#include "core/Utility.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "level/LevelController.h"
#include "level/LevelLinks.h"
#include "level/LoadLevel.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsFake.h"
#include "platform/Attribution.h"
#include "platform/AttributionFake.h"
#include "platform/DeviceInfo.h"
#include "platform/FakeDeviceInfo.h"
#include "support/TestWorld.h"
#include "vehicle/VehicleController.h"

namespace content_test {

class ContentWorld {
public:
    ContentWorld() {
        engine::Clock::SetFixed(*engine::Clock::ParseIso8601("2027-05-04T10:00:00Z"));
        engine::Resources::ClearOverrides();
        engine::Random::InitState(5150);
        platform::Analytics::Use(analytics);
        platform::Attribution::Use(attribution);
        platform::DeviceInfo::Install(device);
        ClearLevelLinkStandIns();
        PopupLink::standIn = [this](popup kind) { popups.push_back(kind); };
        content::RegisterContent();
    }
    ~ContentWorld() {
        engine::Engine::inputHook = nullptr;
        engine::Engine::Reset();
        ClearLevelLinkStandIns();
        platform::DeviceInfo::Install(nullptr);
        platform::Analytics::UseDefault();
        platform::Attribution::UseDefault();
        engine::Clock::UseSystem();
    }
    ContentWorld(const ContentWorld&) = delete;
    ContentWorld& operator=(const ContentWorld&) = delete;

    // Starts the game in its first scene and lets the boot object load the record.
    PlayerModel& Boot() {
        world.Load(content::FirstSceneName());
        world.Frames(2);
        return *GameController::Instance->_player;
    }

    // Opens the level scene for a level and a car and runs its first frame.
    LevelController& Play(int level, int carId = 1) {
        PlayerModel& player = Boot();
        player.currentLevel = level;
        player.currentCar = carId;
        Utility::SaveGameData(player);
        world.Load("MainScene");
        world.Frame();
        return *LevelController::Instance;
    }

    // Lets the autopilot drive from the next frame on.
    void Autopilot() {
        pilot.Attach();
        engine::Engine::inputHook = [this] { pilot.WriteInput(engine::InputWriter::State()); };
    }

    bool StepUntil(const std::function<bool()>& done, float seconds) {
        const int frames = static_cast<int>(seconds / testing_support::TestWorld::kFrame) + 1;
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            world.Frame();
        }
        return done();
    }

    engine::VehicleController* Car() const {
        auto level = LevelController::Instance;
        return level && level->car ? level->car->GetComponent<engine::VehicleController>() : nullptr;
    }

    testing_support::TestWorld world;  // first: a clean engine and store before the rest
    std::shared_ptr<platform::FakeAnalytics> analytics = std::make_shared<platform::FakeAnalytics>();
    std::shared_ptr<platform::FakeAttribution> attribution = std::make_shared<platform::FakeAttribution>();
    std::shared_ptr<platform::FakeDeviceInfo> device = std::make_shared<platform::FakeDeviceInfo>();
    engine::LogCapture log;
    std::vector<popup> popups;
    content::Autopilot pilot;
};

}  // namespace content_test
