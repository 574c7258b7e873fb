/*
 * Merges touch and keyboard readings into one set of car inputs per frame. Update does nothing
 * until a car is set; then FeedCar sums the sources, runs a three-state machine (1 forward, 0
 * standing, -1 reverse) and writes pedals and lamps, and SetHUDType shows the matching steering
 * control. The state is kept in the car's driveDirection, so other code that writes it steers the
 * next frame's decision.
 */
#include "driving/HUDInput.h"

#include <cmath>

#include "core/GameController.h"
#include "driving/CarLights.h"
#include "driving/HUDButton.h"
#include "driving/HUDSteering.h"
#include "engine/Input.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehicleController.h"

using namespace engine;

namespace {
// What this frame's pedals ask of the lamps; Unchanged leaves them as an earlier frame set them.
enum class Lights { Unchanged, AllOff, BrakeOn, ReversingOn };
}

void HUDInput::InitCar(GameObject* vehicle) {
    if (!vehicle) return;
    _car = vehicle->GetComponent<VehicleController>();
    if (!_car) _car = vehicle->GetComponentInChildren<VehicleController>(true);
    carLight = FindObjectOfType<CarLights>(true);
}

void HUDInput::OnChangeCamera() {
    if (VehicleCamera* rig = _camera.get()) rig->NextCameraMode();
}

float HUDInput::GetInput(const HUDButton* button) const { return button ? button->input : 0.0f; }

void HUDInput::OnEnable() {
    // The stored choice is copied on the first enable alone, so a HUDType set later survives the
    // object being switched off and on.
    if (appliedChoice_) return;
    appliedChoice_ = true;
    if (GameController* game = GameController::Instance.get())
        if (game->_player) HUDType = static_cast<int>(game->_player->driveType);
}

void HUDInput::Update() {
    if (!_car) return;
    FeedCar();
    SetHUDType();
}

void HUDInput::FeedCar() {
    VehicleController* car = _car.get();
    if (!car) return;

    steerKeyboardInput = Mathf::Clamp(Input::GetAxis("Horizontal"), -1.0f, 1.0f);
    throtlleKeyboardInput = Mathf::Clamp(Input::GetAxis("Vertical"), -1.0f, 1.0f);

    leftInput = GetInput(leftButton.get());
    rightInput = GetInput(rightButton.get());
    boostInput = Mathf::Clamp(GetInput(NOSButton.get()), 0.0f, 1.0f);
    if (HUDSteering* wheel = steeringWheel.get()) steeringWheelInput = wheel->input;

    realGas = GetInput(gasButton.get());
    realBrake = GetInput(brakeButton.get());
    // The axis feeds one pedal at a time, on top of the touch button: -0.6 with no button held
    // gives realBrake 0.6 and leaves realGas at 0.
    if (throtlleKeyboardInput > 0.0f)
        realGas += throtlleKeyboardInput;
    else
        realBrake += std::fabs(throtlleKeyboardInput);

    const bool gas = realGas > kPedalThreshold;
    const bool brake = realBrake > kPedalThreshold;
    const float v = car->speed();
    int direction = car->driveDirection;
    Lights lights = Lights::AllOff;

    // Pedals through, unless the table below says otherwise.
    throttleInput = realGas;
    brakeInput = realBrake;
    switch (direction) {
        case 0:  // standing
            if (gas) {
                direction = 1;
            } else if (brake) {
                // Reversing is a negative throttle: a full brake pedal gives throttle -1 and brake
                // 0.
                throttleInput = -realBrake;
                brakeInput = 0.0f;
                lights = Lights::ReversingOn;
                direction = -1;
            }
            break;
        // While the brake is held the state stays 1 even at speed 0. Reversing therefore needs the
        // pedal released below speed 2, which leads to standing, and then pressed again.
        case 1:  // forward: the brake pedal only brakes
            if (gas) break;
            if (brake) {
                lights = Lights::BrakeOn;
            } else if (v < kStandstillSpeed) {
                throttleInput = brakeInput = 0.0f;
                lights = Lights::Unchanged;
                direction = 0;
            }
            break;
        case -1:  // reverse: the gas pedal brakes until the car has all but stopped
            if (gas) {
                throttleInput = 0.0f;
                brakeInput = realGas;
                lights = Lights::BrakeOn;
                // At speed -5 the gas pedal keeps braking in state -1. At -1.5 this frame still
                // brakes, but the state becomes 0, and gas still held drives forward from the next
                // frame.
                direction = v > -kStandstillSpeed ? 0 : -1;
            } else if (brake) {
                throttleInput = -realBrake;
                brakeInput = 0.0f;
                lights = Lights::ReversingOn;
            } else if (v > -kStandstillSpeed) {
                throttleInput = brakeInput = 0.0f;
                lights = Lights::Unchanged;
                direction = 0;
            }
            break;
        default:  // a value nobody should have written: coast, and leave it for its writer
            throttleInput = brakeInput = 0.0f;
            break;
    }
    car->driveDirection = direction;

    if (CarLights* lamps = carLight.get()) {
        switch (lights) {
            case Lights::Unchanged: break;
            case Lights::AllOff: lamps->SwitchAll(false); break;
            case Lights::BrakeOn: lamps->Switch(LIGHTTYPE::Brake, true); break;
            case Lights::ReversingOn: lamps->Switch(LIGHTTYPE::Reserve, true); break;
        }
    }

    car->throttleInput = throttleInput;
    car->brakeInput = brakeInput;
    // Left counts negative, so holding both buttons cancels out. The sources add up: keyboard 0.5
    // and wheel 0.25 give 0.75.
    car->steerInput = steerKeyboardInput + steeringWheelInput + (rightInput - leftInput);
    car->nitroInput = boostInput;
}

// Runs every frame, so a changed HUDType shows without a further call; a value that is neither of
// the two leaves the controls as they are.
void HUDInput::SetHUDType() {
    auto show = [](const auto& control, bool visible) {
        if (auto* c = control.get()) c->gameObject().SetActive(visible);
    };
    if (HUDType == static_cast<int>(DriveType::Steering)) {
        show(leftButton, false);
        show(rightButton, false);
        show(steeringWheel, true);
    } else if (HUDType == static_cast<int>(DriveType::Button)) {
        show(leftButton, true);
        show(rightButton, true);
        show(steeringWheel, false);
    }
}
