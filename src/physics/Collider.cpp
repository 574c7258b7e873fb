/*
 * Turns collider settings into Bullet shapes and tells the physics world what is out of date.
 * Setters of size, centre and surface only store a value, raise dirty flags and queue the
 * collider; the shape itself is built when PhysicsWorld::Sync places the collider and calls
 * BuildShape with its world scale. The result then sits either in an object of the collider's own
 * or in the compound of the body above it. Mesh colliders also share triangles and tree through a
 * cache, and must keep these alive for as long as a shape points into them.
 */
#include "physics/Collider.h"

#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>

#include <algorithm>
#include <bit>
#include <map>
#include <string_view>
#include <tuple>

#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "physics/BulletMath.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {
// Bullet keeps a collision margin around convex shapes; tiny shapes get a smaller one so they
// keep their size.
float MarginFor(float smallestHalfExtent) { return std::clamp(smallestHalfExtent * 0.2f, 0.001f, 0.04f); }
// Drops the sign and keeps the value off zero, so a mirrored or flattened object still yields a
// positive size: -2 gives 2, 0 gives 0.0001.
float SafeScale(float s) { return std::max(std::fabs(s), 1e-4f); }

template <class T, class... Args>
BulletPtr<btCollisionShape> MakeShape(Args&&... args) {
    return BulletPtr<btCollisionShape>(std::make_unique<T>(std::forward<Args>(args)...).release());
}
}  // namespace

Collider::~Collider() = default;

void Collider::set_isTrigger(bool value) {
    // Refilter ends the pairs of this collider, so setting the same value again must not reach it:
    // exits and fresh enters would follow.
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    if (world_) world_->Refilter(*this);
}

// A collider already waiting is not queued twice, so several setters in a row cost one placement.
// Without a world the flag alone remains, and Add queues the collider later.
void Collider::MarkPlacementDirty() {
    placementDirty_ = true;
    if (world_) world_->Queue(*this);
}

void Collider::set_center(Vector3 c) {
    if (center_ == c) return;
    center_ = c;
    MarkPlacementDirty();
    // The offset is baked into the child transform of the compound, so that has to be rebuilt; the
    // shape itself does not contain it.
    if (body_) body_->compoundDirty_ = true;
}

void Collider::set_friction(float f) {
    friction_ = std::max(0.0f, f);
    MarkPlacementDirty();
}

void Collider::set_bounciness(float b) {
    bounciness_ = Mathf::Clamp01(b);
    MarkPlacementDirty();
}

void Collider::ShapeChanged() {
    shapeDirty_ = true;
    MarkPlacementDirty();
    if (body_) body_->compoundDirty_ = true;
}

Rigidbody* Collider::attachedRigidbody() const {
    if (world_) {
        // A pending placement may change body_, so it is carried out first. During a running sync
        // this call returns at once, and body_ may still be the former one or null.
        if (placementDirty_) world_->Sync();
        return body_;
    }
    // Not simulated right now: answer from the hierarchy.
    return gameObject().GetComponentInParent<Rigidbody>(true);
}

Bounds Collider::bounds() const {
    Bounds b;
    b.center = transform().position();
    if (!world_) return b;
    world_->Sync();
    // Sync does nothing when called from within itself, so a collider not yet placed can still be
    // without a shape here.
    if (!shape_) return b;
    btVector3 lo, hi;
    Pose pose = WorldPose(transform());
    Vector3 c = pose.position + pose.rotation * Vector3::Scale(pose.scale, center_);
    shape_->getAabb(ToBt(c, pose.rotation), lo, hi);
    b.center = (FromBt(lo) + FromBt(hi)) * 0.5f;
    b.extents = (FromBt(hi) - FromBt(lo)) * 0.5f;
    return b;
}

void Collider::OnEnable() { PhysicsWorld::For(gameObject()).Add(*this); }

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Collider::OnDestroy() {
    // The exits owed to whatever this collider was touching go out now: after this it is gone.
    if (world_) world_->Remove(*this);
    // Looked up through the scene because Remove has cleared world_, and done even if the collider
    // was disabled earlier, since exits from that may still be pending.
    if (auto* world = gameObject().scene().FindSystem<PhysicsWorld>()) world->FlushExits(*this);
}

// --- Shapes -------------------------------------------------------------------------------------

void BoxCollider::set_size(Vector3 s) {
    if (size_ == s) return;
    size_ = s;
    ShapeChanged();
}

