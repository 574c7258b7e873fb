// The garage: a showroom with the car turntable under the orbiting camera, and the menu
// canvas over it: gold and the car's name at the top, the browsing arrows at the sides, the
// price and buy button of a car not owned, the play button of an owned one, and the entries
// to the settings, the daily reward and the free-gold video.

#include <string>

#include "camera/CameraAspectRatioAdapter.h"
#include "content/MenuUi.h"
#include "content/Palette.h"
#include "content/Primitives.h"
#include "content/Scenes.h"
#include "content/popups/PopupCanvas.h"
#include "core/BootObject.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "garage/GarageCameraController.h"
#include "garage/GarageCarController.h"
#include "garage/GarageController.h"

using namespace engine;

namespace content {

namespace {

constexpr Color kShowroomFloor{0.5f, 0.52f, 0.56f};
constexpr Color kPlatform{0.32f, 0.34f, 0.4f};
constexpr Color kPlatformRing{1.0f, 0.55f, 0.1f};
constexpr Color kWall{0.3f, 0.33f, 0.4f};

// The room around the turntable: a tiled floor, a lit platform with an orange rim, and walls
// far enough back that the orbit never meets them.
Transform& BuildShowroom() {
    GameObject* room = GameObject::Create("Showroom");
    // The room never moves: the renderer keeps it with the track's static pieces, and while the
    // camera rests it is drawn once and copied back under the turning car.
    room->isStatic = true;
    Material floor = Paint(kShowroomFloor);
    floor.surface = Surface::Concrete;  // its seams lay the floor in tiles
    floor.specular = 0.35f;
    AddMesh(*room, "Floor", Mesh::Plane(80, 80), floor);
    for (int i = 0; i < 4; ++i) {
        const float angle = 90.0f * static_cast<float>(i);
        GameObject& wall = AddGroup(*room, "Wall", {}, Quaternion::Euler(0, angle, 0));
        AddBlock(wall, "Panel", {80, 14, 0.5f}, {0, 7, 38}, Paint(kWall));
        // A strip of light along each wall.
        AddBlock(wall, "LightStrip", {60, 0.3f, 0.2f}, {0, 6, 37.6f}, Glow(Color{0.6f, 0.75f, 1.0f}, 1.2f));
    }

    GameObject* turntable = GameObject::Create("Turntable");
    AddMesh(*turntable, "Platform", Mesh::Cylinder(3.6f, 0.24f, 48), Paint(kPlatform), {0, 0.12f, 0});
    AddMesh(*turntable, "Rim", Mesh::Torus(3.6f, 0.07f, 48, 8), Glow(kPlatformRing, 1.2f), {0, 0.2f, 0});
    // Stripes on the platform show it turning.
    for (int i = 0; i < 3; ++i)
        AddBlock(*turntable, "Stripe", {0.12f, 0.02f, 7.0f}, {0, 0.25f, 0}, Paint(palette::kLaneMark))
            .transform()
            .set_localRotation(Quaternion::Euler(0, 60.0f * static_cast<float>(i), 0));
    turntable->AddComponent<GarageCarController>();
    GameObject& anchor = AddGroup(*turntable, "CarModel", {0, 0.25f, 0});
    return anchor.transform();
}

GameObject& BuildGarageCamera(Transform& turntable) {
    GameObject* target = GameObject::Create("CameraTarget");
    target->transform().set_position({0, 0.9f, 0});

    GameObject* go = GameObject::Create("Main Camera");
    go->set_tag("MainCamera");
    auto* camera = go->AddComponent<Camera>();
    camera->fieldOfView = 60.0f;
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 200.0f;
    camera->backgroundColor = kWall;
    // The garage sets its own field of view (the opening zoom); the adapter only measures.
    auto* adapter = go->AddComponent<CameraAspectRatioAdapter>();
    adapter->minimumFov = 40.0f;
    adapter->autoView = false;
    auto* orbit = go->AddComponent<GarageCameraController>();
    orbit->target = &target->transform();
    orbit->garageCamera = camera;
    orbit->radius = 9.0f;
    (void)turntable;
    return *go;
}

void BuildLights() {
    // The showroom's key light falls from over the shoulder of the camera's opening view onto
    // the side of the car it first shows, and onto the far walls behind it.
    GameObject* sun = GameObject::Create("Directional Light");
    sun->transform().set_rotation(Quaternion::Euler(48, 235, 0));
    sun->AddComponent<Light>()->intensity = 1.3f;
}

template <class F>
void Bind(Button& button, Ref<GarageController> garage, F call) {
    button.onClick.Add([garage, call] {
        if (GarageController* g = garage.get()) (g->*call)();
    });
}

GameObject& BuildGarageCanvas(GarageController& garage) {
    GameObject* canvasObject = CreateUIObject("GarageCanvas", nullptr);
    canvasObject->AddComponent<Canvas>();
    Transform& root = canvasObject->transform();
    Ref<GarageController> g = &garage;

    // Gold at the top left, the car's name at the top centre.
    GameObject& goldPanel = menu::AddPanel(root, "GoldPanel", {0, 1}, {360, 100}, {220, -80});
    menu::AddIcon(goldPanel.transform(), "CoinIcon", "coin", palette::kCoin, {0, 0.5f}, {70, 70}, {55, 0});
    garage.txtGold = &menu::AddLabel(goldPanel.transform(), "TxtGold", "0", 52, {0.5f, 0.5f}, {240, 90}, {35, 0},
                                   palette::kCoin, TextAnchor::MiddleLeft);
    garage.txtCarName = &menu::AddLabel(root, "TxtCarName", "", 72, {0.5f, 1}, {900, 110}, {0, -90}, Color::white());
    garage.txtCarName->bold = true;

    // Browsing: an arrow at each side of the turntable.
    Bind(menu::AddIconButton(root, "BtnPreCar", "arrow_left", {0.06f, 0.5f}, 150, menu::kButtonBlue), g,
         &GarageController::PreCar);
    Bind(menu::AddIconButton(root, "BtnNextCar", "arrow_right", {0.94f, 0.5f}, 150, menu::kButtonBlue), g,
         &GarageController::NextCar);

    // Top right: settings, the daily reward, the free-gold video.
    Bind(menu::AddIconButton(root, "BtnSetting", "settings", {1, 1}, 120, menu::kButtonGrey, {-90, -80}), g,
         &GarageController::OnSetting);
    Bind(menu::AddIconButton(root, "BtnDailyReward", "gift", {1, 1}, 120, menu::kButtonOrange, {-230, -80}), g,
         &GarageController::OnDailyReward);
    Button& video = menu::AddIconButton(root, "BtnWatchVideo", "video", {1, 1}, 120, menu::kButtonGreen, {-370, -80});
    menu::AddLabel(video.transform(), "Bonus", "+1000", 34, {0.5f, 0}, {200, 50}, {0, -30}, palette::kCoin).bold = true;
    Bind(video, g, &GarageController::OnWatchVideo);
    Bind(menu::AddIconButton(root, "BtnSpin", "star", {1, 1}, 120, menu::kButtonBlue, {-510, -80}), g,
         &GarageController::OnSpinReward);

    // Bottom centre: the buy group of a car not owned, else the play button.
    GameObject* purchase = CreateUIObject("ListPurchase", &root);
    // Above the banner strip along the bottom edge.
    purchase->GetComponent<RectTransform>()->SetFixed({0.5f, 0}, {760, 150}, {0, 240});
    GameObject& pricePanel = menu::AddPanel(purchase->transform(), "PricePanel", {0, 0.5f}, {360, 120}, {180, 0});
    menu::AddIcon(pricePanel.transform(), "CoinIcon", "coin", palette::kCoin, {0, 0.5f}, {70, 70}, {55, 0});
    garage.txtPrice = &menu::AddLabel(pricePanel.transform(), "TxtPrice", "0", 56, {0.5f, 0.5f}, {240, 100}, {35, 0},
                                    palette::kCoin, TextAnchor::MiddleLeft);
    Button& buy = menu::AddTextButton(purchase->transform(), "BtnBuy", "BUY", {1, 0.5f}, {340, 130}, menu::kButtonOrange,
                                    {-170, 0});
    Bind(buy, g, &GarageController::OnBuyCar);
    garage.ListPurchase = purchase;

    Button& play = menu::AddTextButton(root, "BtnStart", "PLAY", {1, 0}, {420, 150}, menu::kButtonGreen, {-250, 240});
    Bind(play, g, &GarageController::OnSelectLevel);
    garage.btnStart = &play;
    // The route map: the same levels along a road, above the play button.
    Bind(menu::AddTextButton(root, "BtnRouteMap", "ROUTE MAP", {1, 0}, {420, 100}, menu::kButtonBlue, {-250, 380}), g,
         &GarageController::OnRouteMap);
    return *canvasObject;
}

}  // namespace

void BuildGarageScene(Scene&) {
    // Opened straight from the command line the garage brings its own boot object; after the
    // splash this copy removes itself.
    BuildBootObject();
    RenderSettings::ambientLight = Color{0.66f, 0.68f, 0.74f, 1.0f};
    // No sky: the showroom's walls close the view, and the camera clears to their colour.
    RenderSettings::skyTop = Color{kWall.r, kWall.g, kWall.b, 0.0f};
    RenderSettings::skyHorizon = kWall;
    RenderSettings::fog = false;

    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    Transform& carModel = BuildShowroom();
    BuildGarageCamera(*carModel.parent());
    BuildLights();

    GameObject* controller = GameObject::Create("GarageController");
    auto* garage = controller->AddComponent<GarageController>();
    garage->carModel = &carModel;
    GameObject& canvas = BuildGarageCanvas(*garage);
    popups::BuildPopupCanvas(nullptr, &canvas);
}

}  // namespace content
