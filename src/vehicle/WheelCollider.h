#pragma once
// One wheel of a car: a suspension ray cast down from where the wheel sits, simulated by the
// car's VehicleController. The component lives on a child object of the car placed at the
// wheel centre (spring fully extended); it holds the wheel's settings and reports what the
// wheel is doing for the effects and the renderer.

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class VehicleController;

class WheelCollider : public Component {
public:
    // Settings, read by the car when it builds its wheels (changes apply on the next step).
    float radius = 0.36f;
    float suspensionDistance = 0.3f;  // spring length at full extension, metres
    float suspensionStiffness = 30.0f;
    float dampingCompression = 3.3f;
    float dampingRelaxation = 4.4f;
    float friction = 1.5f;
    float rollInfluence = 0.08f;
    bool steer = false;      // turned by the steering input
    bool motor = true;       // driven by the throttle
    bool brake = true;       // braked by the brake input
    bool handbrake = false;  // braked by the handbrake input
    // Optional model that the car poses every frame (spring travel, steering, spin).
    Ref<Transform> visual;

    // State, written by the car after every physics step.
    bool isGrounded() const { return grounded_; }
    // 0 at full extension, 1 fully compressed.
    float compression() const { return compression_; }
    // Steering angle in degrees (positive to the right).
    float steerAngle() const { return steerAngleDeg_; }
    // Spin of the wheel about its axle in degrees, 0..360; grows while rolling forward.
    float rotation() const { return rotationDeg_; }
    // Revolutions per minute, signed (positive rolling forward).
    float rpm() const { return rpm_; }
    // How much the tyre is sliding: 0 gripping, 1 fully sliding.
    float slip() const { return slip_; }
    Vector3 contactPoint() const { return contactPoint_; }
    Vector3 contactNormal() const { return contactNormal_; }
    // World pose of the wheel centre and orientation, for drawing the wheel.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;

private:
    friend class VehicleController;
    bool grounded_ = false;
    float compression_ = 0.0f;
    float steerAngleDeg_ = 0.0f;
    float rotationDeg_ = 0.0f;
    float rpm_ = 0.0f;
    float slip_ = 0.0f;
    Vector3 contactPoint_;
    Vector3 contactNormal_ = Vector3::up();
    Vector3 worldPosition_;
    Quaternion worldRotation_;
    bool hasPose_ = false;
};

}  // namespace engine
