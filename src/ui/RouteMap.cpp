#include "ui/RouteMap.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/GameController.h"
#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Templates.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "level/LevelLinks.h"
#include "services/LogController.h"
#include "ui/LevelSelect.h"
#include "ui/PanelController.h"

using namespace engine;
using popup_support::Player;
using popup_support::CleanName;
using popup_support::SaveRecord;

namespace {

void SetActive(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}

// Route units of the camera rig's local x: the rig is scaled down so a drag follows the finger.
constexpr float kDragSeconds = 0.5f;
// Route units beyond the screen's edge where markers are still kept active.
constexpr float kCullMargin = 40.0f;
// Route units of camera travel below which the view stands still (a hundredth of a pixel).
constexpr float kStill = 1e-3f;

}  // namespace

// ---- Markers ----

void LevelButton::OnEnable() {
    // Markers far from the view are switched off; the chosen one pulses again when it is back.
    if (ShowsCurrent())
        if (Animation* a = selectedAnimation.get()) a->Play();
}

void LevelButton::Show(Color look) {
    if (Image* r = Renderer.get()) r->color = look;
}

bool LevelButton::ShowsLocked() const { return Renderer && Renderer->color == LockSprite; }
bool LevelButton::ShowsCurrent() const { return Renderer && Renderer->color == NormalSprite; }

void LevelButton::SetLevelData(int id) {
    gameObject().set_name(CleanName(gameObject().name()) + "_" + std::to_string(id));
    _index = id;
    _selected = false;
    if (Text* t = NameLabel.get()) t->text = std::to_string(id);
    PlayerModel* player = Player();
    if (!player) return;
    const LevelModel level = player->GetLevel(id).get();
    if (level.unlock) {
        Show(PlayedSprite);
        SetActive(IconLock, false);
        if (Text* t = NameLabel.get()) t->gameObject().SetActive(true);
    } else {
        Show(LockSprite);
        SetActive(IconLock, true);
        if (Text* t = NameLabel.get()) t->gameObject().SetActive(false);
    }
    if (id == player->currentLevel) {
        Show(NormalSprite);
        if (Animation* a = selectedAnimation.get(); a && gameObject().activeInHierarchy()) a->Play();
    }
    SetStars(level.currentStar);
}

void LevelButton::SetStars(int starCount) {
    const Ref<GameObject> full[3] = {Star1, Star2, Star3};
    const Ref<GameObject> empty[3] = {EmptyStar1, EmptyStar2, EmptyStar3};
    const int shown = std::clamp(starCount, 0, 3);
    for (int k = 0; k < 3; ++k) {
        SetActive(full[k], k < shown);
        SetActive(empty[k], k >= shown);
    }
}

void LevelButton::OnPointerDown(PointerEventData& eventData) {
    _lastPosition = Vector3(eventData.position.x, eventData.position.y, 0);
}

void LevelButton::OnPointerUp(PointerEventData& eventData) {
    _distance = _lastPosition - Vector3(eventData.position.x, eventData.position.y, 0);
    // The finger dragged the route; it did not choose this marker.
    dragged_ = _distance.sqrMagnitude() > kDragSquared;
    if (dragged_) return;
    if (ShowsLocked()) {
        if (Animation* bounce = wrongAnimation.get()) bounce->Play("MapMarkerBounce");
        return;
    }
    if (_selected) return;
    if (PlayerModel* player = Player()) {
        player->currentLevel = _index;
        SaveRecord();
    }
    AudioLink::Click();
    if (Transform* parent = transform().parent())
        for (Transform* child : parent->children()) {
            auto* other = child->gameObject().GetComponent<LevelButton>();
            if (!other || other == this) continue;
            if (Animation* a = other->selectedAnimation.get()) a->Stop();
            other->_selected = false;
            if (other->ShowsCurrent()) other->Show(other->PlayedSprite);
            // The pulse may have stopped mid-way: the disc returns to its size.
            if (Transform* face = other->Renderer ? &other->Renderer->transform() : nullptr)
                face->set_localScale(Vector3::one());
        }
    _selected = true;
    Show(NormalSprite);
    if (Animation* a = selectedAnimation.get()) a->Play();
    if (auto* map = gameObject().GetComponentInParent<SelectLevel>()) map->SetLevelData(_index);
}

// ---- Placing the markers ----

std::vector<Vector3> MarkerController::RoutePositions() {
    std::vector<Vector3> out{{-7.900009f, 18.8f, 0}, {10.65999f, 41.2f, 0}, {44.17992f, 32.96f, 0},
                             {68.25999f, 6.08f, 0},  {81.14f, 41.52f, 0}};
    // From the fifth marker the road winds on to the last level's place, with a marker set
    // back into the scenery now and then.
    const float fromX = 81.14f, toX = 2450.42f;
    for (int i = 5; i <= 102; ++i) {
        const float along = static_cast<float>(i - 4) / 99.0f;
        const float wobble = 1.0f * std::sin(static_cast<float>(i) * 2.3f);
        const float x = fromX + (toX - fromX) * along + wobble;
        const float y = 22.0f + 17.0f * std::sin(static_cast<float>(i) * 1.05f) + 3.0f * std::cos(static_cast<float>(i) * 2.7f);
        float z = 0.0f;
        if (i % 10 == 0) z = -40.0f;
        else if (i % 10 == 4) z = -24.0f;
        else if (i % 10 == 7) z = -8.0f;
        out.emplace_back(x, y, z);
    }
    out[10] = {202.58f, 1.776f, -40.0f};
    out.emplace_back(2450.42f, 33.84f, 0.0f);
    for (int i = 0; i < 3; ++i) out.emplace_back(2500.0f, 42.0f, 0.0f);
    return out;
}

