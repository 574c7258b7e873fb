#pragma once
// The nitro tank behind the HUD's nitro button. The tank refills slowly by itself, drains while
// the button is held and is filled at once by a nitro tub. The button can only be pressed once
// the tank holds a quarter of its capacity; a press that has started may drain it to empty.
// The gauge on the button shows the level (its fill) and whether nitro can be used (its
// alpha). The push itself reaches the car through the driving input, which reads this same
// button as its nitro control and writes the car's nitro input.

#include "engine/Object.h"

namespace engine {
class Button;
class Image;
class VehicleController;
}  // namespace engine
class CarExhaust;
class HUDButton;

class NitroButton : public engine::Behaviour {
public:
    static constexpr float kUsableShare = 0.25f;
    // Gauge alpha while the tank is below the usable share (87 / 255).
    static constexpr float kDimAlpha = 0.34117648f;

    engine::Ref<engine::Button> btnNitro;
    engine::Ref<engine::VehicleController> _car;
    engine::Ref<engine::GameObject> fullNitro;
    engine::Ref<engine::Image> imgNormalNitro;
    float nitroAmount = 10.0f;   // capacity, nitro units
    float nitroStep = 0.25f;     // refill, units per second
    float nitroUseStep = 1.0f;   // drain while held, units per second
    float currentNitro = 0.0f;
    bool nitroCollect = false;
    engine::Ref<HUDButton> HUDNitro;
    engine::Ref<CarExhaust> carExhaust;

    // A tub arrived: the tank is full.
    void GetNosTub();
    // The attention pulse of the nitro hint bar.
    void Pulse();

    bool usable() const { return currentNitro >= nitroAmount * kUsableShare; }

    // The tank of the HUD on screen now (enabled and active), or null; kept as the buttons come
    // and go, so readers every frame need no search of the scene.
    static NitroButton* Live();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void FindCar();
    void SetGaugeAlpha();
    void SetFill();
    bool enabledOnce_ = false;
};