BulletPtr<btCollisionShape> BoxCollider::BuildShape(Vector3 scale) const {
    Vector3 half{SafeScale(size_.x * scale.x) * 0.5f, SafeScale(size_.y * scale.y) * 0.5f,
                 SafeScale(size_.z * scale.z) * 0.5f};
    auto shape = std::make_unique<btBoxShape>(ToBt(half));  // margin set below
    // btBoxShape subtracts the margin from its extents; set the margin, then the size again.
    shape->setMargin(MarginFor(std::min({half.x, half.y, half.z})));
    return BulletPtr<btCollisionShape>(shape.release());
}

void SphereCollider::set_radius(float r) {
    if (radius_ == r) return;
    radius_ = r;
    ShapeChanged();
}

BulletPtr<btCollisionShape> SphereCollider::BuildShape(Vector3 scale) const {
    // A Bullet sphere has one radius, so the largest axis wins: radius 0.5 at scale (1, 3, 2)
    // gives 1.5.
    float s = std::max({SafeScale(scale.x), SafeScale(scale.y), SafeScale(scale.z)});
    return MakeShape<btSphereShape>(std::max(radius_ * s, 1e-4f));
}

void CapsuleCollider::set_radius(float r) {
    if (radius_ == r) return;
    radius_ = r;
    ShapeChanged();
}
void CapsuleCollider::set_height(float h) {
    if (height_ == h) return;
    height_ = h;
    ShapeChanged();
}
void CapsuleCollider::set_direction(int d) {
    if (direction_ == d) return;
    // BuildShape uses this as an index into the scale, so it must stay within 0 to 2.
    direction_ = std::clamp(d, 0, 2);
    ShapeChanged();
}

// Length follows the scale along the axis, radius the larger of the other two. Upright with radius
// 0.5, height 2 and scale (1, 2, 3), the radius is 1.5 and the straight part 4 - 3 = 1. Where the
// caps alone exceed the height, the straight part is 0 and a ball remains.
BulletPtr<btCollisionShape> CapsuleCollider::BuildShape(Vector3 scale) const {
    Vector3 s{SafeScale(scale.x), SafeScale(scale.y), SafeScale(scale.z)};
    float along = s[direction_];
    float across = direction_ == 0 ? std::max(s.y, s.z) : (direction_ == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
    float r = std::max(radius_ * across, 1e-4f);
    // Bullet's capsule height is the straight part between the two caps.
    float straight = std::max(height_ * along - 2.0f * r, 0.0f);
    switch (direction_) {
        case 0: return MakeShape<btCapsuleShapeX>(r, straight);
        case 2: return MakeShape<btCapsuleShapeZ>(r, straight);
        default: return MakeShape<btCapsuleShape>(r, straight);
    }
}

struct MeshCollider::SharedTriangles {
    // The mesh they were built from, to tell a mesh of equal content from a hash collision.
    std::shared_ptr<const Mesh> mesh;
    BulletPtr<btTriangleMesh> triangles;
    // The tree is constructed by hand in memory from btAlignedAlloc, so plain delete would not
    // match it.
    struct FreeBvh {
        void operator()(btOptimizedBvh* bvh) const {
            bvh->~btOptimizedBvh();
            btAlignedFree(bvh);
        }
    };
    std::unique_ptr<btOptimizedBvh, FreeBvh> bvh;
    bool empty = false;
};

namespace {

// The triangles already built, by the content of the mesh and the exact scale: pieces of one
// kind each build their own mesh, equal to the last float. Entries whose colliders are all gone
// expire; they are swept as the map grows.
using TriangleKey = std::tuple<size_t, uint32_t, uint32_t, uint32_t>;

template <class T>
std::string_view Bytes(const std::vector<T>& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T)};
}

size_t ContentHash(const Mesh& mesh) {
    const size_t a = std::hash<std::string_view>{}(Bytes(mesh.vertices));
    const size_t b = std::hash<std::string_view>{}(Bytes(mesh.indices));
    return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

bool SameContent(const Mesh& a, const Mesh& b) {
    return &a == &b || (Bytes(a.vertices) == Bytes(b.vertices) && Bytes(a.indices) == Bytes(b.indices));
}
template <class Shared>
struct TriangleCache {
    // Weak, so the cache never keeps triangles alive; the colliders using them do.
    std::map<TriangleKey, std::weak_ptr<const Shared>> entries;
    size_t sweepAt = 64;

    void Sweep() {
        std::erase_if(entries, [](const auto& e) { return e.second.expired(); });
        // Doubling the limit keeps sweeps rare: 100 survivors put the next one at 200 entries, 10
        // leave it at 64.
        sweepAt = std::max<size_t>(64, entries.size() * 2);
    }
};

}  // namespace

