// The level scene: the session with its loader and level root, the fail plane, the main camera
// with every camera behaviour of a drive, the sun, and the HUD with the driving controls.

#include "camera/CameraAspectRatioAdapter.h"
#include "camera/CameraController.h"
#include "camera/FailCameraController.h"
#include "camera/SuccessCameraController.h"
#include "content/LevelHud.h"
#include "content/Palette.h"
#include "content/Primitives.h"
#include "content/Scenes.h"
#include "content/popups/PopupCanvas.h"
#include "core/GameController.h"
#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/ui/EventSystem.h"
#include "level/FailPlane.h"
#include "level/GhostRun.h"
#include "level/LevelController.h"
#include "level/LoadLevel.h"
#include "physics/Collider.h"
#include "vehicle/VehicleCamera.h"

using namespace engine;

namespace content {

namespace {

// The fail plane spans far beyond any track; the loader moves it under the lowest road.
constexpr float kFailPlaneSize = 6000.0f;

// A short burst in front of the camera (coin and nitro pick-ups, gusts of wind).
ParticleSystem& AddScreenBurst(GameObject& camera, const char* name, Color color, int count, Vector3 at) {
    GameObject& go = AddGroup(camera, name, at);
    auto* ps = go.AddComponent<ParticleSystem>();
    ps->main.duration = 0.5f;
    ps->main.loop = false;
    ps->main.playOnAwake = false;
    // A small sparkle low in the middle of the view, not a cloud over the road.
    ps->main.startLifetime = {0.25f, 0.5f};
    ps->main.startSpeed = {0.4f, 1.0f};
    ps->main.startSize = {0.03f, 0.07f};
    ps->main.startColor = color;
    ps->main.startColor2 = Color{1, 1, 1, 1};
    // Keeps sparkling while a popup has frozen the game.
    ps->main.useUnscaledTime = true;
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {{0.0f, count}};
    ps->shape.shape = ParticleShape::Sphere;
    ps->shape.radius = 0.15f;
    ps->renderer.blend = ParticleBlend::Additive;
    return *ps;
}

GameObject& BuildMainCamera() {
    GameObject* go = GameObject::Create("Main Camera");
    go->set_tag("MainCamera");
    go->transform().set_position({0, 6, -12});
    auto* camera = go->AddComponent<Camera>();
    camera->fieldOfView = 60.0f;
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 1500.0f;
    camera->backgroundColor = RenderSettings::skyHorizon;
    // The rig first: the controller takes it and installs the game's chase and orbit views.
    go->AddComponent<VehicleCamera>();
    auto* controller = go->AddComponent<CameraController>();
    go->AddComponent<FailCameraController>();
    // The finish line switches the close-up on.
    go->AddComponent<SuccessCameraController>()->set_enabled(false);
    go->AddComponent<CameraAspectRatioAdapter>()->minimumFov = 60.0f;

    controller->coinParticle = &AddScreenBurst(*go, "CoinParticle", palette::kCoin, 24, {0, -0.4f, 2.5f});
    controller->nosParticle = &AddScreenBurst(*go, "NosParticle", Color{0.3f, 0.7f, 1.0f}, 40, {0, -0.2f, 2.5f});
    controller->windParticle = &AddScreenBurst(*go, "WindParticle", Color{1, 1, 1, 0.5f}, 30, {0, 0, 3.0f});
    return *go;
}

FailPlane& BuildFailPlane() {
    GameObject* go = GameObject::Create("FailPlane");
    go->transform().set_position({0, -FailPlane::kDepthBelowRoad, 0});
    auto* box = go->AddComponent<BoxCollider>(Vector3(kFailPlaneSize, 2.0f, kFailPlaneSize));
    box->set_isTrigger(true);
    auto* plane = go->AddComponent<FailPlane>();

    GameObject& burstObject = AddGroup(*go, "FailBurst");
    auto* burst = burstObject.AddComponent<ParticleSystem>();
    burst->main.duration = 1.0f;
    burst->main.loop = false;
    burst->main.playOnAwake = false;
    burst->main.startLifetime = {0.8f, 1.6f};
    burst->main.startSpeed = {6.0f, 14.0f};
    burst->main.startSize = {0.5f, 1.4f};
    burst->main.startColor = palette::kSpark;
    burst->main.startColor2 = Color{0.9f, 0.2f, 0.05f};
    burst->main.gravityModifier = 0.4f;
    burst->main.simulationSpace = ParticleSimulationSpace::World;
    burst->emission.rateOverTime = 0.0f;
    burst->emission.bursts = {{0.0f, 90}};
    burst->shape.shape = ParticleShape::Hemisphere;
    burst->shape.radius = 1.0f;
    burst->renderer.blend = ParticleBlend::Additive;
    plane->failParticleSystem = burst;
    return *plane;
}

// The renderer grows the landscape around the level's track from the level's number and its
// catalog environment (hills, desert or city; levels without one take turns).
void SetLevelScenery() {
    int level = 1;
    std::string environment;
    if (auto gc = GameController::Instance; gc && gc->_player) {
        level = std::max(1, gc->_player->currentLevel);
        if (level <= static_cast<int>(gc->_player->levelData.size()))
            if (const auto& env = gc->_player->levelData[static_cast<size_t>(level - 1)].environment) environment = *env;
    }
    static const char* kTurns[] = {"hills", "desert", "city"};
    if (environment != "hills" && environment != "desert" && environment != "city")
        environment = kTurns[(level - 1) % 3];
    RenderSettings::scenery = true;
    RenderSettings::scenerySeed = static_cast<uint32_t>(level) * 7919u + 13u;
    RenderSettings::sceneryEnvironment = environment;
}

void BuildScenery() {
    // The ground is the renderer's landscape, grown around the track once it is loaded.
    GameObject* sun = GameObject::Create("Directional Light");
    sun->transform().set_rotation(Quaternion::Euler(50, -30, 0));
    sun->AddComponent<Light>()->intensity = 1.1f;
}

}  // namespace

void BuildMainScene(Scene&) {
    RenderSettings::ambientLight = Color{0.45f, 0.47f, 0.55f, 1.0f};
    RenderSettings::skyTop = Color{0.22f, 0.42f, 0.85f, 1.0f};
    RenderSettings::skyHorizon = Color{0.75f, 0.85f, 0.95f, 1.0f};
    RenderSettings::fog = true;
    RenderSettings::fogColor = RenderSettings::skyHorizon;
    RenderSettings::fogStart = 200.0f;
    RenderSettings::fogEnd = 900.0f;
    SetLevelScenery();

    // The event system before any UI, so the controls read this frame's pointers.
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject& camera = BuildMainCamera();
    BuildScenery();
    FailPlane& failPlane = BuildFailPlane();
    GameObject& hud = BuildLevelHud(camera.GetComponent<VehicleCamera>());
    popups::BuildPopupCanvas(&hud, nullptr);

    // The session and its loader share one object; the track is built under its level root,
    // so every piece finds the session among its parents.
    GameObject* controller = GameObject::Create("LevelController");
    GameObject* levelRoot = GameObject::Create("LevelRoot", &controller->transform());
    auto* loader = controller->AddComponent<LoadLevel>();
    loader->levelRoot = &levelRoot->transform();
    loader->failPlane = &failPlane;
    loader->mainCam = &camera;
    controller->AddComponent<LevelController>()->HUDCanvas = &hud;
    // The ghost of the best run drives beside the car.
    controller->AddComponent<GhostRun>();
}

}  // namespace content
