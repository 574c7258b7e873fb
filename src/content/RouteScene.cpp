// "RouteScene": the route map of level selection. An island strip in the sea with the road that
// links the levels, a marker per level, and the screen's buttons over it: back to the garage,
// the page arrows, the chosen level's times, the boost stock with its videos, and PLAY.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "content/Palette.h"
#include "content/Scenes.h"
#include "content/popups/PopupCanvas.h"
#include "content/popups/PopupKit.h"
#include "core/BootObject.h"
#include "engine/Animation.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/RouteMap.h"

using namespace engine;
using namespace content::popups;

namespace content {

namespace {

// Shared by the camera's background and the full-screen Sea image, so the two show the same
// colour.
constexpr Color kSea{0.09f, 0.36f, 0.52f, 1.0f};
constexpr Color kSand{0.86f, 0.78f, 0.55f, 1.0f};
constexpr Color kGrass{0.3f, 0.62f, 0.3f, 1.0f};
constexpr Color kRoadDot{0.98f, 0.95f, 0.86f, 0.9f};
constexpr Color kTree{0.13f, 0.4f, 0.2f, 1.0f};
constexpr Color kDim{0.75f, 0.8f, 0.9f, 1.0f};

// Marker art in face units: the face is 100 units across and the marker 2 route units.
constexpr float kFaceScale = 0.02f;

// Built on the first call and then shared by every marker. The disc grows to 1.16 at 0.45 s, half
// of the 0.9 s loop, and the first and last keys are equal, so the loop restarts without a jump.
std::shared_ptr<const AnimationClip> SelectedPulse() {
    static const auto clip = [] {
        AnimationClip c("MarkerSelected", 0.9f, WrapMode::Loop);
        // The path starts at the object that holds the Animation, so this clip has to play on the
        // marker's root. The number and the lock are children of the disc and swell with it; the
        // rim and the stars stay still.
        c.AddScale("Face/Disc", {{0.0f, Vector3::one()}, {0.45f, Vector3(1.16f, 1.16f, 1)}, {0.9f, Vector3::one()}},
                   Ease::InOutQuad);
        return std::make_shared<const AnimationClip>(std::move(c));
    }();
    return clip;
}

// One shared clip, like the pulse, but played once. The offsets are in the marker's 2-unit space,
// not the face's 100: the hop of 0.7 is about a third of the marker's width.
std::shared_ptr<const AnimationClip> LockedBounce() {
    static const auto clip = [] {
        AnimationClip c("MapMarkerBounce", 0.45f, WrapMode::Once);
        // The empty path moves the object holding the Animation itself. That is the face, which
        // rests at zero, so the last key leaves it where it began.
        c.AddPosition("", {{0.0f, Vector3::zero()},
                           {0.08f, Vector3(0, 0.7f, 0)},
                           {0.16f, Vector3(-0.25f, 0, 0)},
                           {0.24f, Vector3(0.25f, 0.3f, 0)},
                           {0.32f, Vector3(-0.12f, 0, 0)},
                           {0.45f, Vector3::zero()}});
        return std::make_shared<const AnimationClip>(std::move(c));
    }();
    return clip;
}

// A round image centred on the parent. With takesPresses false it is decoration, and a press on it
// goes to whatever lies below.
Image& AddDisc(GameObject& parent, const std::string& name, float size, Vector2 at, Color color, bool takesPresses) {
    GameObject* go = CreateUIObject(name, &parent.transform());
    go->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {size, size}, at);
    auto* image = go->AddComponent<Image>();
    image->shape = ImageShape::Ellipse;
    image->color = color;
    image->raycastTarget = takesPresses;
    return *image;
}

// One level on the route: a round marker with the level's number, a lock while it is locked,
// and its stars above it.
void BuildMarker(GameObject& root) {
    EnsureRectTransform(root).SetFixed({0.5f, 0.5f}, {2, 2});
    auto* marker = root.AddComponent<LevelButton>();
    GameObject* face = CreateUIObject("Face", &root.transform());
    face->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {100, 100});
    // Everything under the face is laid out in its 100 units: 100 * 0.02 = 2, the width of the
    // root.
    face->transform().set_localScale(Vector3(kFaceScale, kFaceScale, 1));