MeshCollider::~MeshCollider() = default;

void MeshCollider::set_sharedMesh(std::shared_ptr<const Mesh> mesh) {
    mesh_ = std::move(mesh);
    ShapeChanged();
}

void MeshCollider::set_convex(bool c) {
    if (convex_ == c) return;
    convex_ = c;
    ShapeChanged();
}

BulletPtr<btCollisionShape> MeshCollider::BuildShape(Vector3 scale) const {
    Vector3 s{scale.x, scale.y, scale.z};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(s[i]) < 1e-4f) s[i] = s[i] < 0 ? -1e-4f : 1e-4f;
    if (!mesh_ || mesh_->vertices.empty() || mesh_->indices.size() < 3) {
        Debug::LogWarning("MeshCollider without a mesh on " + gameObject().name() + ": it collides as a point");
        return MakeShape<btSphereShape>(1e-3f);
    }
    // A mesh on a moving body only works as a convex hull.
    const Rigidbody* rb = gameObject().GetComponentInParent<Rigidbody>(true);
    // The body comes from the hierarchy, as Place has already cleared body_ when it builds the
    // shape. Kinematic bodies and triggers keep the exact triangles unless convex_ is set.
    bool useHull = convex_ || (rb && !rb->isKinematic() && !isTrigger());
    if (useHull) {
        if (!convex_)
            Debug::LogWarning("MeshCollider on a moving body is simulated as its convex hull: " + gameObject().name());
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vector3& v : mesh_->vertices) hull->addPoint(ToBt(Vector3::Scale(v, s)), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        hull->setMargin(0.01f);
        return BulletPtr<btCollisionShape>(hull.release());
    }
    // The shape in use still points into the current triangles until it is replaced.
    previousTriangles_ = std::move(triangles_);
    static TriangleCache<SharedTriangles> cache;
    // Vertices are stored already scaled, so the scale belongs to the key, bit for bit.
    const TriangleKey key{ContentHash(*mesh_), std::bit_cast<uint32_t>(s.x), std::bit_cast<uint32_t>(s.y),
                          std::bit_cast<uint32_t>(s.z)};
    auto found = cache.entries.find(key);
    std::shared_ptr<const SharedTriangles> shared;
    if (found != cache.entries.end()) shared = found->second.lock();
    // On a hash collision the newcomer takes over the map entry below; colliders on the older
    // triangles keep them through their own pointers.
    if (shared && !SameContent(*shared->mesh, *mesh_)) shared.reset();
    if (!shared) {
        auto fresh = std::make_shared<SharedTriangles>();
        fresh->mesh = mesh_;
        fresh->triangles = BulletPtr<btTriangleMesh>(std::make_unique<btTriangleMesh>(true, false).release());
        btTriangleMesh& triangles = *fresh->triangles;
        const auto& v = mesh_->vertices;
        const auto& idx = mesh_->indices;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
            triangles.addTriangle(ToBt(Vector3::Scale(v[idx[i]], s)), ToBt(Vector3::Scale(v[idx[i + 1]], s)),
                                  ToBt(Vector3::Scale(v[idx[i + 2]], s)), false);
        }
        fresh->empty = triangles.getNumTriangles() == 0;
        if (!fresh->empty) {
            // Bounds and tree once for all who share them, built as the shape would build its own.
            btBvhTriangleMeshShape measure(&triangles, true, false);
            // Later shapes read these bounds instead of walking through the triangles again.
            triangles.setPremadeAabb(measure.getLocalAabbMin(), measure.getLocalAabbMax());
            void* memory = btAlignedAlloc(sizeof(btOptimizedBvh), 16);
            fresh->bvh.reset(new (memory) btOptimizedBvh());
            fresh->bvh->build(&triangles, true, measure.getLocalAabbMin(), measure.getLocalAabbMax());
        }
        if (cache.entries.size() >= cache.sweepAt) cache.Sweep();
        cache.entries[key] = fresh;
        shared = std::move(fresh);
    }
    triangles_ = shared;
    if (shared->empty) {
        Debug::LogWarning("MeshCollider mesh has no valid triangles: " + gameObject().name());
        return MakeShape<btSphereShape>(1e-3f);
    }
    auto shape = std::make_unique<btBvhTriangleMeshShape>(shared->triangles.get(), true, false);
    // The shape borrows the tree without owning it; triangles_ keeps it alive.
    shape->setOptimizedBvh(shared->bvh.get());
    return BulletPtr<btCollisionShape>(shape.release());
}

}  // namespace engine
