#pragma once
// The twelve cars of the catalog as drivable templates "Car/" + carSource: a body built from
// boxes in the car's colours, wheels that turn and steer, the three light groups, and the
// car's own tuning on top of the ordinary road car's. Each car also has its garage show car
// "Car/CarGarage/" + carSource: the same model without physics, with a "View" point.

#include <optional>
#include <string_view>

#include "engine/Object.h"
#include "vehicle/VehicleConfig.h"

namespace content {

void RegisterCars();

// The look of a car without its physics (a turntable's car): body, lights and resting wheels
// under `root`. False for a name that is not a car.
bool BuildCarLook(engine::GameObject& root, std::string_view carSource);

// The tuning a car template is built with, or nothing for a name that is not a car.
std::optional<engine::VehicleSettings> CarTuning(std::string_view carSource);

}  // namespace content
