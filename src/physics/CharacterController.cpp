#include "physics/CharacterController.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "physics/BulletMath.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {

// A sweep that ignores the walker's own body and every trigger volume.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestConvexResultCallback(from, to), self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        return ClosestConvexResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self;
};

constexpr int kSlideIterations = 4;

}  // namespace

void CharacterController::EnsureParts() {
    if (!body_) {
        body_ = GetComponent<Rigidbody>();
        if (!body_) body_ = gameObject().AddComponent<Rigidbody>();
        body_->set_isKinematic(true);
        body_->set_useGravity(false);
    }
    if (!capsule_) {
        capsule_ = gameObject().AddComponent<CapsuleCollider>(radius, height, 1);
        capsule_->set_center(center);
    }
}

void CharacterController::Awake() { EnsureParts(); }

void CharacterController::OnEnable() {
    EnsureParts();
    if (auto* c = capsule_.get()) c->set_enabled(true);
}

void CharacterController::OnDisable() {
    // While switched off the object is placed by whoever carries it; the capsule must not
    // shove what it passes through on the way.
    if (auto* c = capsule_.get()) c->set_enabled(false);
}

Vector3 CharacterController::Move(Vector3 motion) {
    grounded_ = collided_ = false;
    if (!isActiveAndEnabled()) return Vector3::zero();
    EnsureParts();
    if (CapsuleCollider* c = capsule_.get()) {
        if (c->radius() != radius) c->set_radius(radius);
        if (c->height() != height) c->set_height(height);
        if (c->center() != center) c->set_center(center);
    }
    PhysicsWorld& world = PhysicsWorld::For(gameObject());
    world.Sync();
    const btCollisionObject* self = body_ && body_->bulletBody() ? body_->bulletBody() : nullptr;

    Transform& t = transform();
    const Vector3 scale = t.lossyScale();
    const float r = std::max(radius * std::max(std::fabs(scale.x), std::fabs(scale.z)), 0.01f);
    const float h = std::max(height * std::fabs(scale.y) - 2.0f * r, 0.0f);
    btCapsuleShape shape(r, h);
    const Quaternion rot = t.rotation();
    const Vector3 start = t.position();
    Vector3 position = start;
    Vector3 remaining = motion;
    const float groundDot = std::cos(slopeLimit * Mathf::Deg2Rad);

    for (int i = 0; i < kSlideIterations && remaining.sqrMagnitude() > 1e-10f; ++i) {
        const Vector3 from = position + rot * Vector3::Scale(scale, center);
        const Vector3 to = from + remaining;
        btTransform a = ToBt(from, Quaternion::identity()), b = ToBt(to, Quaternion::identity());
        SweepCallback cb(a.getOrigin(), b.getOrigin(), self);
        world.bullet().convexSweepTest(&shape, a, b, cb, btScalar(0));
        if (!cb.hasHit()) {
            position += remaining;
            break;
        }
        collided_ = true;
        const Vector3 normal = FromBt(cb.m_hitNormalWorld).normalized();
        if (normal.y >= groundDot) grounded_ = true;
        const float fraction = float(cb.m_closestHitFraction);
        // Up to the touch, then a skin back out along the surface's normal: the slide that
        // follows starts clear of it. Stopping a skin short along the motion instead lets a
        // walker that presses into a floor creep ever closer until every slide along it meets
        // it at once and it stands still.
        position += remaining * fraction + normal * skinWidth;
        const Vector3 left = remaining * (1.0f - fraction);
        remaining = left - normal * Vector3::Dot(left, normal);
    }
    t.set_position(position);
    return position - start;
}

}  // namespace engine
