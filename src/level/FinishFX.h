#pragma once
// A trigger near the finish that lights the finish line's border effect as the car comes in.

#include "engine/Object.h"

class FinishFX : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> FinishLineBorderVfx;

    void OnTriggerEnter(engine::Collider& other) override;
};
