#pragma once
// The one path from the player's controls to the car. Every frame it reads the touch pedals,
// the steering buttons or wheel, the nitro button and the keyboard axes "Horizontal" and
// "Vertical", decides between driving forward, standing and reversing (the brake pedal
// doubles as reverse), lights the brake or reversing lamps, and writes throttle, brake,
// steering and nitro into the car. It also shows the steering buttons or the wheel by the
// player's control type.

#include "core/record/DriveChoice.h"
#include "engine/Object.h"

namespace engine {
class VehicleController;
class VehicleCamera;
}
class CarLights;
class HUDButton;
class HUDSteering;

class HUDInput : public engine::Behaviour {
public:
    // A pedal counts as pressed only above this.
    static constexpr float kPedalThreshold = 0.1f;
    // Below this speed (either way) a released car counts as standing.
    static constexpr float kStandstillSpeed = 2.0f;

    engine::Ref<engine::VehicleController> _car;
    engine::Ref<engine::VehicleCamera> _camera;
    engine::Ref<HUDButton> gasButton;
    engine::Ref<HUDButton> brakeButton;
    engine::Ref<HUDButton> leftButton;
    engine::Ref<HUDButton> rightButton;
    engine::Ref<HUDSteering> steeringWheel;
    engine::Ref<HUDButton> NOSButton;

    float realGas = 0.0f;
    float realBrake = 0.0f;
    float throttleInput = 0.0f;
    float brakeInput = 0.0f;
    float leftInput = 0.0f;
    float rightInput = 0.0f;
    float steeringWheelInput = 0.0f;
    float boostInput = 0.0f;
    float steerKeyboardInput = 0.0f;
    float throtlleKeyboardInput = 0.0f;

    // A DriveType value.
    int HUDType = static_cast<int>(DriveType::Button);
    engine::Ref<CarLights> carLight;

    // Takes over a freshly spawned car (and the scene's car lights).
    void InitCar(engine::GameObject* vehicle);
    // The camera rig's next view (for a HUD control bound to it).
    void OnChangeCamera();
    // Reads the controls and writes the car's inputs.
    void FeedCar();
    // Shows the steering buttons or the wheel.
    void SetHUDType();
    float GetInput(const HUDButton* button) const;

    void OnEnable() override;
    void Update() override;

private:
    bool appliedChoice_ = false;
};
