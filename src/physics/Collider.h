#pragma once
// Collision shapes. A collider on an object (or under an object) with a Rigidbody becomes part
// of that body's compound shape; a collider with no Rigidbody above it is static. A trigger
// collider never pushes anything: it reports enter, stay and exit to both sides instead.
//
// Contact callbacks go to every component of the collider's object and, when the collider
// belongs to a body on another object, to every component of the body's object too. Like the
// platform engines the game was written for, they reach disabled behaviours as well (so a
// behaviour can switch itself on in response), but never objects that are inactive.

#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "physics/BulletOwned.h"


namespace engine {

class Rigidbody;
class PhysicsWorld;
struct Mesh;

// The system tags of the physics components (Component::systemTag).
namespace physics_tags {
inline constexpr char collider = 0;
inline constexpr char body = 0;
}  // namespace physics_tags

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void set_isTrigger(bool value);
    // Offset of the shape in the collider object's own space.
    Vector3 center() const { return center_; }
    void set_center(Vector3 c);
    // Surface response against other colliders (the larger friction and bounce of a pair win).
    float friction() const { return friction_; }
    void set_friction(float f);
    float bounciness() const { return bounciness_; }
    void set_bounciness(float b);

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape (empty bounds at the object when not in a world).
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Collider() { set_systemTag(&physics_tags::collider); }
    // Builds the Bullet shape at the collider object's world scale, without the centre offset.
    virtual BulletPtr<btCollisionShape> BuildShape(Vector3 scale) const = 0;
    // A setting that changes the shape: rebuilt before the next step or query.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    bool isTrigger_ = false;
    Vector3 center_;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;

    // Bookkeeping of the world this collider is registered with.
    PhysicsWorld* world_ = nullptr;
    uint64_t id_ = 0;
    BulletPtr<btCollisionShape> shape_;
    Vector3 shapeScale_;
    BulletPtr<btCollisionObject> object_;  // own object (static or trigger)
    Rigidbody* body_ = nullptr;                  // body whose compound holds the shape
    int childIndex_ = -1;
    bool shapeDirty_ = true;
    bool placementDirty_ = true;
    // Last world pose pushed to Bullet, to notice when game code moves the object.
    Vector3 pushedPosition_;
    Quaternion pushedRotation_;
    Vector3 pushedScale_;
    // Waiting for the world's next sync: to be placed (placementDirty_), or to have its pose
    // compared because its transform or an ancestor changed (poseSuspect_).
    bool queued_ = false;
    bool poseSuspect_ = false;
    size_t worldSlot_ = 0;  // index in the world's collider list
    // Sets placementDirty_ and queues the collider with its world.
    void MarkPlacementDirty();
};

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(Vector3 size, Vector3 center = {}) : size_(size) { set_center(center); }
    Vector3 size() const { return size_; }
    void set_size(Vector3 s);

protected:
    BulletPtr<btCollisionShape> BuildShape(Vector3 scale) const override;

private:
    Vector3 size_ = Vector3::one();
};

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    explicit SphereCollider(float radius, Vector3 center = {}) : radius_(radius) { set_center(center); }
    float radius() const { return radius_; }
    void set_radius(float r);

protected:
    BulletPtr<btCollisionShape> BuildShape(Vector3 scale) const override;

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() = default;
    // direction: 0 = along X, 1 = along Y, 2 = along Z.
    CapsuleCollider(float radius, float height, int direction = 1) : radius_(radius), height_(height),
                                                                     direction_(direction) {}
    float radius() const { return radius_; }
    void set_radius(float r);
    float height() const { return height_; }  // end to end, caps included
    void set_height(float h);
    int direction() const { return direction_; }
    void set_direction(int d);

protected:
    BulletPtr<btCollisionShape> BuildShape(Vector3 scale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// A triangle mesh: exact for static ramps and curved road pieces. On a moving (non-kinematic)
// body a mesh can only be simulated as its convex hull, which `convex` selects.
class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    explicit MeshCollider(std::shared_ptr<const Mesh> mesh, bool convex = false)
        : mesh_(std::move(mesh)), convex_(convex) {}
    ~MeshCollider() override;
    const std::shared_ptr<const Mesh>& sharedMesh() const { return mesh_; }
    void set_sharedMesh(std::shared_ptr<const Mesh> mesh);
    bool convex() const { return convex_; }
    void set_convex(bool c);

protected:
    BulletPtr<btCollisionShape> BuildShape(Vector3 scale) const override;

private:
    std::shared_ptr<const Mesh> mesh_;
    bool convex_ = false;
    // Triangles and tree the concave shape points into, shared by every collider of the same
    // mesh at the same scale (a track repeats its pieces); the previous ones are kept until the
    // shape built on them is replaced.
    struct SharedTriangles;
    mutable std::shared_ptr<const SharedTriangles> triangles_;
    mutable std::shared_ptr<const SharedTriangles> previousTriangles_;
};

}  // namespace engine
