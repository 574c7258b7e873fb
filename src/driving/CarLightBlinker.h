#pragma once
// Blinks the brake lights when the camera swings round to look at the car's rear or front
// (the garage turntable and the orbit view): a short double blink, then dark.

#include "engine/Object.h"

class CarLights;

class CarLightBlinker : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> Camera;
    bool lastFrameInsideAngle = false;
    engine::Ref<CarLights> _carLight;
    bool checkAngle = false;

    void CarBrakeSwitch(bool active);
    void Update() override;

private:
    engine::Sequence BlinkBrakes();
    engine::Sequence LightsOff();
};
