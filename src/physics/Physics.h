#pragma once
// Scene-wide physics queries and settings (on the active scene's world).

#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "physics/Collision.h"

namespace engine {

class Collider;
class Rigidbody;

struct Physics {
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    // Gravity of every physics world, metres per second squared.
    static Vector3 gravity();
    static void set_gravity(Vector3 g);

    // The nearest collider hit by the ray (triggers are skipped unless asked for). `direction`
    // need not be normalised. Only objects whose layer bit is in `layerMask` count.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        uint32_t layerMask = kAllLayers, bool hitTriggers = false);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                        uint32_t layerMask = kAllLayers, bool hitTriggers = false);
    // The same, passing through every collider of `ignore` (a ray cast from inside a car that
    // looks for the ground under it need not test each part of the car's own shape).
    static bool RaycastPast(const Rigidbody* ignore, Vector3 origin, Vector3 direction, RaycastHit& hit,
                            float maxDistance = Mathf::Infinity, uint32_t layerMask = kAllLayers,
                            bool hitTriggers = false);
    // Enabled colliders whose shape overlaps the sphere.
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, uint32_t layerMask = kAllLayers,
                                                bool hitTriggers = false);
};

}  // namespace engine
