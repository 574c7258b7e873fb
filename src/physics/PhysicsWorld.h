#pragma once
// One Bullet world per scene. The frame loop steps it once per fixed step (after every
// FixedUpdate): first the scene's changes are pushed into Bullet (new colliders and bodies,
// objects that game code moved), then one simulation step of exactly the fixed time runs, the
// moving bodies write their poses back to their transforms, and the contact callbacks of the
// step are delivered from a snapshot.
//
// A sync costs what changed, not what exists. Every collider and body watches its transform
// (Transform::AddWatcher): a change of it or of an ancestor puts it on the scene's moved list,
// which the sync reads. Colliders that need placing (new, reshaped, refiltered) are queued by
// MarkPlacementDirty/Queue; the sync handles queued and moved colliders in the order they
// joined the world (by id), as a scan of every collider would. Bodies are looked at when their
// pose is suspect, their compound is dirty, or a move or teleport is pending. Static and
// trigger objects placed in one sync enter the broadphase as one batch (AddBatch): in a
// balanced order, settled into Bullet's fixed tree and rebuilt once, so a level of any layout
// loads in time linear in its pieces. Removing a collider takes one step (swap with the last).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Scene.h"
#include "physics/Collision.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btActionInterface;

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld final : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the scene an object lives in (created on first use).
    static PhysicsWorld& For(const GameObject& object);
    Scene& scene() const { return scene_; }

    void FixedStep(float dt) override;
    void OnObjectDestroyed(GameObject& object) override;
    void OnObjectLeaving(GameObject& object) override;

    // Pushes pending changes into Bullet; queries call it so they see the scene as it is.
    void Sync();
    btDiscreteDynamicsWorld& bullet();
    uint64_t stepCount() const { return steps_; }

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask,
                 bool hitTriggers, const btCollisionObject* ignore = nullptr);
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, uint32_t layerMask, bool hitTriggers);
    // The collider a Bullet object stands for (the child of a body's compound by index).
    Collider* ColliderFor(const btCollisionObject* object, int childIndex) const;
    // True for a body without colliders of its own (it only carries triggers): nothing hits it.
    static bool Hollow(const btCollisionObject* object);

    // Per-step actions such as vehicles; they run inside the simulation step.
    void AddAction(btActionInterface& action);
    void RemoveAction(btActionInterface& action);

    // Called by the components.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    // The collider must be placed or re-checked at the next sync.
    void Queue(Collider& collider);
    // Delivers at once the exits still owed for a collider that is about to be freed.
    void FlushExits(Collider& collider);
    // The body's kinematic or trigger status changed: its Bullet pairs are rebuilt.
    void Refilter(Rigidbody& body);
    void Refilter(Collider& collider);

private:
    struct Impl;
    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    uint64_t steps_ = 0;
};

}  // namespace engine
