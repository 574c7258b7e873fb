#pragma once
// Turns a bare object into a drivable car: Rigidbody, chassis BoxCollider (the object is
// tagged "Player"), one WheelCollider child per wheel, the VehicleController and its engine
// sound. Car templates call it with their own settings, then add their looks and effects.
//
//   auto* root = engine::GameObject::Create("Car");
//   engine::VehicleController& car = engine::BuildVehicle(*root, engine::VehicleSettings{});

#include "engine/Object.h"
#include "vehicle/VehicleConfig.h"

namespace engine {

class VehicleController;

VehicleController& BuildVehicle(GameObject& root, const VehicleSettings& settings = {});

}  // namespace engine
