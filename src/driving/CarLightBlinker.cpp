/*
 * Folds the camera's yaw into a signed angle each frame and starts one light sequence on entering
 * the front or rear zone. Both zones share one flag, which is cleared only between them, where the
 * lights are also held off.
 */
#include "driving/CarLightBlinker.h"

#include <cmath>

#include "driving/CarLights.h"
#include "engine/Time.h"

using namespace engine;

void CarLightBlinker::CarBrakeSwitch(bool active) {
    CarLights* lights = _carLight.get();
    if (!lights) return;
    // Switching off darkens all groups, not just the brake lights.
    if (active)
        lights->Switch(LIGHTTYPE::Brake, true);
    else
        lights->SwitchAll(false);
}

Sequence CarLightBlinker::BlinkBrakes() {
    CarBrakeSwitch(true);
    co_await Wait(0.2f);
    CarBrakeSwitch(false);
    co_await Wait(0.1f);
    CarBrakeSwitch(true);
    co_await Wait(2.0f);
    CarBrakeSwitch(false);
    co_await Wait(0.2f);
}

Sequence CarLightBlinker::LightsOff() {
    for (float wait : {0.2f, 0.2f, 0.1f, 2.0f}) {
        co_await Wait(wait);
        CarBrakeSwitch(false);
    }
}

void CarLightBlinker::Update() {
    if (!checkAngle) return;
    Transform* cam = Camera.get();
    if (!cam) return;
    // A yaw of 350 becomes -10, so its size of 10 falls in the zone below 20, just as a yaw of 10
    // does.
    float yaw = std::fmod(cam->localEulerAngles().y, 360.0f);
    if (yaw > 180.0f) yaw -= 360.0f;
    if (yaw <= -180.0f) yaw += 360.0f;
    const float a = std::fabs(yaw);
    if (a < 20.0f) {
        if (!lastFrameInsideAngle) {
            lastFrameInsideAngle = true;
            StartSequence(BlinkBrakes());
        }
    } else if (a > 160.0f) {
        if (!lastFrameInsideAngle) {
            lastFrameInsideAngle = true;
            StartSequence(LightsOff());
        }
    } else {
        CarBrakeSwitch(false);
        lastFrameInsideAngle = false;
    }
}
