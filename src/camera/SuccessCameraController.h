#pragma once
// The close-up after the finish: the camera glides to a point just above, right of and
// behind the stopped car and keeps looking at it.

#include "engine/Object.h"

class SuccessCameraController : public engine::Behaviour {
public:
    // Where the camera settles, from the car along the world axes.
    static constexpr engine::Vector3 kViewOffset{0.5f, 1.5f, 2.5f};
    static constexpr engine::Vector3 kLookOffset{0.0f, 0.5f, 0.0f};

    bool isPlayCameraEffect = false;
    engine::Ref<engine::Transform> Target;
    engine::Vector3 prePosition;
    // Written by the finish sequence; the close-up does not turn round the car.
    bool rotateAround = false;

    // After the car has moved this frame.
    void LateUpdate() override;
};
