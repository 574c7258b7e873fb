#include "content/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "driving/HUDButton.h"
#include "driving/NitroButton.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "level/LevelController.h"
#include "level/LoadLevel.h"
#include "ui/PanelController.h"
#include "ui/ResultPopups.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelCollider.h"

using namespace engine;

namespace content {

namespace {

// Pure pursuit: the point aimed at lies this far ahead, further at speed.
float LookAhead(float speed) { return Mathf::Clamp(6.0f + 0.45f * std::fabs(speed), 7.0f, 18.0f); }

// A held-up car is one that wants to go but has barely moved for this long.
constexpr float kStuckSeconds = 2.0f;
constexpr float kStuckSpeed = 0.8f;
constexpr float kBackOutSeconds = 1.3f;
// Backing out starts with the pedals released for a moment: a car that counts as driving
// forward only brakes on the brake pedal, and releasing it at a standstill lets the next
// press reverse.
constexpr float kReleaseBeforeReverse = 0.1f;
constexpr KeyCode kNitroKey = KeyCode::LeftShift;

// The tank first seen on screen stays the one read, while it lasts.
const NitroButton* FindNitroButton() {
    static Ref<NitroButton> cached;
    if (!cached) cached = NitroButton::Live();
    return cached.get();
}

float Wheelbase(const VehicleController& car) {
    float front = -1e9f, rear = 1e9f;
    for (const WheelCollider* w : car.wheels()) {
        float z = w->transform().localPosition().z;
        front = std::max(front, z);
        rear = std::min(rear, z);
    }
    return front > rear ? front - rear : 2.65f;
}

}  // namespace

void Autopilot::Attach() {
    attached_ = true;
    popup_.reset();
    popupSeconds_ = 0.0f;
    answered_ = false;
    loader_.reset();
    piecesRead_ = 0;
    path_ = TrackPath{};
    index_ = 0;
    stuckSeconds_ = reverseSeconds_ = 0.0f;
}

void Autopilot::Detach() { attached_ = false; }

float Autopilot::progress() const {
    if (path_.empty()) return 0.0f;
    return path_.points()[std::min(index_, path_.points().size() - 1)].distance;
}

bool Autopilot::ReadTrack() {
    if (!loader_) {
        loader_ = FindObjectOfType<LoadLevel>(true);
        piecesRead_ = 0;
        path_ = TrackPath{};
        index_ = 0;
    }
    LoadLevel* loader = loader_.get();
    if (!loader) return false;
    // The level builds its track in its first frame; the line is read once it stands.
    if (loader->_data.Pieces.size() != piecesRead_) {
        path_ = TrackPath::FromMap(loader->_data, loader->levelRoot.get());
        piecesRead_ = loader->_data.Pieces.size();
        index_ = 0;
        holds_.Read(path_);
    }
    return !path_.empty();
}

float Autopilot::PlannedSpeed(size_t index, float currentSpeed) const {
    const auto& points = path_.points();
    const float here = points[index].distance;
    // Far enough ahead to brake from the current speed to a standstill, and a margin.
    const float horizon = currentSpeed * currentSpeed / (2.0f * kPlannedDeceleration) + 15.0f;
    float target = kCruiseSpeed + holds_.BoostAllowance(here);
    float needed = 0.0f;
    for (size_t j = index; j < points.size(); ++j) {
        const float ahead = points[j].distance - here;
        if (ahead > horizon) break;
        const float allowed = std::sqrt(points[j].speed * points[j].speed + 2.0f * kPlannedDeceleration * ahead);
        target = std::min(target, allowed);
        // A jump coming up needs its speed, whatever else wants the car slower.
        if (ahead < 30.0f && points[j].minimumSpeed > 0.0f) needed = std::max(needed, points[j].minimumSpeed + 2.0f);
    }
    // A wait ahead (a shut gate, a platform that is away or still travelling) overrides even a
    // jump's need: the car stops for it.
    return holds_.Limit(here, std::max(target, needed), kPlannedDeceleration);
}

bool Autopilot::WantsNitro(const VehicleController& car, float speed, float steer) const {
    // Nitro pays where the car is slow and the road ahead is straight, level and clear: it
    // adds speed only below 20 m/s.
    if (speed > 18.0f || speed < -0.5f || std::fabs(steer) > 0.35f || !car.allWheelsGrounded()) return false;
    if (targetSpeed_ < speed + 3.0f) return false;
    const auto& points = path_.points();
    const float here = points[index_].distance;
    if (holds_.NextWait(here) < 25.0f) return false;
    for (size_t j = index_; j < points.size() && points[j].distance - here < 35.0f; ++j)
        if (points[j].jump || points[j].speed < kCruiseSpeed - 6.0f) return false;
    return true;
}

bool Autopilot::Press(const char* buttonName) {
    GameObject* root = popup_.get();
    if (!root) return false;
    for (Button* button : root->GetComponentsInChildren<Button>())
        if (button->name() == buttonName && tapper_.Tap(*button)) {
            pressed_.emplace_back(buttonName);
            return true;
        }
    return false;
}

void Autopilot::PlayPopups() {
    auto panel = PanelController::Instance;
    GameObject* top = panel && panel->current() != popup::None ? panel->instance.get() : nullptr;
    if (top != popup_.get()) {
        popup_ = top;
        popupSeconds_ = 0.0f;
        answered_ = false;
    }
    if (!top || answered_ || tapper_.busy()) return;
    popupSeconds_ += Time::unscaledDeltaTime;
    if (popupSeconds_ < kReadSeconds) return;
    switch (panel->current()) {
        case popup::ReviveAds:
        case popup::Revive:
            answered_ = Press("WatchButton");
            break;
        case popup::Completed:
            if (!keepPlaying) break;
            if (auto* complete = top->GetComponent<pupComplete>(); complete && complete->settled())
                answered_ = Press("NextButton");
            break;
        case popup::Failed:
            if (keepPlaying) answered_ = Press("RetryButton");
            break;
        default:
            break;
    }
}

void Autopilot::WriteInput(InputState& state) {
    if (!attached_) return;
    PlayPopups();
    tapper_.WriteTouches(state);
    // From here on the autopilot has the wheel: until it has a car to drive, the car is left alone.
    state.vertical = 0.0f;
    state.horizontal = 0.0f;
    state.held.erase(kNitroKey);
    nitro_ = false;
    throttle_ = steering_ = 0.0f;
    if (!ReadTrack()) return;
    auto level = LevelController::Instance;
    GameObject* carObject = level ? level->car.get() : nullptr;
    if (!carObject || !carObject->activeInHierarchy()) return;
    if (driven_.get() != carObject || !drivenCar_) {
        driven_ = carObject;
        drivenCar_ = carObject->GetComponent<VehicleController>();
    }
    VehicleController* car = drivenCar_.get();
    if (!car) return;

    const float dt = Time::unscaledDeltaTime > 0.0f ? Time::unscaledDeltaTime : 1.0f / 60.0f;
    const Transform& t = carObject->transform();
    const Vector3 position = t.position();
    const float v = car->speed();
    index_ = path_.Nearest(position, index_);
    const PathPoint& here = path_.points()[index_];

    if (reverseSeconds_ > 0.0f) {
        const bool releasing = reverseSeconds_ > kBackOutSeconds - kReleaseBeforeReverse;
        reverseSeconds_ -= dt;
        throttle_ = releasing ? 0.0f : -1.0f;
        steering_ = releasing ? 0.0f : reverseSteer_;
        state.vertical = throttle_;
        state.horizontal = steering_;
        return;
    }

    // Steering towards a point ahead on the line.
    const float lookAhead = LookAhead(v);
    const Vector3 aim = path_.LineAt(here.distance + lookAhead);
    const Vector3 local = t.InverseTransformDirection(aim - position);
    const float alpha = std::atan2(local.x, std::max(local.z, 0.01f));
    const float wheelAngle = std::atan2(2.0f * Wheelbase(*car) * std::sin(alpha), lookAhead) * Mathf::Rad2Deg;
    const float lock = Mathf::Lerp(car->maxSteerAngle, car->highSpeedSteerAngle,
                                   std::fabs(v) / std::max(car->maxSpeed, 1.0f));
    float steer = Mathf::Clamp(wheelAngle / std::max(lock, 1.0f), -1.0f, 1.0f);
    // In the air the wheels do nothing but tip the landing.
    if (car->groundedWheelCount() == 0) steer = 0.0f;

    // Pedals towards the planned speed. The brake pedal is only used while rolling forward at
    // speed: pressed near a standstill it would reverse.
    targetSpeed_ = PlannedSpeed(index_, v);
    const float error = targetSpeed_ - v;
    float pedal = 0.0f;
    if (targetSpeed_ < 0.5f) {
        // Waiting (a gate, a platform): brake while still rolling, then stand on the coast brake.
        pedal = v > 1.0f ? -1.0f : 0.0f;
    } else if (error >= 0.0f) {
        pedal = Mathf::Clamp(0.35f + 0.35f * error, 0.0f, 1.0f);
    } else if (error < -1.0f && v > 4.0f) {
        pedal = Mathf::Clamp(0.25f * error, -1.0f, -0.12f);
    }

    // Held up against something (a wall, a rail) while the level runs: back out.
    const bool driving = level->isCheckingCrash();
    if (driving && targetSpeed_ > 3.0f && std::fabs(v) < kStuckSpeed)
        stuckSeconds_ += dt;
    else
        stuckSeconds_ = 0.0f;
    if (stuckSeconds_ > kStuckSeconds) {
        stuckSeconds_ = 0.0f;
        reverseSeconds_ = kBackOutSeconds;
        // Reversing with the wheel turned the other way swings the nose back to the line.
        reverseSteer_ = -Mathf::Sign(steer) * std::min(1.0f, std::fabs(steer) * 2.0f);
    }

    throttle_ = pedal;
    steering_ = steer;
    state.vertical = pedal;
    state.horizontal = steer;

    // Nitro through the nitro key, pressed only while the HUD's gauge shows it usable.
    // The button is looked for only when nitro is wanted: before the HUD shows it, that search
    // walks every object.
    const bool wanted = pedal > 0.3f && WantsNitro(*car, v, steer);
    const NitroButton* tank = wanted ? FindNitroButton() : nullptr;
    const bool wasPressing = tank && tank->HUDNitro && tank->HUDNitro->pressing;
    if (tank && (wasPressing || tank->usable())) {
        nitro_ = true;
        state.held.insert(kNitroKey);
    }
}

}  // namespace content