    AddDisc(*face, "Shadow", 100, {5, -8}, Color{0, 0, 0, 0.3f}, false);
    // The rim is 100 wide and the disc 82, which leaves a ring of 9 units. Both take presses, so
    // the ring counts as part of the button on the root; the shadow, which sticks out to one side,
    // does not.
    AddDisc(*face, "Rim", 100, {0, 0}, Color::white(), true);
    Image& disc = AddDisc(*face, "Disc", 82, {0, 0}, marker->PlayedSprite, true);
    marker->Renderer = &disc;
    marker->NameLabel = &AddLabel(disc.gameObject(), "NameLabel", "1", 42, {0, 0}, {82, 60});
    marker->IconLock = &AddIcon(disc.gameObject(), "IconLock", "lock", {0, 0}, 48, Color{0.92f, 0.93f, 0.96f, 1.0f})
                            .gameObject();

    // In face units again: 66 lies 16 above the face's upper edge at 50, or 1.32 route units above
    // the marker's centre.
    GameObject* stars = CreateUIObject("Stars", &face->transform());
    stars->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {120, 40}, {0, 66});
    // Pointers to the marker's separate star fields, so that one loop can fill them all.
    Ref<GameObject>* full[3] = {&marker->Star1, &marker->Star2, &marker->Star3};
    Ref<GameObject>* empty[3] = {&marker->EmptyStar1, &marker->EmptyStar2, &marker->EmptyStar3};
    for (int k = 0; k < 3; ++k) {
        // Gives x = -36, 0 and 36, with the middle star raised by 8. The full star is added at the
        // same place and size as the empty one, so showing it covers the empty one.
        const Vector2 at{-36.0f + 36.0f * static_cast<float>(k), k == 1 ? 8.0f : 0.0f};
        *empty[k] = &AddIcon(*stars, "EmptyStar" + std::to_string(k + 1), "star", at, 34, Color{0.1f, 0.12f, 0.18f, 0.55f})
                         .gameObject();
        *full[k] = &AddIcon(*stars, "Star" + std::to_string(k + 1), "star", at, 34, kGold).gameObject();
    }

    auto* button = root.AddComponent<Button>();
    button->targetGraphic = &disc;
    marker->button = button;
    // The two animations sit on different objects because of their clips' paths: the pulse on the
    // root, the bounce on the face. The bounce thus never touches the root's own position, which
    // is the marker's place on the route.
    auto* pulse = root.AddComponent<Animation>();
    pulse->AddClip(SelectedPulse());
    pulse->clip = "MarkerSelected";
    // Neither animation starts by itself; the marker holds both and decides when they play.
    pulse->playAutomatically = false;
    marker->selectedAnimation = pulse;
    auto* bounce = face->AddComponent<Animation>();
    bounce->AddClip(LockedBounce());
    bounce->playAutomatically = false;
    marker->wrongAnimation = bounce;
}

// A plain rectangle in route units that takes no presses, so the scenery cannot block a marker or
// a drag.
GameObject& AddRouteRect(Transform& parent, const std::string& name, Vector2 size, Vector2 at, Color color,
                         float radius) {
    GameObject* go = CreateUIObject(name, &parent);
    go->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, size, at);
    auto* image = go->AddComponent<Image>();
    image->color = color;
    image->cornerRadius = radius;
    image->raycastTarget = false;
    return *go;
}

