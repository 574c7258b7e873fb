/*
 * Assembles a car from the root outwards by copying settings into newly added components. The
 * controller later collects the wheel children and drives the body through them, while EngineSound
 * comes last because its Awake looks for the controller.
 */
#include "vehicle/VehicleBuilder.h"

#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "vehicle/EngineSound.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelCollider.h"

namespace engine {

VehicleController& BuildVehicle(GameObject& root, const VehicleSettings& s) {
    root.set_tag("Player");
    auto* rb = root.AddComponent<Rigidbody>();
    rb->set_mass(s.mass);
    rb->set_drag(s.drag);
    rb->set_angularDrag(s.angularDrag);
    rb->set_centerOfMass(s.centerOfMass);
    rb->set_canSleep(false);
    root.AddComponent<BoxCollider>(s.chassisSize, s.chassisCenter);

    for (const WheelSettings& ws : s.wheels) {
        GameObject* wheel = GameObject::Create(ws.name, &root.transform());
        wheel->transform().set_localPosition(ws.position);
        auto* w = wheel->AddComponent<WheelCollider>();
        // Radius and suspension distance are read when the controller builds its Bullet vehicle,
        // so changing them later needs RebuildWheels. Stiffness, damping, friction and roll
        // influence are read again whenever inputs are applied.
        w->radius = s.wheelRadius;
        w->suspensionDistance = s.suspensionDistance;
        w->suspensionStiffness = s.suspensionStiffness;
        w->dampingCompression = s.suspensionCompressionDamping;
        w->dampingRelaxation = s.suspensionRelaxationDamping;
        w->friction = s.wheelFriction;
        w->rollInfluence = s.rollInfluence;
        w->steer = ws.steer;
        // Total forces are divided among the wheels carrying the matching flag: 9000 N over four
        // driven wheels is 2250 N each.
        w->motor = ws.motor;
        w->brake = ws.brake;
        w->handbrake = ws.handbrake;
    }

    auto* car = root.AddComponent<VehicleController>();
    car->maxMotorForce = s.maxMotorForce;
    car->maxSpeed = s.maxSpeed;
    car->maxReverseSpeed = s.maxReverseSpeed;
    car->reverseForceRatio = s.reverseForceRatio;
    car->maxBrakeForce = s.maxBrakeForce;
    car->handbrakeForce = s.handbrakeForce;
    car->maxSteerAngle = s.maxSteerAngle;
    car->highSpeedSteerAngle = s.highSpeedSteerAngle;
    car->steerSpeed = s.steerSpeed;
    car->downforce = s.downforce;
    car->viewConfiguration = s.view;
    root.AddComponent<EngineSound>();
    return *car;
}

}  // namespace engine