namespace {
// Opened straight from the command line, the map starts in the frame the boot object loads the
// record in: it waits for it a few frames, and goes on without it when there is no boot object.
bool RecordPending() { return GameController::Instance && !Player(); }
constexpr int kRecordFrames = 30;
}  // namespace

void MarkerController::Start() { StartSequence(Place()); }

Sequence MarkerController::Place() {
    for (int i = 0; i < kRecordFrames && RecordPending(); ++i) co_await NextFrame();
    placed_ = true;
    if (!levelButton) {
        Debug::LogError("The route map has no marker template; no level can be chosen on it");
        co_return;
    }
    PlayerModel* player = Player();
    const int count = std::min<int>(kMarkers, static_cast<int>(lstPos.size()));
    markers_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        GameObject* go = Instantiate(*levelButton, &transform());
        go->transform().set_localPosition(lstPos[static_cast<size_t>(i)]);
        go->transform().set_localScale(Vector3(6.4f, 6.4f, 6.4f));
        auto* marker = go->GetComponent<LevelButton>();
        if (!marker) continue;
        marker->SetLevelData(i + 1);
        markers_.emplace_back(marker);
        if (player && i + 1 == player->currentLevel) MoveCameraTo(*marker);
        if (Button* b = marker->button.get()) {
            Ref<MarkerController> self = this;
            Ref<LevelButton> target = marker;
            // The release comes before the click: a drag that ends over its marker stays a drag.
            b->onClick.Add([self, target] {
                if (self && target && !target->dragged()) self->MoveCameraTo(*target);
            });
        }
    }
}

LevelButton* MarkerController::MarkerOf(int level) const {
    if (level < 1 || level > static_cast<int>(markers_.size())) return nullptr;
    return markers_[static_cast<size_t>(level - 1)].get();
}

void MarkerController::MoveCameraTo(const LevelButton& marker) {
    Transform* camera = routeCamera.get();
    Transform* rig = camera ? camera->parent() : nullptr;
    if (!camera || !rig) return;
    // Both under the route: the relation holds however the route stands on screen.
    const float target = rig->InverseTransformPoint(marker.transform().position()).x;
    Tweens::Kill(camera);
    Tweens::LocalMoveX(*camera, target, kMoveSeconds);
}

// ---- The map ----

SelectLevel::SelectLevel() = default;
SelectLevel::~SelectLevel() = default;

void SelectLevel::OnEnable() {
    Ref<SelectLevel> self = this;
    reward_.Subscribe([self](bool isDone) {
        if (self) self->OnRewardAds(isDone);
    });
}

void SelectLevel::OnDisable() { reward_.Unsubscribe(); }

void SelectLevel::Start() { StartSequence(Prepare()); }

Sequence SelectLevel::Prepare() {
    for (int i = 0; i < kRecordFrames && RecordPending(); ++i) co_await NextFrame();
    _log = std::make_unique<LogController>();
    PlayerModel* player = Player();
    if (player && !player->GetLevel(player->currentLevel).IsInRecord()) {
        Debug::LogWarning(fmt::format("The record's current level {} is not in the level list; showing level 1",
                                      player->currentLevel));
        player->currentLevel = 1;
        SaveRecord();
    }
    SetLevelData(player ? player->currentLevel : 1);
    SetItemData();
}

std::string SelectLevel::ToTime(float value) { return pupSelectLevel::ToTime(value); }

void SelectLevel::SetLevelData(int index) {
    PlayerModel* player = Player();
    if (!player) return;
    const LevelModel level = player->GetLevel(index).get();
    if (Text* t = LevelLabel.get()) t->text = "LEVEL " + std::to_string(index);
    if (Text* t = YourTimeLabel.get()) t->text = ToTime(static_cast<float>(level.currentTime));
    if (Text* t = BestTimeLabel.get()) t->text = ToTime(level.bestTime);
}

void SelectLevel::SetItemData() { popup_support::ShowBoostStock(MagnetCountLabel.get(), X2CountLabel.get()); }

void SelectLevel::OnClaimMagnet() { popup_support::AskBoostVideo(ADTYPE::MAGNET_ROUTE); }

void SelectLevel::OnClaimX2() { popup_support::AskBoostVideo(ADTYPE::X2_ROUTE); }

void SelectLevel::OnRewardAds(bool isDone) {
    if (popup_support::PayBoostVideo(isDone)) SetItemData();
}

