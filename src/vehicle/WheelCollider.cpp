#include "vehicle/WheelCollider.h"

namespace engine {

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    if (hasPose_) {
        position = worldPosition_;
        rotation = worldRotation_;
        return;
    }
    // Not simulated yet: where the wheel was placed.
    position = transform().position();
    rotation = transform().rotation();
}

}  // namespace engine
