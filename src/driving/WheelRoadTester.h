#pragma once
// A trigger under the car's wheels: while it touches something the car may leave skid marks and
// squeal; the car itself decides when a tyre really slides.

#include "engine/Object.h"

namespace engine {
class VehicleController;
}

class WheelRoadTester : public engine::Behaviour {
public:
    engine::Ref<engine::VehicleController> vehicle;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};
