#pragma once
// A simulated body. Its shape is every enabled solid collider on its object and on child
// objects that have no Rigidbody of their own. The body moves the object's transform after
// each physics step; moving the transform from game code teleports the body.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "physics/BulletOwned.h"
#include "physics/Collision.h"


namespace engine {

class Collider;
class PhysicsWorld;

// Axes a body may not move along or turn about (bit values as the level data stores them).
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = 0x7Eu,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void set_mass(float m);
    // Linear and angular damping per second (0 none).
    float drag() const { return drag_; }
    void set_drag(float d);
    float angularDrag() const { return angularDrag_; }
    void set_angularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void set_useGravity(bool g);
    // A kinematic body is moved only by game code and pushes dynamic bodies aside. Switching
    // to kinematic holds the body's motion; switching back lets it carry on with that motion.
    bool isKinematic() const { return isKinematic_; }
    void set_isKinematic(bool k);
    RigidbodyConstraints constraints() const { return constraints_; }
    void set_constraints(RigidbodyConstraints c);

    Vector3 velocity() const;
    void set_velocity(Vector3 v);
    // Radians per second about each world axis.
    Vector3 angularVelocity() const;
    void set_angularVelocity(Vector3 w);
    float maxAngularVelocity = 50.0f;

    // Centre of mass in the object's local space. By default it follows the colliders; setting
    // it pins it until ResetCenterOfMass.
    Vector3 centerOfMass() const;
    void set_centerOfMass(Vector3 c);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    // The body's pose as the simulation has it.
    Vector3 position() const;
    Quaternion rotation() const;
    // Kinematic bodies travel to the pose in the next step (pushing what is in the way);
    // dynamic bodies are placed there.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    // Places the body (and its object) at a pose at once: no travel in between, so nothing
    // is pushed and a kinematic body gets no speed from the jump.
    void Teleport(Vector3 position, Quaternion rotation);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // A blast at `explosionPosition`. The push points from the blast, seen from a point
    // `upwardsModifier` below it (so a positive modifier throws things upwards), and weakens
    // linearly to nothing at `explosionRadius`; a radius of 0 pushes at full strength at any
    // distance. Bodies beyond the radius are untouched.
    void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);
    // Velocity of a world point that moves with the body.
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    // Drops every force added for the next step and the velocities (used when teleporting).
    void ClearMotion();
    bool IsSleeping() const;
    void WakeUp();
    // A body that may never fall asleep (a car waiting at the start must still feel its wheels).
    bool canSleep() const { return canSleep_; }
    void set_canSleep(bool value);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // For the vehicle: the Bullet body, valid while the body is in a world.
    btRigidBody* bulletBody() const;
    PhysicsWorld* world() const { return world_; }

private:
    friend class PhysicsWorld;
    friend class Collider;
    void ApplyMassProperties();
    void ApplyFlags();
    Vector3 EffectiveCenterOfMass() const;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    bool explicitCenterOfMass_ = false;
    Vector3 centerOfMass_;
    Vector3 autoCenterOfMass_;
    // Motion kept while kinematic, handed back when the body is dynamic again.
    Vector3 heldVelocity_;
    Vector3 heldAngularVelocity_;
    // Force added before the body joined Bullet, applied in its first step.
    Vector3 heldForce_;

    bool canSleep_ = true;

    PhysicsWorld* world_ = nullptr;
    uint64_t id_ = 0;
    std::vector<Collider*> children_;  // solid colliders in compound order
    BulletPtr<btCompoundShape> compound_;
    BulletPtr<btRigidBody> body_;
    bool inBulletWorld_ = false;
    bool compoundDirty_ = true;
    // Pose last written to or read from the transform, to notice game-code moves.
    Vector3 syncedPosition_;
    Quaternion syncedRotation_;
    // Kinematic moves requested for the next step.
    bool hasMoveTarget_ = false;
    Vector3 movePosition_;
    Quaternion moveRotation_;
    bool teleportPending_ = false;
    // Its transform, an ancestor or one of its colliders changed since the last sync.
    bool poseSuspect_ = true;
    // Steps a kinematic body has stood where game code last put it.
    int kinematicIdleSteps_ = 0;
    // Velocities at the start of the last step, for the impact speed of new contacts.
    Vector3 stepStartVelocity_;
    Vector3 stepStartAngularVelocity_;
};

}  // namespace engine
