#pragma once
// The chase camera: behind the car along the way it is travelling, at a height and distance
// that ease between the car's cruising values and wider nitro values as it speeds up, and up
// to a fixed height when the car tips its nose down a drop.

#include "engine/Object.h"
#include "vehicle/VehicleCamera.h"

namespace engine {
class Rigidbody;
}

class CameraSmoothFollow : public engine::VehicleCameraMode {
public:
    // Above this speed (units per second) the camera pulls back to the nitro view.
    static constexpr float kNitroViewSpeed = 18.0f;
    // Nose down by more than this (degrees), the camera rises to kDropHeight.
    static constexpr float kDropPitch = 10.0f;
    static constexpr float kDropHeight = 5.0f;
    // The cruising height settles this much faster than the distance.
    static constexpr float kDefaultHeightRate = 1.618f;
    // Estimated ground speed below which the heading is kept (a car standing or crawling).
    static constexpr float kHeadingSpeed = 1.0f;

    float distance = 10.0f;
    float height = 5.0f;
    float viewHeightRatio = 0.5f;
    float heightDamping = 2.0f;
    float rotationDamping = 6.0f;
    bool followVelocity = true;
    float velocityDamping = 5.0f;
    engine::Vector3 m_smoothLastPos;
    engine::Vector3 m_smoothVelocity;
    float m_smoothTargetAngle = 0.0f;
    engine::Ref<engine::Rigidbody> mRigidBody;
    // Until a car's view values arrive the camera keeps to its own distance and height.
    float mDefaultDistance = 10.0f;
    float mDefaultHeight = 5.0f;
    float mNosDistance = 10.0f;
    float mNosHeight = 5.0f;

    void SetViewConfiguration(const engine::ViewConfiguration& config) override;
    void Reset(engine::Transform& camera, engine::Transform* target, engine::Vector3 targetOffset) override;
    void Update(engine::Transform& camera, engine::Transform* target, engine::Vector3 targetOffset) override;
};
