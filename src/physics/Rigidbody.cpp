/*
 * Holds the settings and motion of one simulated body and passes them to its Bullet body. The
 * settings live in fields, so they can change before a Bullet body exists; ApplyMassProperties and
 * ApplyFlags push them across as a whole. Calls that set motion bring the world up to date first
 * if the body has not joined Bullet yet, and what Bullet cannot take is either held in the held
 * fields or dropped. Readers ask Bullet while the body is in it and otherwise fall back to the
 * held values or the transform. Changes to the pose and centre of mass are only marked here and
 * carried out by the world.
 */
#include "physics/Rigidbody.h"

#include <algorithm>

#include "physics/BulletMath.h"
#include "engine/Time.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/PhysicsWorld.h"

namespace engine {

using namespace physics_detail;

Rigidbody::Rigidbody() { set_systemTag(&physics_tags::body); }
Rigidbody::~Rigidbody() = default;

namespace {
// Drag of d per second means the speed falls by the factor e^(-d) each second, whatever the
// step; Bullet wants the share lost per second.
btScalar BulletDamping(float perSecond) { return btScalar(1.0f - std::exp(-std::max(0.0f, perSecond))); }

bool Has(RigidbodyConstraints set, RigidbodyConstraints bit) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(bit)) != 0;
}
}  // namespace

// Null until the body has joined Bullet, even if the Bullet object already exists.
btRigidBody* Rigidbody::bulletBody() const { return inBulletWorld_ ? body_.get() : nullptr; }

void Rigidbody::set_mass(float m) {
    // Bullet reads mass 0 as a body that cannot be moved, so zero and negative values are raised
    // to a tiny mass.
    mass_ = std::max(m, 1e-4f);
    ApplyMassProperties();
}

void Rigidbody::set_drag(float d) {
    drag_ = std::max(0.0f, d);
    if (body_) body_->setDamping(BulletDamping(drag_), BulletDamping(angularDrag_));
}

void Rigidbody::set_angularDrag(float d) {
    angularDrag_ = std::max(0.0f, d);
    if (body_) body_->setDamping(BulletDamping(drag_), BulletDamping(angularDrag_));
}

void Rigidbody::set_useGravity(bool g) {
    // An unchanged value must return early: ApplyFlags also wakes the body and restarts its sleep
    // timer.
    if (useGravity_ == g) return;
    useGravity_ = g;
    ApplyFlags();
}

void Rigidbody::set_canSleep(bool value) {
    if (canSleep_ == value) return;
    canSleep_ = value;
    ApplyFlags();
}

void Rigidbody::set_isKinematic(bool k) {
    if (isKinematic_ == k) return;
    if (k) {
        // Hold the motion so a pause does not lose it.
        if (body_ && inBulletWorld_) {
            // Read the velocities before ApplyFlags below, which zeroes them for a kinematic body.
            // Outside Bullet the held values already are the body's motion and stay as they are.
            heldVelocity_ = FromBt(body_->getLinearVelocity());
            heldAngularVelocity_ = FromBt(body_->getAngularVelocity());
        }
        hasMoveTarget_ = false;
    }
    isKinematic_ = k;
    ApplyMassProperties();
    ApplyFlags();
    // Handed back after the mass and flags are dynamic again, then cleared so the same motion is
    // not returned twice. Without a Bullet body the values stay held.
    if (!k && body_) {
        body_->setLinearVelocity(ToBt(heldVelocity_));
        body_->setAngularVelocity(ToBt(heldAngularVelocity_));
        heldVelocity_ = heldAngularVelocity_ = Vector3::zero();
    }
    if (world_) world_->Refilter(*this);
}

void Rigidbody::set_constraints(RigidbodyConstraints c) {
    constraints_ = c;
    ApplyFlags();
}

Vector3 Rigidbody::velocity() const {
    if (body_ && inBulletWorld_) return FromBt(body_->getLinearVelocity());
    return heldVelocity_;
}

