#pragma once
// The car's physics: a Bullet raycast vehicle on the car root's Rigidbody, with the wheels
// taken from the WheelCollider components under the root. The game writes the inputs every
// frame and reads the signed speed; the level session resets and pauses the car.
//
//   auto* car = root.GetComponent<VehicleController>();
//   car->throttleInput = 1;            // -1..1, negative drives backwards
//   car->steerInput = -0.5f;           // -1..1, negative steers left
//   float v = car->speed();            // m/s along the car's forward, negative backwards

#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "vehicle/VehicleConfig.h"

namespace engine {

class Rigidbody;
class WheelCollider;
class PhysicsWorld;

class VehicleController : public Component {
public:
    VehicleController();
    ~VehicleController() override;

    // --- Inputs, written by the driving controls (values outside the ranges are clamped) ---
    float throttleInput = 0.0f;   // -1..1; negative drives backwards (after braking to a stop)
    float brakeInput = 0.0f;      // 0..1
    float steerInput = 0.0f;      // -1..1; negative steers left
    float nitroInput = 0.0f;      // 0..1; above 0 the nitro pushes the car forward
    float handbrakeInput = 0.0f;  // 0..1; locks the handbrake wheels

    // The drive direction the driving controls keep on the car: 1 forward, 0 stopped,
    // -1 reverse. The car does not use it itself; it is reset to 0 whenever the car is enabled.
    int driveDirection = 0;

    // Total braking force in newtons at full brake, summed over the braked wheels. The
    // finish line raises it for its automatic stop.
    float maxBrakeForce = 12000.0f;

    // Skid effects: the wheel trigger switches them on while it touches the road; the car
    // sets skidInProgress while a grounded tyre slides with skids enabled.
    bool skidEnabled = false;
    bool skidInProgress = false;

    // What the chase camera reads.
    ViewConfiguration viewConfiguration;

    // Tuning (defaults from VehicleSettings; BuildVehicle copies a car's values in).
    float maxMotorForce = 9000.0f;
    float maxSpeed = 36.0f;
    float maxReverseSpeed = 10.0f;
    float reverseForceRatio = 0.6f;
    float handbrakeForce = 8000.0f;
    float maxSteerAngle = 32.0f;
    float highSpeedSteerAngle = 9.0f;
    float steerSpeed = 4.0f;
    float downforce = 1.2f;

    // --- Readings ---
    // Signed speed along the car's forward, m/s (positive forward, negative backwards).
    float speed() const;
    float speedKmh() const { return speed() * 3.6f; }
    // The steering angle of the steered wheels now, degrees (positive right).
    float currentSteerAngle() const { return steerAngleDeg_; }
    // A simple engine model for the engine sound: current gear (1..) and rpm.
    int gear() const { return gear_; }
    float engineRpm() const { return engineRpm_; }
    static constexpr float kIdleRpm = 900.0f;
    static constexpr float kMaxRpm = 6800.0f;
    int groundedWheelCount() const;
    bool allWheelsGrounded() const;
    const std::vector<WheelCollider*>& wheels() const { return wheels_; }
    Rigidbody* rigidbody() const;

    // --- Control by the level ---
    // Freezes the car exactly where it is (it keeps its pose and will continue with the
    // motion it had); releasing lets it carry on.
    bool paused() const { return paused_; }
    void set_paused(bool pause);
    // Places the car at a pose with all motion cleared: velocities, forces, the springs and
    // the wheels' spin.
    void ResetVehicle(Vector3 position, Vector3 eulerAngles);
    // Looks for WheelColliders under the car again (after adding or removing wheels).
    void RebuildWheels();

    // Hooks.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    struct Impl;
    friend struct VehicleControllerAccess;
    void EnsureVehicle();
    void ReleaseVehicle();
    void ApplyInputs(float dt);
    void ApplyNitro();
    void ApplyBrakeHold(float brakeShare);
    void UpdateEngineModel(float dt);
    void ReadWheels();
    void PoseVisuals();

    std::unique_ptr<Impl> impl_;
    std::vector<WheelCollider*> wheels_;
    float steerAngleDeg_ = 0.0f;
    float steerState_ = 0.0f;
    int gear_ = 1;
    float engineRpm_ = kIdleRpm;
    bool paused_ = false;
    bool pauseMadeKinematic_ = false;
};

}  // namespace engine
