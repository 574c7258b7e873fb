/*
 * Turns the object either by its own spin or by the pointer, never both in one frame's Update and
 * drag state: LateUpdate reads the pointer and leaves a direction, a speed and the _rotate flag,
 * which Update uses in the next frame.
 */
#include "garage/GarageCarController.h"

#include <cmath>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"

using namespace engine;

namespace {

// The primary pointer: the mouse's left button, or on a touch screen the first finger.
struct Pointer {
    bool held = false;
    bool down = false;
    Vector3 position;
};

Pointer Primary() {
    Pointer p;
    if (Input::GetMouseButton(0) || Input::GetMouseButtonDown(0)) {
        p.held = Input::GetMouseButton(0);
        p.down = Input::GetMouseButtonDown(0);
        p.position = Vector3(Input::mousePosition().x, Input::mousePosition().y, 0);
        return p;
    }
    if (Input::touchCount() > 0) {
        const Touch& t = Input::GetTouch(0);
        p.held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        p.down = t.phase == TouchPhase::Began;
        p.position = Vector3(t.position.x, t.position.y, 0);
    }
    return p;
}

bool PointerOverUi() {
    EventSystem* events = EventSystem::current.get();
    return events && events->IsPointerOverGameObject();
}

}  // namespace

void GarageCarController::OnEnable() { _speed = MinSpeed; }

void GarageCarController::Turn(float degrees) {
    // The turntable spins about its own up axis, whatever way the garage has it tilted.
    Transform& t = transform();
    // The new turn goes on the left because t.up() is a world-space axis.
    t.set_rotation(Quaternion::AngleAxis(degrees, t.up()) * t.rotation());
}

void GarageCarController::Update() {
    if (!AutoRotate || !_rotate) return;
    // From 10 down to 0.5 at 0.08 a frame takes 119 frames.
    if (_speed > MinSpeed) _speed = std::max(MinSpeed, _speed - Friction);
    Turn(Time::timeScale * _speed * static_cast<float>(_direction));
}

void GarageCarController::LateUpdate() {
    if (PointerOverUi()) {
        _rotate = true;
        return;
    }
    const Pointer p = Primary();
    // Starting from the press point makes the first dx zero.
    if (p.down) _downPoint = p.position;
    if (!p.held) {
        _rotate = true;
        return;
    }
    const float dx = _downPoint.x - p.position.x;
    _direction = _downPoint.x <= p.position.x ? -1 : 1;
    Turn(dx / 6.0f);
    // A drag of 30 pixels to the right in one frame turns by -5 degrees and leaves speed 6,
    // direction -1.
    _speed = std::max(std::min(std::fabs(dx) / 5.0f, MaxSpeed), MinSpeed);
    // The next dx is thus one frame's movement, not the whole drag.
    _downPoint = p.position;
    _rotate = false;
}