void Rigidbody::set_velocity(Vector3 v) {
    if (world_ && !inBulletWorld_) world_->Sync();
    if (body_ && inBulletWorld_ && !isKinematic_) {
        body_->setLinearVelocity(ToBt(v));
        // Setting a velocity does not wake a sleeping Bullet body. A zero velocity leaves it
        // asleep, so stopping a resting body costs nothing.
        if (v != Vector3::zero()) body_->activate(true);
    } else {
        // A kinematic body stores the value for its return to dynamic; until then velocity() still
        // reports what Bullet has.
        heldVelocity_ = v;
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (body_ && inBulletWorld_) return FromBt(body_->getAngularVelocity());
    return heldAngularVelocity_;
}

void Rigidbody::set_angularVelocity(Vector3 w) {
    if (world_ && !inBulletWorld_) world_->Sync();
    // The length is limited, not each axis, so the turning axis is kept: with the default limit,
    // (0, 100, 0) becomes (0, 50, 0).
    if (w.magnitude() > maxAngularVelocity) w = w.normalized() * maxAngularVelocity;
    if (body_ && inBulletWorld_ && !isKinematic_) {
        body_->setAngularVelocity(ToBt(w));
        if (w != Vector3::zero()) body_->activate(true);
    } else {
        heldAngularVelocity_ = w;
    }
}

Vector3 Rigidbody::EffectiveCenterOfMass() const { return explicitCenterOfMass_ ? centerOfMass_ : autoCenterOfMass_; }

Vector3 Rigidbody::centerOfMass() const {
    // The automatic centre follows the colliders, so pending collider changes go in first. A
    // pinned centre depends on nothing and needs no sync.
    if (world_ && !explicitCenterOfMass_) world_->Sync();
    return EffectiveCenterOfMass();
}

void Rigidbody::set_centerOfMass(Vector3 c) {
    explicitCenterOfMass_ = true;
    centerOfMass_ = c;
    compoundDirty_ = true;
}

void Rigidbody::ResetCenterOfMass() {
    explicitCenterOfMass_ = false;
    compoundDirty_ = true;
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (body_ && inBulletWorld_) return FromBt(body_->getCenterOfMassPosition());
    Pose p = WorldPose(transform());
    return p.position + p.rotation * EffectiveCenterOfMass();
}

Vector3 Rigidbody::position() const {
    if (body_ && inBulletWorld_) {
        const btTransform& t = body_->getWorldTransform();
        // Bullet's origin is the centre of mass, not the object's origin, so the turned offset is
        // taken off. With a centre of (0, 1, 0) and Bullet at (0, 5, 0), an upright body is at (0,
        // 4, 0) and one turned upside down at (0, 6, 0).
        return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * EffectiveCenterOfMass();
    }
    return WorldPose(transform()).position;
}

Quaternion Rigidbody::rotation() const {
    if (body_ && inBulletWorld_) return FromBt(body_->getWorldTransform().getRotation());
    return WorldPose(transform()).rotation;
}

void Rigidbody::MovePosition(Vector3 p) {
    // A target is always a full pose. The first call fills the other half from the current pose; a
    // later call replaces only its own half, so MovePosition and MoveRotation combine in either
    // order.
    if (!hasMoveTarget_) moveRotation_ = rotation();
    hasMoveTarget_ = true;
    movePosition_ = p;
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (!hasMoveTarget_) movePosition_ = position();
    hasMoveTarget_ = true;
    moveRotation_ = q.normalized();
}

void Rigidbody::Teleport(Vector3 p, Quaternion q) {
    q = q.normalized();
    transform().set_position(p);
    transform().set_rotation(q);
    // An older move target would pull the body away from the new pose. The flag must be set before
    // Sync, which is what reads it.
    hasMoveTarget_ = false;
    teleportPending_ = true;
    if (world_) world_->Sync();
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
    // A body still on its way into the world (a piece being built) keeps a force for its first
    // step: pulling the world up to date for it would settle a half-built level into Bullet.
    if (world_ && !inBulletWorld_ && (mode == ForceMode::Force || mode == ForceMode::Acceleration)) {
        // Acceleration is turned into force with the mass of this moment: 10 on a mass of 2 adds
        // 20, and a later set_mass does not change it.
        heldForce_ += mode == ForceMode::Acceleration ? f * mass_ : f;
        return;
    }
    // Impulses and velocity changes act at once, so they need the body in Bullet now. If it still
    // is not there, or is kinematic, the call has no effect.
    if (world_ && !inBulletWorld_) world_->Sync();
    if (!body_ || !inBulletWorld_ || isKinematic_) return;
    btVector3 v = ToBt(f);
    switch (mode) {
        case ForceMode::Force: body_->applyCentralForce(v); break;
        case ForceMode::Acceleration: body_->applyCentralForce(v * btScalar(mass_)); break;
        case ForceMode::Impulse: body_->applyCentralImpulse(v); break;
        // Bullet divides an impulse by the mass, so multiplying first cancels it: a change of 3 on
        // a mass of 2 is an impulse of 6 and adds a speed of 3.
        case ForceMode::VelocityChange: body_->applyCentralImpulse(v * btScalar(mass_)); break;
    }
    body_->activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddForceAtPosition(Vector3 f, Vector3 worldPoint, ForceMode mode) {
    if (world_ && !inBulletWorld_) world_->Sync();
    if (!body_ || !inBulletWorld_ || isKinematic_) return;
    // Bullet wants the point as an offset from the centre of mass in world axes. A zero offset
    // pushes without turning.
    btVector3 rel = ToBt(worldPoint) - body_->getCenterOfMassPosition();
    btVector3 v = ToBt(f);
    switch (mode) {
        case ForceMode::Force: body_->applyForce(v, rel); break;
        case ForceMode::Acceleration: body_->applyForce(v * btScalar(mass_), rel); break;
        case ForceMode::Impulse: body_->applyImpulse(v, rel); break;
        case ForceMode::VelocityChange: body_->applyImpulse(v * btScalar(mass_), rel); break;
    }
    body_->activate(true);
}

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
    if (world_ && !inBulletWorld_) world_->Sync();
    if (!body_ || !inBulletWorld_ || isKinematic_) return;
    btVector3 v = ToBt(t);
    switch (mode) {
        case ForceMode::Force: body_->applyTorque(v); break;
        case ForceMode::Impulse: body_->applyTorqueImpulse(v); break;
        // Mass-free modes turn the body at the same rate whatever its inertia.
        case ForceMode::Acceleration:
            // Takes effect at once as one step's worth of turning: 10 with a fixed step of 0.02
            // adds 0.2 radians per second.
            body_->setAngularVelocity(body_->getAngularVelocity() + v * btScalar(Time::fixedDeltaTime));
            break;
        case ForceMode::VelocityChange: body_->setAngularVelocity(body_->getAngularVelocity() + v); break;
    }
    body_->activate(true);
}

void Rigidbody::AddRelativeTorque(Vector3 t, ForceMode mode) { AddTorque(rotation() * t, mode); }

// The blast, with d the distance from the explosion to the body's centre of mass c:
//   beyond the radius (radius > 0 and d > radius) nothing happens;
//   strength  = explosionForce * (1 - d / radius)   (explosionForce when radius is 0);
//   direction = normalise(c - (explosionPosition - up * upwardsModifier)), up when c sits there;
// and strength * direction is applied at the centre of mass in the given mode.
void Rigidbody::AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    Vector3 c = worldCenterOfMass();
    float d = Vector3::Distance(c, explosionPosition);
    if (explosionRadius > 0.0f && d > explosionRadius) return;
    // With force 100, radius 10 and distance 4 the strength is 60. The distance is measured from
    // the real blast point; the upwards modifier bends only the direction.
    float strength = explosionRadius > 0.0f ? explosionForce * (1.0f - d / explosionRadius) : explosionForce;
    Vector3 from = explosionPosition - Vector3::up() * upwardsModifier;
    Vector3 dir = (c - from).normalized();
    if (dir == Vector3::zero()) dir = Vector3::up();
    AddForce(dir * strength, mode);
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    if (!body_ || !inBulletWorld_) return heldVelocity_;
    // Adds the speed that turning gives the point: spinning at (0, 2, 0), a point 3 along x from
    // the centre gains (0, 0, -6).
    return FromBt(body_->getVelocityInLocalPoint(ToBt(worldPoint) - body_->getCenterOfMassPosition()));
}

