#pragma once
// Test tracks built in code and a car on them, stepped one physics step per frame.

#include <functional>

#include "engine/Math.h"
#include "engine/Object.h"
#include "support/TestWorld.h"
#include "vehicle/VehicleConfig.h"

namespace engine {
class VehicleController;
class Rigidbody;
}  // namespace engine

namespace vehicle_test {

constexpr float kStep = 0.02f;

// A flat road: a big box whose top is at y = 0.
engine::GameObject& FlatGround(float size = 1200.0f);
// A plane tilted up along +Z by `degrees`, its surface through the origin.
engine::GameObject& Slope(float degrees, float length = 200.0f);
// A wedge ramp (triangle mesh) rising along +Z by `degrees`, starting at z = startZ on y = 0.
engine::GameObject& Ramp(float degrees, float startZ, float length = 8.0f, float width = 8.0f);

struct TestCar {
    engine::GameObject* root = nullptr;
    engine::VehicleController* car = nullptr;
    engine::Rigidbody* body = nullptr;

    engine::Vector3 position() const;
    engine::Vector3 up() const;
    float speed() const;
    // Runs whole physics steps; `each` (if set) runs before every step.
    void Drive(float seconds, const std::function<void()>& each = {}) const;
    // Holds the throttle until the car moves at `target` m/s (gives up after `limit` seconds).
    bool ReachSpeed(float target, float limit = 15.0f) const;
};

// Builds a car with the default settings at a pose and lets it settle on its springs.
TestCar SpawnCar(engine::Vector3 position, engine::Vector3 euler = {}, float settleSeconds = 1.0f,
                 const engine::VehicleSettings& settings = {});

}  // namespace vehicle_test
