#pragma once
// The camera rig of the vehicle package. It sits on the camera object, follows one target
// (a car) and drives the camera through one of four modes, in this order:
//
//   0 attach-to     the camera rides on the car (a driver's or bonnet view)
//   1 smooth follow the chase camera (the game installs its own)
//   2 orbit         a camera circling the car under the player's finger (the game's own)
//   3 look-at       the camera stays where it is and turns to watch the car
//
// Every frame, after all Update work of the scene, the rig picks up a changed target, works
// out the target offset and calls the current mode. A mode change is carried out on the next
// frame: the old mode's disable step, then the new mode's enable and reset steps. Enabling the
// rig initialises every mode and enables and resets the current one, so each re-enabling
// restarts the chase camera from the car's heading. While the rig is disabled it leaves the
// camera alone for others to move.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "vehicle/VehicleConfig.h"

namespace engine {

class Rigidbody;

// What the game asks the rig for. Follow and Driver both mean the chase camera.
enum class CamMode : std::int32_t { Follow = 0, Top = 1, Driver = 2, LookAt = 3 };

// A way of moving the camera. The rig calls the steps; a mode overrides the ones it needs.
// `target` may be null (no car yet); `targetOffset` is a world-space vector the rig adds to the
// target's position to get the point the camera is interested in.
class VehicleCameraMode {
public:
    virtual ~VehicleCameraMode() = default;
    // The followed car's view configuration, whenever the rig takes a new target (and when the
    // chase camera is asked for).
    virtual void SetViewConfiguration(const ViewConfiguration& config) {}
    virtual void Initialize(Transform& camera) {}
    virtual void OnEnable(Transform& camera, Transform* target, Vector3 targetOffset) {}
    virtual void Reset(Transform& camera, Transform* target, Vector3 targetOffset) {}
    virtual void Update(Transform& camera, Transform* target, Vector3 targetOffset) {}
    virtual void OnDisable(Transform& camera, Transform* target, Vector3 targetOffset) {}
};

// The camera rides along at a point fixed to the car, looking where the car looks.
class CameraAttachTo : public VehicleCameraMode {
public:
    // Where on the car the camera sits (car's local space) when no attachment point is given.
    Vector3 localPosition{0.0f, 1.25f, 0.1f};
    // An object on the car (a driver's head, a bonnet mount) the camera sticks to instead.
    Ref<Transform> attachTarget;
    void Update(Transform& camera, Transform* target, Vector3 targetOffset) override;
};

// The camera holds its place and turns smoothly to keep the car in the middle of the view.
class CameraLookAt : public VehicleCameraMode {
public:
    // How quickly the view swings onto the car (per second).
    float damping = 6.0f;
    void Reset(Transform& camera, Transform* target, Vector3 targetOffset) override;
    void Update(Transform& camera, Transform* target, Vector3 targetOffset) override;
};

class VehicleCamera : public Component {
public:
    static constexpr int kAttachTo = 0;
    static constexpr int kSmoothFollow = 1;
    static constexpr int kOrbit = 2;
    static constexpr int kLookAt = 3;
    static constexpr int kModeCount = 4;

    VehicleCamera();
    ~VehicleCamera() override;

    // The followed object (the car's root).
    Ref<Transform> target;
    // Index of the current mode. Written by SetCamera and NextCameraMode; a value out of range
    // is wrapped into range.
    int currentMode = kSmoothFollow;
    // Keyboard shortcut for the next mode (KeyCode::None switches it off).
    KeyCode nextModeKey = KeyCode::C;
    // Added to the target's position: the car's centre of mass when it has a body, lifted by
    // this much (world up).
    float targetHeight = 0.0f;

    // Puts a mode into a slot (the game installs its chase and orbit cameras). A mode
    // installed into a running rig is initialised at once and, when it is the current one,
    // enabled and reset.
    void SetMode(int index, std::unique_ptr<VehicleCameraMode> mode);
    VehicleCameraMode* mode(int index) const;
    template <class T>
    T* GetMode() const {
        for (const auto& m : modes_)
            if (auto* t = dynamic_cast<T*>(m.get())) return t;
        return nullptr;
    }

    // Top: orbit; LookAt: look-at; anything else: the chase camera, which also takes the
    // target car's view configuration again.
    void SetCamera(CamMode request);
    // The next mode in order, wrapping after the last; only while the rig is enabled.
    void NextCameraMode();

    Vector3 targetOffset() const { return targetOffset_; }
    // The body of the current target, if it has one.
    Rigidbody* targetRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

private:
    void AcquireTarget();
    void ComputeTargetOffset();
    int WrappedMode() const;
    bool running() const { return running_; }

    std::array<std::unique_ptr<VehicleCameraMode>, kModeCount> modes_;
    Ref<Transform> acquiredTarget_;
    Ref<Rigidbody> targetBody_;
    Vector3 targetOffset_;
    int lastMode_ = -1;
    bool running_ = false;  // between OnEnable and OnDisable
};

}  // namespace engine
