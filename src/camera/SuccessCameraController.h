#pragma once
// The close-up after the finish: the camera glides in front of and to the right of the
// stopped car, a little above it, and keeps looking at it. How far away it settles follows
// the car's size and the camera's field of view, so the whole car is in the picture whatever
// its length; the side it views from follows the car's heading.

#include "engine/Math.h"
#include "engine/Object.h"

class SuccessCameraController : public engine::Behaviour {
public:
    // The direction the camera settles in, in the car's own axes (right, up, forward): ahead
    // of the car and to its right, looking back at it from a little above.
    static constexpr engine::Vector3 kViewDirection{0.55f, 0.45f, 0.85f};
    // Room left round the car in the picture.
    static constexpr float kMargin = 1.15f;

    bool isPlayCameraEffect = false;
    engine::Ref<engine::Transform> Target;
    engine::Vector3 prePosition;
    // Written by the finish sequence; the close-up does not turn round the car.
    bool rotateAround = false;

    // Where the camera settles for the current target, and the point it looks at.
    engine::Vector3 GoalPosition();
    engine::Vector3 LookPoint();

    // After the car has moved this frame.
    void LateUpdate() override;

private:
    // The car's extent, measured once per target: its centre in the car's own frame and the
    // radius of a ball round it.
    void Measure(engine::Transform& target);
    engine::Ref<engine::Transform> measured_;
    engine::Vector3 centreLocal_;
    float radius_ = 2.5f;
    float distance_ = 0.0f;
};
