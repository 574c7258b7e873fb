#pragma once
// The route map of level selection: the levels as markers (LevelButton) along a winding road
// that scrolls sideways under a route camera, placed by MarkerController, with the chosen
// level's number and times, the boost stock and its rewarded ads, the start button and the way
// back to the garage (SelectLevel). It keeps the level selection popup's rules: a locked level
// cannot be chosen (its marker bounces), a choice is saved as the record's current level at
// once, and starting opens the loading popup and the level scene.
//
// The route has its own space: the markers and the camera rig are children of one route
// object, positions in route units (the map runs from x 0 to 2500). The camera's x is the
// route x shown at the middle of the screen; SelectLevel moves the route under the screen so
// the camera's x stands there, and only the markers near the view are kept active. The rig
// under the camera is scaled 0.1, so the camera's local x (which the drag moves) is ten times
// its route x and a drag follows the finger.

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Sequence.h"
#include "engine/Tween.h"
#include "engine/ui/PointerEvents.h"
#include "ui/PopupSupport.h"

namespace engine {
class Animation;
class Button;
class Image;
class Template;
class Text;
}  // namespace engine
class LogController;

class SelectLevel;

class LevelButton : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    // A drag longer than this (squared screen pixels) between press and release chooses nothing.
    static constexpr float kDragSquared = 1000.0f;

    // The marker's disc; its colour is the marker's look.
    engine::Ref<engine::Image> Renderer;
    // The three looks: locked, the current level, unlocked.
    engine::Color LockSprite{0.45f, 0.47f, 0.52f, 1.0f};
    engine::Color NormalSprite{1.0f, 0.62f, 0.12f, 1.0f};
    engine::Color PlayedSprite{0.2f, 0.5f, 0.95f, 1.0f};
    engine::Ref<engine::GameObject> Star1, Star2, Star3, EmptyStar1, EmptyStar2, EmptyStar3;
    engine::Ref<engine::Text> NameLabel;
    engine::Ref<engine::GameObject> IconLock;
    bool _selected = false;
    // Plays "MapMarkerBounce" once on a tap on a locked marker.
    engine::Ref<engine::Animation> wrongAnimation;
    engine::Ref<engine::Animation> selectedAnimation;
    engine::Ref<engine::Button> button;
    engine::Vector3 _lastPosition;
    engine::Vector3 _distance;
    int _index = 0;

    void OnEnable() override;
    void SetLevelData(int id);
    void SetStars(int starCount);
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    bool ShowsLocked() const;
    bool ShowsCurrent() const;
    // The last press on the marker ended as a drag of the route.
    bool dragged() const { return dragged_; }

private:
    bool dragged_ = false;
    void Show(engine::Color look);
};

class MarkerController : public engine::Behaviour {
public:
    // Markers placed: levels 1 to 105.
    static constexpr int kMarkers = 105;
    // Route x of a marker seen in the middle of the screen at the end of a camera move.
    static constexpr float kMoveSeconds = 1.0f;

    const engine::Template* levelButton = nullptr;
    engine::Ref<engine::Transform> routeCamera;
    std::vector<engine::Vector3> lstPos = RoutePositions();

    // The 107 places of the markers along the route, in route units.
    static std::vector<engine::Vector3> RoutePositions();

    void Start() override;

    // The markers in level order (level 1 first); empty before the first frame.
    const std::vector<engine::Ref<LevelButton>>& markers() const { return markers_; }
    LevelButton* MarkerOf(int level) const;
    // Moves the route camera to the marker's place on the route over one second.
    void MoveCameraTo(const LevelButton& marker);

    // Placed and showing the record (the boot object may load it a frame after the map starts).
    bool placed() const { return placed_; }

private:
    engine::Sequence Place();
    std::vector<engine::Ref<LevelButton>> markers_;
    bool placed_ = false;
};

class SelectLevel : public engine::Behaviour {
public:
    SelectLevel();
    ~SelectLevel() override;

    // Route units from one page of the map to the next, and the first page's middle.
    static constexpr float kPageWidth = 266.0f;
    static constexpr float kPageStart = 50.0f;

    engine::Ref<engine::Transform> routCamera;
    float lastPos = 0.0f;
    float delta = 0.0f;
    float xPhaseTarget = 0.0f;
    float xSensitivity = 0.2f;
    engine::Ref<engine::Text> LevelLabel;
    engine::Ref<engine::Text> BestTimeLabel;
    engine::Ref<engine::Text> YourTimeLabel;
    engine::Ref<engine::Text> MagnetCountLabel;
    engine::Ref<engine::Text> X2CountLabel;
    engine::Ref<engine::Transform> leftBorder;
    engine::Ref<engine::Transform> rightBorder;
    // The route object: the markers, the road and the camera rig are its children.
    engine::Ref<engine::Transform> route;
    engine::Ref<MarkerController> markerController;
    // Canvas units per route unit, and the route y shown at the middle of the screen.
    float routeScale = 7.2f;
    float routeMiddleY = 22.0f;
    // Objects of the route (markers, pieces of road) shown only near the view.
    std::vector<engine::Ref<engine::GameObject>> cullables;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    void SetLevelData(int index);
    void SetItemData();
    void OnClaimMagnet();
    void OnClaimX2();
    void OnRewardAds(bool isDone);
    void OnNextClick();
    void OnGarageClick();
    void ChangePositionRouteCamera(int value);
    // The page arrows: the page before or after the one in view.
    void OnPrevPage();
    void OnNextPage();
    static std::string ToTime(float value);

    // The route x at the middle of the screen.
    float cameraRouteX() const;
    int page() const;
    bool starting() const { return starting_; }

private:
    engine::Sequence Prepare();
    void Drag();
    void FollowCamera();
    void MoveCameraToRouteX(float routeX, float seconds);

    std::unique_ptr<LogController> _log;
    RewardListener reward_;
    bool starting_ = false;
    bool leaving_ = false;
    bool mouseDown_ = false;
    // The drag's camera move under way and where it heads (camera local x).
    engine::Tween dragTween_;
    float dragTarget_ = 0.0f;
    float shownX_ = 1e30f;
    float shownWidth_ = 0.0f;
};
