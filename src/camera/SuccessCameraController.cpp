#include "camera/SuccessCameraController.h"

#include "engine/Time.h"

using namespace engine;

void SuccessCameraController::LateUpdate() {
    Transform* target = Target.get();
    if (!target || !isPlayCameraEffect) return;
    Vector3 goal = target->position() + kViewOffset;
    transform().set_position(Vector3::Lerp(transform().position(), goal, Mathf::Clamp01(Time::deltaTime)));
    transform().LookAt(target->position() + kLookOffset);
}