void SelectLevel::OnNextClick() {
    if (starting_ || leaving_) return;
    AudioLink::Click();
    PlayerModel* player = Player();
    if (player && !player->GetLevel(player->currentLevel).get().unlock) {
        Debug::LogWarning(fmt::format("Level {} is locked; it cannot be started", player->currentLevel));
        return;
    }
    starting_ = true;
    if (auto panel = PanelController::Instance) panel->LoadPopup(popup::Loading, true, true, false);
    if (player && player->remoteConfig.ShowInterRoute > 0) AdsLink::ShowInter("Start_level");
    popup_support::LoadListedScene(2);
}

void SelectLevel::OnGarageClick() {
    if (starting_ || leaving_) return;
    AudioLink::Click();
    leaving_ = popup_support::LoadNamedScene("GarageScene");
}

float SelectLevel::cameraRouteX() const {
    Transform* camera = routCamera.get();
    Transform* space = route.get();
    if (!camera || !space) return 0.0f;
    return space->InverseTransformPoint(camera->position()).x;
}

int SelectLevel::page() const {
    const int last = static_cast<int>((2500.0f - kPageStart) / kPageWidth);
    return std::clamp(static_cast<int>(std::lround((cameraRouteX() - kPageStart) / kPageWidth)), 0, last);
}

void SelectLevel::MoveCameraToRouteX(float routeX, float seconds) {
    Transform* camera = routCamera.get();
    Transform* rig = camera ? camera->parent() : nullptr;
    Transform* space = route.get();
    if (!camera || !rig || !space) return;
    const float target = rig->InverseTransformPoint(space->TransformPoint(Vector3(routeX, 0, 0))).x;
    Tweens::Kill(camera);
    Tweens::LocalMoveX(*camera, target, seconds);
}

void SelectLevel::ChangePositionRouteCamera(int value) {
    MoveCameraToRouteX(static_cast<float>(value) * kPageWidth + kPageStart, 1.0f);
}

void SelectLevel::OnPrevPage() {
    AudioLink::Click();
    ChangePositionRouteCamera(std::max(0, page() - 1));
}

void SelectLevel::OnNextPage() {
    AudioLink::Click();
    const int last = static_cast<int>((2500.0f - kPageStart) / kPageWidth);
    ChangePositionRouteCamera(std::min(last, page() + 1));
}

void SelectLevel::LateUpdate() {
    Drag();
    FollowCamera();
}

void SelectLevel::Drag() {
    if (Input::touchCount() > 0) {
        const Touch& touch = Input::GetTouch(0);
        if (touch.phase == TouchPhase::Began) {
            lastPos = touch.position.x;
        } else if (touch.phase == TouchPhase::Moved) {
            delta = (touch.position.x - lastPos) * 10.0f;
            lastPos = touch.position.x;
        }
    } else if (Input::GetMouseButtonDown(0)) {
        lastPos = Input::mousePosition().x;
        mouseDown_ = true;
    } else if (mouseDown_ && Input::GetMouseButton(0)) {
        const float x = Input::mousePosition().x;
        if (x != lastPos) {
            delta = (x - lastPos) * 10.0f;
            lastPos = x;
        }
    } else {
        mouseDown_ = false;
    }
    Transform* camera = routCamera.get();
    if (delta == 0.0f || !camera || !leftBorder || !rightBorder) return;
    xPhaseTarget = delta * xSensitivity;
    // A drag that comes while the last one is still easing in goes on from where that one is
    // heading, so the route keeps up with the finger.
    const bool easing = dragTween_ && dragTween_.IsActive();
    const float from = easing ? dragTarget_ : camera->localPosition().x;
    const float wanted = from - xPhaseTarget;
    if (wanted > leftBorder->localPosition().x && wanted < rightBorder->localPosition().x) {
        Tweens::Kill(camera);
        dragTween_ = Tweens::LocalMoveX(*camera, wanted, kDragSeconds);
        dragTarget_ = wanted;
        delta = 0.0f;
    }
}

void SelectLevel::FollowCamera() {
    Transform* space = route.get();
    if (!space) return;
    auto* viewport = space->parent() ? space->parent()->gameObject().GetComponent<RectTransform>() : nullptr;
    const float width = viewport ? viewport->rect().width : 1920.0f;
    const float x = cameraRouteX();
    // The camera's route x is read back through the moved route, which costs it a little
    // rounding: a still camera must not re-place and re-sort the route every frame.
    if (std::fabs(x - shownX_) < kStill && width == shownWidth_) return;
    shownX_ = x;
    shownWidth_ = width;
    space->set_localPosition(Vector3(-x * routeScale, -routeMiddleY * routeScale, 0));

    // Only what is near the view stays on: a hundred markers and their road cost nothing while
    // they are off screen.
    const float half = width * 0.5f / std::max(routeScale, 1e-3f) + kCullMargin;
    auto show = [&](GameObject& go) {
        const bool near = std::fabs(go.transform().localPosition().x - x) <= half;
        if (go.activeSelf() != near) go.SetActive(near);
    };
    if (MarkerController* mc = markerController.get())
        for (const Ref<LevelButton>& m : mc->markers())
            if (m) show(m->gameObject());
    for (const Ref<GameObject>& piece : cullables)
        if (piece) show(*piece.get());
}
