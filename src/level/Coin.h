#pragma once
// A coin on the track. The behaviour sits on a child of the coin piece, next to the coin's box
// trigger; the coin's look, which spins, may sit on a child of its own. Touching it collects it; with the coin magnet boost a coin that is on screen and
// near the car flies to the car by itself.

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine {
class MeshRenderer;
}

class Coin : public engine::Behaviour {
public:
    // Set by the scene author: what the camera must see for the coin to spin and fly, and what spins.
    engine::Ref<engine::MeshRenderer> coinRenderer;

    static constexpr float kSpinDegreesPerSecond = 350.0f;
    static constexpr float kMagnetRadius = 10.0f;
    static constexpr float kCollectDistance = 2.0f;
    static constexpr float kFlightSeconds = 0.7f;
    // The coin aims at this point above the car's origin.
    static constexpr engine::Vector3 kFlightAim{0.0f, 1.0f, 0.0f};

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;

    bool isPicked() const { return picked; }
    bool isFlying() const { return isMove; }

private:
    void Collect();

    engine::Vector3 carPosition;
    bool picked = false;
    float coinRadius = kMagnetRadius;
    float coinCollect = kCollectDistance;
    bool isMove = false;
    engine::Tween flight_;
    engine::YawTurn spin_;
};
