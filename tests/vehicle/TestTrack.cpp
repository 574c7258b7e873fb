/*
 * Builds simple collider tracks and a drivable car, then advances the engine in fixed steps of
 * kStep. SpawnCar poses the root before building the vehicle on it and uses Drive to let it
 * settle. Drive and ReachSpeed both step through Engine::Tick, so simulated time depends on the
 * step count and not on the clock.
 */
#include "TestTrack.h"

#include <cmath>

#include "engine/Rendering.h"
#include "engine/Engine.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "vehicle/VehicleBuilder.h"
#include "vehicle/VehicleController.h"

using namespace engine;

namespace vehicle_test {

GameObject& FlatGround(float size) {
    auto* ground = GameObject::Create("Ground");
    // The box is 1 high and centred at -0.5, which puts its top at y = 0.
    ground->AddComponent<BoxCollider>(Vector3{size, 1.0f, size}, Vector3{0, -0.5f, 0});
    return *ground;
}

GameObject& Slope(float degrees, float length) {
    auto* slope = GameObject::Create("Slope");
    // The negative pitch raises the +Z end.
    slope->transform().set_eulerAngles({-degrees, 0, 0});
    slope->AddComponent<BoxCollider>(Vector3{40.0f, 1.0f, length}, Vector3{0, -0.5f, 0});
    return *slope;
}

GameObject& Ramp(float degrees, float startZ, float length, float width) {
    // At 10 degrees and length 8 the wedge is about 1.41 high.
    float height = length * std::tan(degrees * Mathf::Deg2Rad);
    auto* ramp = GameObject::Create("Ramp");
    // Shifting by half the length puts the low edge at startZ.
    ramp->transform().set_position({0, 0, startZ + length * 0.5f});
    ramp->AddComponent<MeshCollider>(Mesh::Wedge({width, height, length}));
    return *ramp;
}

Vector3 TestCar::position() const { return root->transform().position(); }
Vector3 TestCar::up() const { return root->transform().up(); }
float TestCar::speed() const { return car->speed(); }

void TestCar::Drive(float seconds, const std::function<void()>& each) const {
    // Rounding keeps float error in the division from dropping a step.
    int steps = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < steps; ++i) {
        if (each) each();
        Engine::Tick(kStep);
    }
}

// The throttle is released on success and on timeout alike.
bool TestCar::ReachSpeed(float target, float limit) const {
    car->throttleInput = 1.0f;
    car->brakeInput = 0.0f;
    for (int i = 0; i < static_cast<int>(limit / kStep); ++i) {
        if (car->speed() >= target) {
            car->throttleInput = 0.0f;
            return true;
        }
        Engine::Tick(kStep);
    }
    car->throttleInput = 0.0f;
    return false;
}

TestCar SpawnCar(Vector3 position, Vector3 euler, float settleSeconds, const VehicleSettings& settings) {
    TestCar t;
    t.root = GameObject::Create("Car");
    t.root->transform().set_position(position);
    t.root->transform().set_eulerAngles(euler);
    t.car = &BuildVehicle(*t.root, settings);
    t.body = t.root->GetComponent<Rigidbody>();
    t.Drive(settleSeconds);
    return t;
}

}  // namespace vehicle_test
