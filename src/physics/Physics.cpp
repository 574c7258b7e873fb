/*
 * Forwards rays and sphere overlaps to the PhysicsWorld of whichever scene is active at the time
 * of the call, and holds the one gravity value that the worlds share. The queries sync that world
 * first, so they see what game code has just moved.
 */
#include "physics/Physics.h"

#include "engine/Scene.h"
#include "physics/BulletMath.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"

namespace engine {

namespace {
Vector3 worldGravity{0.0f, -9.81f, 0.0f};
}

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

Vector3 Physics::gravity() { return worldGravity; }
// Only stored here: each world compares it with its own copy at the start of FixedStep and then
// passes it on to Bullet.
void Physics::set_gravity(Vector3 g) { worldGravity = g; }

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      bool hitTriggers) {
    return SceneManager::GetActiveScene().GetSystem<PhysicsWorld>().Raycast(origin, direction, maxDistance, hit,
                                                                            layerMask, hitTriggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask, bool hitTriggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}

bool Physics::RaycastPast(const Rigidbody* ignore, Vector3 origin, Vector3 direction, RaycastHit& hit,
                          float maxDistance, uint32_t layerMask, bool hitTriggers) {
    PhysicsWorld& world = SceneManager::GetActiveScene().GetSystem<PhysicsWorld>();
    // A body that is registered with another world, or with none, cannot be met by this ray, so
    // nothing is skipped for it.
    const btCollisionObject* skip = ignore && ignore->world() == &world ? ignore->bulletBody() : nullptr;
    return world.Raycast(origin, direction, maxDistance, hit, layerMask, hitTriggers, skip);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, uint32_t layerMask, bool hitTriggers) {
    return SceneManager::GetActiveScene().GetSystem<PhysicsWorld>().OverlapSphere(center, radius, layerMask,
                                                                                 hitTriggers);
}

}  // namespace engine
