#pragma once
// The clock starter: a trigger across the road just after the start line. The level clock
// runs from the moment the car crosses it.

#include "engine/Object.h"

class TimeStarter : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};
