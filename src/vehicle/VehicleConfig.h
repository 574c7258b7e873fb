#pragma once
// Per-car settings: the chase camera's view configuration and the tuning a car template is
// built from. The values here are the defaults of an ordinary road car; each car template
// overrides what makes it feel different.

#include <array>
#include <string>

#include "engine/Math.h"

namespace engine {

// What the chase camera reads from the car it follows. Distances and heights are metres
// behind and above the car; the dampings are per-second rates.
struct ViewConfiguration {
    float viewDistance = 6.5f;
    float viewHeight = 2.6f;
    float viewHeightRatio = 0.5f;
    float heightDamping = 2.0f;
    float rotationDamping = 3.0f;
    // The camera eases to these while the car is slower than the nitro speed ...
    float defaultDistance = 6.5f;
    float defaultHeight = 2.6f;
    // ... and to these when it is faster (nitro, long straights).
    float nitroDistance = 8.0f;
    float nitroHeight = 2.2f;
};

// One wheel of a car template. Positions are in the car root's local space: x right, y up,
// z forward. The position is the wheel centre with the spring fully extended.
struct WheelSettings {
    std::string name;
    engine::Vector3 position;
    bool steer = false;
    bool motor = true;
    bool brake = true;
    bool handbrake = false;
};

struct VehicleSettings {
    // Body.
    float mass = 1200.0f;
    float drag = 0.05f;
    float angularDrag = 0.5f;
    // The chassis box sits above the root; the centre of mass is kept low (near the axles)
    // so hard cornering cannot lever the car over.
    engine::Vector3 chassisCenter{0.0f, 0.75f, 0.0f};
    engine::Vector3 chassisSize{1.8f, 0.8f, 4.2f};
    engine::Vector3 centerOfMass{0.0f, 0.35f, 0.05f};

    // Wheels (front left, front right, rear left, rear right by default).
    std::array<WheelSettings, 4> wheels{{
        {"WheelFL", {-0.82f, 0.36f, 1.35f}, true, true, true, false},
        {"WheelFR", {0.82f, 0.36f, 1.35f}, true, true, true, false},
        {"WheelRL", {-0.82f, 0.36f, -1.30f}, false, true, true, true},
        {"WheelRR", {0.82f, 0.36f, -1.30f}, false, true, true, true},
    }};
    float wheelRadius = 0.36f;
    // Spring length at full extension, metres.
    float suspensionDistance = 0.3f;
    // Spring rate per unit of car mass (N per metre per kg): 4 wheels at 30 settle ~8 cm.
    float suspensionStiffness = 30.0f;
    float suspensionCompressionDamping = 3.3f;
    float suspensionRelaxationDamping = 4.4f;
    // Tyre grip: friction coefficient of a wheel against the road.
    float wheelFriction = 1.5f;
    // Share of the sideways tyre force that tilts the body: small keeps cars on their wheels.
    float rollInfluence = 0.08f;

    // Drive.
    float maxMotorForce = 9000.0f;      // newtons at the wheels, summed over the driven wheels
    float maxSpeed = 36.0f;             // m/s forward
    float maxReverseSpeed = 10.0f;      // m/s backwards
    float reverseForceRatio = 0.6f;     // reverse pulls with this share of the forward force
    float maxBrakeForce = 12000.0f;     // newtons, summed over the braked wheels
    float handbrakeForce = 8000.0f;
    float maxSteerAngle = 32.0f;        // degrees at walking pace
    float highSpeedSteerAngle = 9.0f;   // degrees at top speed
    float steerSpeed = 4.0f;            // steering travel per second (input units)
    float downforce = 1.2f;             // newtons per (m/s)^2 pressing a grounded car down

    ViewConfiguration view;
};

}  // namespace engine
