#pragma once

#include <cstdint>

// The player's control scheme: on-screen buttons or the steering wheel.
enum class DriveType : std::int32_t { Button = 0, Steering = 1 };

// The side of the screen that holds the driving controls.
enum class DriveDirect : std::int32_t { Left = 0, Right = 1 };
