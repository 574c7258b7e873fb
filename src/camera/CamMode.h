#pragma once
// The game's camera requests: Follow (the chase camera, the usual view), Top (the orbit camera),
// Driver (also the chase camera) and LookAt (the finish line's watching camera). The vehicle
// camera rig takes them as they are.

#include "vehicle/VehicleCamera.h"

using CamMode = engine::CamMode;
