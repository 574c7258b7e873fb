/*
 * Turns the first finger's swipes into a wanted angle and height, eases the current ones towards
 * them, and places the camera on a circle round the target, looking at it.
 */
#include "camera/CameraMouseOrbit.h"

#include <cmath>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"

using namespace engine;

void CameraMouseOrbit::Update(Transform& camera, Transform* target, Vector3) {
    if (!camTarget) camTarget = target;
    if (!gameCamera) gameCamera = &camera;
    if (locked || !standartMode) return;

    if (Input::touchCount() > 0) {
        const Touch& touch = Input::GetTouch(0);
        bool overHud = EventSystem::RaycastTop(touch.position) != nullptr;
        if (touch.phase == TouchPhase::Began) swipeOnHud_ = overHud;
        if (!overHud && !swipeOnHud_) {
            if (touch.phase == TouchPhase::Began) {
                lastPos = {touch.position.x, touch.position.y, 0.0f};
            } else if (touch.phase == TouchPhase::Moved) {
                delta = {touch.position.x - lastPos.x, touch.position.y - lastPos.y, 0.0f};
                lastPos = {touch.position.x, touch.position.y, 0.0f};
            }
        }
    }
    if (!target) return;

    xPhaseTarget += delta.x * xSensitivity;
    // A delta.y of 100 lowers the wanted height by 1 unit. It starts at 0, so the first pass lifts
    // it to yMinHeight.
    yPhaseTarget = Mathf::Clamp(yPhaseTarget - delta.y * ySensitivity, yMinHeight, yMaxHeight);
    const float dt = Time::deltaTime;
    // At 60 frames a second each step closes about 1/30 of the remaining gap.
    xPhase = Mathf::Lerp(xPhase, xPhaseTarget, 2.0f * dt);
    yPhase = Mathf::Lerp(yPhase, yPhaseTarget, 2.0f * dt);

    Vector3 centre = target->position();
    targetPosition = centre + Vector3{std::sin(xPhase) * radius, yPhase, std::cos(xPhase) * radius};
    camera.set_position(targetPosition);
    camera.LookAt(centre);
    camera.Translate(Vector3::left() * xShift);
    // Only a Moved touch rewrites delta, so without this reset a resting or lifted finger would
    // keep turning the orbit.
    delta = {};
}