// The island under the road, the road's dots from each marker's place to the next, and trees.
void BuildScenery(Transform& route, SelectLevel& map, const std::vector<Vector3>& places) {
    // Both share a centre, so the larger sand shows as a beach 20 wide at the ends and 8 along the
    // sides. The grass spans y from -13 to 57 and x from -60 to 2560.
    AddRouteRect(route, "Shore", {2660, 86}, {1250, 22}, kSand, 40);
    AddRouteRect(route, "Land", {2620, 70}, {1250, 22}, kGrass, 34);

    GameObject* trees = CreateUIObject("Trees", &route);
    trees->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0});
    // The same trees on every start, without touching the game's random numbers.
    std::uint32_t seed = 417;
    auto next = [&seed](float from, float to) {
        // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The result depends
        // on the order of calls: adding or moving a call to next changes the trees from there on.
        seed = seed * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones, and keeps 24, which a float holds exactly.
        // The fraction runs from 0 up to just below 1.
        return from + (to - from) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // A step of 14 with a shift of at most 4 either way keeps neighbours at least 6 apart along x.
    for (float x = -30.0f; x < 2540.0f; x += 14.0f) {
        // Along the island's edges, clear of the road in the middle.
        const bool top = next(0, 1) < 0.5f;
        // With a crown radius of at most 3.5 the trees reach from -11.5 to 56.5 in y, which is
        // still on the grass. Larger crowns or wider bands would stand on the sand.
        const float y = top ? next(47.0f, 53.0f) : next(-8.0f, -3.0f);
        GameObject* tree = CreateUIObject("Tree", &trees->transform());
        tree->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0}, {x + next(-4.0f, 4.0f), y});
        const float size = next(4.0f, 7.0f);
        GameObject& crown = AddRouteRect(tree->transform(), "Crown", {size, size}, {0, 0}, kTree, size * 0.5f);
        crown.GetComponent<Image>()->shape = ImageShape::Ellipse;
        // The listed object carries the tree's place and the crown sits at its zero, so its own
        // position tells where the tree is.
        map.cullables.emplace_back(tree);
    }

    GameObject* road = CreateUIObject("Road", &route);
    road->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0});
    // Limited by both the marker count and the places given, so the loop reads no place past the
    // end. With fewer than two there is no road.
    const int markers = std::min<int>(MarkerController::kMarkers, static_cast<int>(places.size()));
    for (int i = 0; i + 1 < markers; ++i) {
        const Vector3 a = places[static_cast<size_t>(i)], b = places[static_cast<size_t>(i + 1)];
        GameObject* piece = CreateUIObject("Road_" + std::to_string(i + 1), &road->transform());
        // The piece stands at the first marker's place, so its dots are offsets from there.
        piece->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0}, {a.x, a.y});
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        // Rounds down, so the gaps are 4.5 or a little more. A length of 30 gives 6 gaps of 5 and
        // dots at 1 to 5; the ends are left to the markers. Below a length of 9 there are no dots.
        const int dots = std::max(1, static_cast<int>(length / 4.5f));
        for (int d = 1; d < dots; ++d) {
            const float t = static_cast<float>(d) / static_cast<float>(dots);
            GameObject& dot = AddRouteRect(piece->transform(), "Dot", {1.5f, 1.5f},
                                           {(b.x - a.x) * t, (b.y - a.y) * t}, kRoadDot, 0.75f);
            dot.GetComponent<Image>()->shape = ImageShape::Ellipse;
        }
        // One entry for the whole stretch, not one for each dot.
        map.cullables.emplace_back(piece);
    }
}

// Connects a press to a SelectLevel method without arguments. The handler holds a Ref and tests it
// at the press, so a click that comes after the map is gone does nothing.
template <class Fn>
void Bind(Button& button, SelectLevel* map, Fn fn) {
    Ref<SelectLevel> target = map;
    button.onClick.Add([target, fn] {
        if (target) (target.get()->*fn)();
    });
}

// An invisible holder tied to a point of the screen: {0, 1} is the top left corner, {1, 0} the
// bottom right. Offsets count from that point, so the controls keep their distance from the edge
// on any screen shape.
GameObject& AddCornerGroup(Transform& parent, const std::string& name, Vector2 anchor, Vector2 size, Vector2 at) {
    GameObject* go = CreateUIObject(name, &parent);
    go->GetComponent<RectTransform>()->SetFixed(anchor, size, at);
    return *go;
}

