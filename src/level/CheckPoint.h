#pragma once
// A checkpoint on the track: the first time the car passes it, it becomes the revive point.

#include "engine/Math.h"
#include "engine/Object.h"

class CheckPoint : public engine::Behaviour {
public:
    // Set by the scene author: the spinning marker above the checkpoint.
    engine::Ref<engine::Transform> CheckpointCoin;

    static constexpr float kSpinDegreesPerSecond = 350.0f;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Not yet passed.
    bool isActive() const { return isActived; }

private:
    bool isActived = false;
    engine::YawTurn spin_;
};
