#include "camera/SuccessCameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/Time.h"

using namespace engine;

void SuccessCameraController::Measure(Transform& target) {
    measured_ = &target;
    bool any = false;
    Bounds box;
    for (MeshRenderer* r : target.gameObject().GetComponentsInChildren<MeshRenderer>()) {
        const Bounds b = r->worldBounds();
        if (!any) {
            box = b;
            any = true;
        } else {
            box.Encapsulate(b.min());
            box.Encapsulate(b.max());
        }
    }
    if (!any) {
        centreLocal_ = Vector3(0, 0.5f, 0);
        radius_ = 2.5f;
        return;
    }
    centreLocal_ = target.InverseTransformPoint(box.center);
    radius_ = std::max(box.extents.magnitude(), 0.5f);
}

Vector3 SuccessCameraController::LookPoint() {
    Transform* target = Target.get();
    if (!target) return transform().position();
    if (measured_.get() != target) Measure(*target);
    return target->TransformPoint(centreLocal_);
}

Vector3 SuccessCameraController::GoalPosition() {
    Transform* target = Target.get();
    if (!target) return transform().position();
    const Vector3 centre = LookPoint();
    // The narrower of the two fields of view decides how far back the whole car fits.
    float vertical = 60.0f;
    if (auto* camera = GetComponent<Camera>()) vertical = camera->fieldOfView;
    const float aspect = static_cast<float>(std::max(Input::screenWidth, 1)) / static_cast<float>(std::max(Input::screenHeight, 1));
    const float halfVertical = vertical * 0.5f * Mathf::Deg2Rad;
    const float halfHorizontal = std::atan(std::tan(halfVertical) * aspect);
    const float halfAngle = std::min(halfVertical, halfHorizontal);
    const float distance = radius_ * kMargin / std::sin(halfAngle);
    distance_ = distance;
    // The car's heading on the ground: a car stopped on a slope is still viewed from its side.
    Vector3 forward = target->forward();
    forward.y = 0.0f;
    if (forward.sqrMagnitude() < 1e-6f) forward = Vector3::forward();
    forward = forward.normalized();
    const Vector3 right = Vector3::Cross(Vector3::up(), forward).normalized();
    const Vector3 direction =
        (right * kViewDirection.x + Vector3::up() * kViewDirection.y + forward * kViewDirection.z).normalized();
    return centre + direction * distance;
}

void SuccessCameraController::LateUpdate() {
    Transform* target = Target.get();
    if (!target || !isPlayCameraEffect) return;
    const Vector3 goal = GoalPosition();
    Vector3 next = Vector3::Lerp(transform().position(), goal, Mathf::Clamp01(Time::deltaTime));
    // The glide from the chase view behind the car to the front goes round the car, never
    // closer than the distance that shows all of it.
    const Vector3 centre = LookPoint();
    Vector3 out = next - centre;
    if (out.magnitude() < distance_) {
        if (out.sqrMagnitude() < 1e-6f) out = goal - centre;
        next = centre + out.normalized() * distance_;
    }
    transform().set_position(next);
    transform().LookAt(centre);
}