// The texts given here are only starting values. The labels that change are stored in the map,
// which fills them in; captions and icons are not kept.
void BuildScreen(GameObject& canvas, SelectLevel& map) {
    Transform& root = canvas.transform();
    // Top: the way back, the chosen level and its times.
    GameObject& back = AddCornerGroup(root, "TopLeft", {0, 1}, {200, 200}, {110, -100});
    Bind(AddIconButton(back, "GarageButton", "home", "", {0, 0}, kRoundButton, kGrey), &map, &SelectLevel::OnGarageClick);

    GameObject& top = AddCornerGroup(root, "TopCentre", {0.5f, 1}, {900, 170}, {0, -100});
    GameObject& info = AddFramedPanel(top, "Info", {900, 170}, {0, 0}, kWindow, kFrame, 5.0f);
    map.LevelLabel = &AddLabel(info, "LevelLabel", "LEVEL 1", 60, {-220, 0}, {400, 90}, kTextColor);
    AddLabel(info, "YourTimeCaption", "YOUR TIME", 30, {120, 35}, {220, 50}, kDim, TextAnchor::MiddleLeft);
    map.YourTimeLabel = &AddLabel(info, "YourTimeLabel", "00:00", 40, {320, 35}, {160, 50});
    AddLabel(info, "BestTimeCaption", "BEST TIME", 30, {120, -35}, {220, 50}, kDim, TextAnchor::MiddleLeft);
    map.BestTimeLabel = &AddLabel(info, "BestTimeLabel", "00:00", 40, {320, -35}, {160, 50}, kGold);

    // The page arrows at the sides.
    GameObject& left = AddCornerGroup(root, "Left", {0, 0.5f}, {200, 200}, {100, 0});
    Bind(AddIconButton(left, "PrevPage", "arrow_left", "", {0, 0}, kRoundButton, kBlue), &map, &SelectLevel::OnPrevPage);
    GameObject& right = AddCornerGroup(root, "Right", {1, 0.5f}, {200, 200}, {-100, 0});
    Bind(AddIconButton(right, "NextPage", "arrow_right", "", {0, 0}, kRoundButton, kBlue), &map, &SelectLevel::OnNextPage);

    // Above the banner strip along the bottom edge. Bottom left: the boost stock, each with a video for one more.
    GameObject& boosts = AddCornerGroup(root, "Boosts", {0, 0}, {760, 130}, {420, 200});
    GameObject& stock = AddFramedPanel(boosts, "Stock", {760, 130}, {0, 0}, kWindow, Color{1, 1, 1, 0.2f}, 3.0f);
    AddIcon(stock, "MagnetIcon", "magnet", {-320, 0}, 70, Color{0.9f, 0.3f, 0.3f, 1.0f});
    map.MagnetCountLabel = &AddLabel(stock, "MagnetCountLabel", "0", 48, {-240, 0}, {90, 70});
    Bind(AddIconButton(stock, "ClaimMagnet", "video", "+1", {-115, 0}, {150, 96}, kPurple), &map,
         &SelectLevel::OnClaimMagnet);
    AddIcon(stock, "X2Icon", "coin", {40, 0}, 70, kGold);
    // Centred on the coin and added after it, so the text lies on the icon.
    AddLabel(stock, "X2Caption", "x2", 30, {40, 0}, {70, 50}, Color{0.2f, 0.15f, 0.05f, 1.0f});
    map.X2CountLabel = &AddLabel(stock, "X2CountLabel", "0", 48, {120, 0}, {90, 70});
    Bind(AddIconButton(stock, "ClaimX2", "video", "+1", {250, 0}, {150, 96}, kPurple), &map, &SelectLevel::OnClaimX2);

    // Bottom right: start the chosen level.
    GameObject& start = AddCornerGroup(root, "Start", {1, 0}, {420, 140}, {-250, 200});
    // PLAY calls OnNextClick, which is not the page arrow's OnNextPage.
    Bind(AddIconButton(start, "StartButton", "play", "PLAY", {0, 0}, {420, 130}, kGreen), &map, &SelectLevel::OnNextClick);

    AddOpeningHint(canvas, "DRAG THE MAP, TAP A LEVEL, THEN PLAY", {0, -250}, {1000, 80});
}

}  // namespace

