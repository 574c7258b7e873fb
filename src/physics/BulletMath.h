#pragma once
// Conversions between engine and Bullet values, and a quick world pose of a transform. The
// engine's numbers go to Bullet unchanged: both rotate vectors with the same quaternion
// formula, so the engine's left-handed reading of them carries through.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::physics_detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline Quaternion FromBt(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
inline btTransform ToBt(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();
    bool operator==(const Pose&) const = default;
};

// World position, rotation and (lossy) scale, built from the local values up the parent
// chain. Cheaper than the matrix path and exact enough to notice moves.
inline Pose WorldPose(const Transform& t) {
    Pose p{t.localPosition(), t.localRotation(), t.localScale()};
    for (const Transform* a = t.parent(); a; a = a->parent()) {
        Quaternion r = a->localRotation();
        Vector3 s = a->localScale();
        p.position = r * Vector3::Scale(s, p.position) + a->localPosition();
        p.rotation = r * p.rotation;
        p.scale = Vector3::Scale(s, p.scale);
    }
    return p;
}

inline Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace engine::physics_detail