void Rigidbody::ClearMotion() {
    // The held values go too, or the old motion would return when the body joins Bullet or turns
    // dynamic.
    heldVelocity_ = heldAngularVelocity_ = heldForce_ = Vector3::zero();
    hasMoveTarget_ = false;
    if (!body_) return;
    body_->clearForces();
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    // Bullet keeps these apart from the real velocities, and setting those does not reset them.
    body_->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body_->setInterpolationAngularVelocity(btVector3(0, 0, 0));
}

bool Rigidbody::IsSleeping() const {
    return body_ && inBulletWorld_ && body_->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (body_ && inBulletWorld_) body_->activate(true);
}

void Rigidbody::OnEnable() { PhysicsWorld::For(gameObject()).Add(*this); }

void Rigidbody::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::ApplyMassProperties() {
    if (!body_ || !compound_) return;
    if (isKinematic_) {
        body_->setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        if (compound_->getNumChildShapes() > 0) compound_->calculateLocalInertia(btScalar(mass_), inertia);
        // Without colliders there is no shape to take inertia from, and Bullet treats zero inertia
        // as a body that never turns. A mass of 2 gets 0.2 about each axis.
        if (inertia.isZero()) inertia = btVector3(1, 1, 1) * btScalar(mass_ * 0.1f);
        body_->setMassProps(btScalar(mass_), inertia);
    }
    // setMassProps stores only the local inertia; this refreshes the world-space one for the
    // current rotation.
    body_->updateInertiaTensor();
}