// The name must match the one BuildRouteScene loads for the marker controller.
void RegisterRouteMarker() { Templates::Register("Route/LevelButton", BuildMarker); }

// The order matters: the map component exists before the scenery, which adds to its cullables, and
// the road, the markers and the screen's buttons are created from back to front.
void BuildRouteScene(Scene&) {
    // Opened straight from the command line the map brings its own boot object.
    BuildBootObject();
    RenderSettings::scenery = false;
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* camera = GameObject::Create("Main Camera");
    camera->set_tag("MainCamera");
    camera->AddComponent<Camera>()->backgroundColor = kSea;

    GameObject* canvas = CreateUIObject("RouteCanvas", nullptr);
    canvas->AddComponent<Canvas>();
    GameObject* sea = CreateUIObject("Sea", &canvas->transform());
    sea->GetComponent<RectTransform>()->SetStretch();
    auto* seaImage = sea->AddComponent<Image>();
    seaImage->color = kSea;
    seaImage->raycastTarget = false;

    GameObject* viewport = CreateUIObject("Viewport", &canvas->transform());
    viewport->GetComponent<RectTransform>()->SetStretch();
    GameObject* route = CreateUIObject("Route", &viewport->transform());
    route->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0});

    // On the canvas, above the markers, which report a choice to it.
    auto* map = canvas->AddComponent<SelectLevel>();
    map->route = &route->transform();
    // Everything below the route, the camera rig included, is measured in route units and enlarged
    // together here.
    route->transform().set_localScale(Vector3(map->routeScale, map->routeScale, 1));

    // The road and the marker controller get the same list, so the dots lead from marker to
    // marker.
    const std::vector<Vector3> places = MarkerController::RoutePositions();
    BuildScenery(route->transform(), *map, places);

    GameObject* markers = CreateUIObject("Markers", &route->transform());
    markers->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0});
    auto* controller = markers->AddComponent<MarkerController>();
    controller->levelButton = Templates::Load("Route/LevelButton");
    controller->lstPos = places;
    map->markerController = controller;

    // The camera and the drag's bounds on a rig scaled down ten times (see RouteMap.h); the
    // bounds leave every marker within reach of the middle of the screen.
    GameObject* rig = CreateUIObject("CameraRig", &route->transform());
    rig->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 0});
    // Positions under the rig are ten times the route's: the borders at -200 and 25200 stand at
    // -20 and 2520, and the camera starts at 500 / 10 = 50.
    rig->transform().set_localScale(Vector3(0.1f, 0.1f, 0.1f));
    GameObject* routeCamera = CreateUIObject("RouteCamera", &rig->transform());
    GameObject* leftBorder = CreateUIObject("LeftBorder", &rig->transform());
    leftBorder->transform().set_localPosition(Vector3(-200, 0, 0));
    GameObject* rightBorder = CreateUIObject("RightBorder", &rig->transform());
    rightBorder->transform().set_localPosition(Vector3(25200, 0, 0));
    routeCamera->transform().set_localPosition(Vector3(500, 0, 0));
    // The map and the controller share this one transform, so both work from the same view
    // position.
    map->routCamera = &routeCamera->transform();
    controller->routeCamera = &routeCamera->transform();
    map->leftBorder = &leftBorder->transform();
    map->rightBorder = &rightBorder->transform();

    BuildScreen(*canvas, *map);
    popups::BuildPopupCanvas(nullptr, canvas);
}

}  // namespace content
