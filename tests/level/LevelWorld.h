#pragma once
// A headless level scene for the level tests: simple track piece templates, a car built by the
// vehicle package, the level scene's controller object, main camera and fail plane, a boot
// object with its record, and recorders in place of the popups, ads, HUD and audio.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "camera/CameraController.h"
#include "camera/FailCameraController.h"
#include "camera/SuccessCameraController.h"
#include "core/BootObject.h"
#include "core/GameController.h"
#include "core/GarageHelper.h"
#include "core/Utility.h"
#include "core/record/RecordCodec.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "level/CheckPoint.h"
#include "level/Coin.h"
#include "level/FailPlane.h"
#include "level/FinishPoint.h"
#include "level/LevelController.h"
#include "level/LevelLinks.h"
#include "level/LoadLevel.h"
#include "level/Obstacle.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsFake.h"
#include "platform/Attribution.h"
#include "platform/AttributionFake.h"
#include "platform/DeviceInfo.h"
#include "platform/FakeDeviceInfo.h"
#include "support/TestWorld.h"
#include "vehicle/VehicleBuilder.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehicleController.h"

namespace level_test {

inline constexpr const char* kSceneName = "LevelScene";
// The first catalog car, the one a new player drives.
inline std::string CarSource() { return GarageHelper::GetCarInfo(1).carSource.value_or(""); }

inline std::string ReadFixture(const std::string& file) {
    std::ifstream in(testing_support::FixturesDir() / "level" / file, std::ios::binary);
    if (!in) throw std::runtime_error("missing test fixture level/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A catalog of `count` levels, level n with goodTime 100 + n and bestTime 50 + n.
inline std::string CatalogXml(int count) {
    std::string xml = "<Levels><LevelInfoElements>";
    for (int n = 1; n <= count; ++n) {
        xml += "<LevelInfo><i>" + std::to_string(n) + "</i><gt>" + std::to_string(100 + n) + "</gt><bt>" +
               std::to_string(50 + n) + "</bt><unlock>" + (n == 1 ? "true" : "false") + "</unlock></LevelInfo>";
    }
    return xml + "</LevelInfoElements></Levels>";
}

inline std::string StoredRecordText() { return engine::Prefs::GetString(Utility::RecordKey()); }

inline PlayerModel DecodeRecord(const std::string& text) {
    record::DecodedRecord decoded = record::DecodeRecord(text);
    if (!decoded) throw std::runtime_error("the store holds no readable record: " + decoded.message);
    return std::move(*decoded.record);
}

// A parameter of an analytics event as text, whatever kind it travelled as; "" when absent.
inline std::string ParamText(const platform::FakeAnalytics::Event& event, std::string_view name) {
    for (const auto& p : event.parameters) {
        if (p.name != name) continue;
        if (const auto* text = std::get_if<std::string>(&p.value)) return *text;
        if (const auto* number = std::get_if<std::int64_t>(&p.value)) return std::to_string(*number);
        return std::to_string(std::get<double>(p.value));
    }
    return "";
}

// What the level asked of the popup manager, the ads, the HUD and the audio.
struct Requests {
    std::vector<popup> popups;
    std::vector<std::string> inters;
    std::vector<std::string> sounds;
    int coinAnimations = 0;

    size_t Count(std::string_view sound) const {
        return static_cast<size_t>(std::count(sounds.begin(), sounds.end(), sound));
    }
};

// Track pieces: roads 10 wide and 20 long with their top face at the piece's origin.
inline void RegisterTrackTemplates() {
    using namespace engine;
    auto road = [](GameObject& root) {
        root.AddComponent<BoxCollider>(Vector3(10, 1, 20), Vector3(0, -0.5f, 0));
        root.AddComponent<MeshRenderer>(Mesh::Box(Vector3(10, 1, 20)), Material{});
    };
    Templates::Register("GameItem/Road", road);
    Templates::Register("GameItem/StartLine", [road](GameObject& root) {
        root.set_tag("StartLine");
        road(root);
        GameObject* point = GameObject::Create("StartPoint", &root.transform());
        point->set_tag("StartPoint");
        // A decoy before the real start point: only children tagged "StartPoint" count.
        GameObject::Create("Banner", &root.transform())->transform().SetSiblingIndex(0);
    });
    Templates::Register("GameItem/BareStartLine", [road](GameObject& root) {
        root.set_tag("StartLine");
        road(root);
        GameObject::Create("Banner", &root.transform());
    });
    Templates::Register("GameItem/CheckPoint", [](GameObject& root) {
        auto* gate = root.AddComponent<BoxCollider>(Vector3(10, 4, 1), Vector3(0, 2, 0));
        gate->set_isTrigger(true);
        auto* checkpoint = root.AddComponent<CheckPoint>();
        GameObject* marker = GameObject::Create("CheckpointCoin", &root.transform());
        marker->transform().set_localPosition(Vector3(0, 5, 0));
        checkpoint->CheckpointCoin = &marker->transform();
    });
    Templates::Register("GameItem/Coin", [](GameObject& root) {
        root.set_tag("Coin");
        GameObject* body = GameObject::Create("CoinBody", &root.transform());
        body->transform().set_localPosition(Vector3(0, 1, 0));
        body->AddComponent<BoxCollider>(Vector3(1.5f, 1.5f, 1.5f))->set_isTrigger(true);
        auto* look = body->AddComponent<MeshRenderer>(Mesh::Box(Vector3(1, 1, 0.2f)), Material{});
        body->AddComponent<Coin>()->coinRenderer = look;
    });
    Templates::Register("GameItem/Finish", [](GameObject& root) {
        auto* line = root.AddComponent<BoxCollider>(Vector3(10, 4, 1), Vector3(0, 2, 0));
        line->set_isTrigger(true);
        auto* finish = root.AddComponent<FinishPoint>();
        finish->FinishLineBorderVfx = GameObject::Create("FinishLineBorderVfx", &root.transform());
    });
    Templates::Register("Effect/Crash", [](GameObject& root) {
        auto* burst = root.AddComponent<ParticleSystem>();
        burst->main.playOnAwake = false;
        burst->main.loop = false;
    });
    Templates::Register("GameItem/Obstacle", [](GameObject& root) {
        root.AddComponent<BoxCollider>(Vector3(10, 2, 1), Vector3(0, 1, 0));
        root.AddComponent<Obstacle>()->crashCar = Templates::Load("Effect/Crash");
    });
    Templates::Register("Car/" + CarSource(), [](GameObject& root) { BuildVehicle(root); });
}

// The level scene as the game lays it out, in miniature.
struct LevelScene {
    engine::GameObject* controller = nullptr;
    LevelController* level = nullptr;
    LoadLevel* loader = nullptr;
    engine::GameObject* hud = nullptr;
    engine::GameObject* camera = nullptr;
    FailPlane* failPlane = nullptr;
};

inline LevelScene BuildLevelScene() {
    using namespace engine;
    LevelScene s;
    s.controller = GameObject::Create("LevelController");
    s.loader = s.controller->AddComponent<LoadLevel>();
    s.level = s.controller->AddComponent<LevelController>();
    GameObject* root = GameObject::Create("LevelRoot", &s.controller->transform());
    s.loader->levelRoot = &root->transform();

    s.hud = GameObject::Create("HUDCanvas");
    s.hud->SetActive(false);
    s.level->HUDCanvas = s.hud;

    s.camera = GameObject::Create("Main Camera");
    s.camera->set_tag("MainCamera");
    s.camera->AddComponent<Camera>();
    s.camera->AddComponent<VehicleCamera>();
    s.camera->AddComponent<CameraController>();
    s.camera->AddComponent<FailCameraController>();
    s.camera->AddComponent<SuccessCameraController>()->set_enabled(false);
    s.loader->mainCam = s.camera;

    GameObject* plane = GameObject::Create("FailPlane");
    plane->AddComponent<BoxCollider>(Vector3(4000, 4, 4000))->set_isTrigger(true);
    s.failPlane = plane->AddComponent<FailPlane>();
    GameObject* burst = GameObject::Create("FailBurst", &plane->transform());
    auto* particles = burst->AddComponent<ParticleSystem>();
    particles->main.playOnAwake = false;
    particles->main.loop = false;
    s.failPlane->failParticleSystem = particles;
    s.loader->failPlane = s.failPlane;
    return s;
}

class LevelWorld {
public:
    LevelWorld() : previousDataDir(engine::Paths::DataDir()) {
        // Only the maps a test gives exist: none of the game's own can leak in.
        engine::Paths::SetDataDir(dataDir.path());
        engine::Clock::SetFixed(*engine::Clock::ParseIso8601("2027-03-10T12:00:00Z"));
        engine::Resources::ClearOverrides();
        engine::Templates::Clear();
        engine::SceneManager::ClearRegistry();
        engine::Random::InitState(20270310);
        platform::Analytics::Use(analytics);
        platform::Attribution::Use(attribution);
        platform::DeviceInfo::Install(device);
        ClearLevelLinkStandIns();
        PopupLink::standIn = [this](popup kind) { requests.popups.push_back(kind); };
        AdsLink::standIn = [this](std::string_view place) { requests.inters.emplace_back(place); };
        AudioLink::standIn = [this](std::string_view sound) { requests.sounds.emplace_back(sound); };
        HudLink::standIn = [this] { requests.coinAnimations += 1; };
        engine::Resources::SetTextOverride("Level/LevelInfo", CatalogXml(6));
        RegisterTrackTemplates();
        engine::SceneManager::Register("SplashScene", [](engine::Scene&) { BuildBootObject(); });
        engine::SceneManager::Register(kSceneName, [this](engine::Scene&) { scene = BuildLevelScene(); });
    }
    ~LevelWorld() {
        engine::Engine::Reset();
        ClearLevelLinkStandIns();
        platform::DeviceInfo::Install(nullptr);
        platform::Analytics::UseDefault();
        platform::Attribution::UseDefault();
        engine::Resources::ClearOverrides();
        engine::Templates::Clear();
        engine::SceneManager::ClearRegistry();
        engine::Clock::UseSystem();
        engine::Paths::SetDataDir(previousDataDir);
    }
    LevelWorld(const LevelWorld&) = delete;
    LevelWorld& operator=(const LevelWorld&) = delete;

    // The map of level `level` is read from a fixture.
    void UseMap(int level, const std::string& fixture) {
        engine::Resources::SetTextOverride("Level/Level" + std::to_string(level + 2), ReadFixture(fixture));
    }

    // Boots the game (the record is loaded and the start rules applied), then changes the record
    // as the test needs and stores it.
    PlayerModel& Boot(const std::function<void(PlayerModel&)>& setUp = {}) {
        world.Load("SplashScene");
        world.Frames(2);
        PlayerModel& player = *GameController::Instance->_player;
        if (setUp) setUp(player);
        Utility::SaveGameData(player);
        return player;
    }

    // Opens the level scene and runs its first frame: the session starts and the track is built.
    LevelController& Play() {
        world.Load(kSceneName);
        world.Frame();
        return *scene.level;
    }

    // Runs frames until the condition holds; false when it did not within `seconds`.
    bool StepUntil(const std::function<bool()>& done, float seconds) {
        const int frames = static_cast<int>(seconds / testing_support::TestWorld::kFrame) + 1;
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            world.Frame();
        }
        return done();
    }

    engine::VehicleController* Vehicle() const {
        return scene.level && scene.level->car ? scene.level->car->GetComponent<engine::VehicleController>() : nullptr;
    }

    testing_support::TempDir dataDir;
    std::filesystem::path previousDataDir;
    testing_support::TestWorld world;  // before the rest: the engine and the store are clean first
    std::shared_ptr<platform::FakeAnalytics> analytics = std::make_shared<platform::FakeAnalytics>();
    std::shared_ptr<platform::FakeAttribution> attribution = std::make_shared<platform::FakeAttribution>();
    std::shared_ptr<platform::FakeDeviceInfo> device = std::make_shared<platform::FakeDeviceInfo>();
    engine::LogCapture log;
    Requests requests;
    LevelScene scene;
};

}  // namespace level_test