void Rigidbody::ApplyFlags() {
    if (!body_) return;
    int flags = body_->getCollisionFlags();
    if (isKinematic_)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    body_->setCollisionFlags(flags);
    // Bullet never puts a kinematic body to sleep on its own; the world does once game code
    // leaves it standing (PhysicsWorld::FixedStep), so it is not held awake here.
    if (!canSleep_)
        body_->forceActivationState(DISABLE_DEACTIVATION);
    else
        body_->forceActivationState(ACTIVE_TAG);
    // The state above is forced because a plain change cannot leave DISABLE_DEACTIVATION. Every
    // call therefore wakes the body, and its sleep countdown starts afresh.
    body_->setDeactivationTime(0);
    kinematicIdleSteps_ = 0;
    int bf = body_->getFlags();
    if (useGravity_ && !isKinematic_) {
        body_->setFlags(bf & ~BT_DISABLE_WORLD_GRAVITY);
        if (world_) body_->setGravity(ToBt(Physics::gravity()));
    } else {
        // The flag stops Bullet from giving the body the world's gravity when it is added or that
        // gravity changes; the gravity it already has must be zeroed separately.
        body_->setFlags(bf | BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(btVector3(0, 0, 0));
    }
    body_->setDamping(BulletDamping(drag_), BulletDamping(angularDrag_));
    using C = RigidbodyConstraints;
    // The factors scale forces and impulses per world axis: FreezePositionY alone gives (1, 0, 1).
    body_->setLinearFactor(btVector3(Has(constraints_, C::FreezePositionX) ? 0 : 1,
                                     Has(constraints_, C::FreezePositionY) ? 0 : 1,
                                     Has(constraints_, C::FreezePositionZ) ? 0 : 1));
    body_->setAngularFactor(btVector3(Has(constraints_, C::FreezeRotationX) ? 0 : 1,
                                      Has(constraints_, C::FreezeRotationY) ? 0 : 1,
                                      Has(constraints_, C::FreezeRotationZ) ? 0 : 1));
    if (isKinematic_) {
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
    }
}

}  // namespace engine
