#include "driving/WheelRoadTester.h"

#include "physics/Collider.h"
#include "vehicle/VehicleController.h"

namespace {
// The trigger rides right under its own car's body, which it must not take for the road.
bool OwnCar(const engine::VehicleController& car, const engine::Collider& other) {
    const engine::Rigidbody* body = other.attachedRigidbody();
    return body && body == car.rigidbody();
}
}  // namespace

void WheelRoadTester::OnTriggerEnter(engine::Collider& other) {
    if (auto* car = vehicle.get(); car && !OwnCar(*car, other)) car->skidEnabled = true;
}

void WheelRoadTester::OnTriggerStay(engine::Collider& other) {
    if (auto* car = vehicle.get(); car && !OwnCar(*car, other)) car->skidEnabled = true;
}

void WheelRoadTester::OnTriggerExit(engine::Collider& other) {
    if (auto* car = vehicle.get(); car && !OwnCar(*car, other)) {
        car->skidEnabled = false;
        car->skidInProgress = false;
    }
}
