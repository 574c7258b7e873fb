#pragma once
// What contact callbacks and queries hand to game code.

#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// How AddForce and its relatives treat their vector.
enum class ForceMode : int32_t {
    Force = 0,           // newtons, applied over the next physics step (mass matters)
    Impulse = 1,         // newton-seconds, changes the velocity now (mass matters)
    VelocityChange = 2,  // metres per second added now (mass ignored)
    Acceleration = 5,    // metres per second squared over the next step (mass ignored)
};

struct ContactPoint {
    Vector3 point;       // world position of the contact
    Vector3 normal;      // points from the other collider towards this one
    float separation = 0.0f;  // negative while the shapes overlap
};

// A solid contact that has just begun, as seen by one of the two objects.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    GameObject* gameObject = nullptr; // its object
    Rigidbody* rigidbody = nullptr;   // its body, null for a static collider
    Transform* transform = nullptr;   // the other collider's transform
    // The first contact point, repeated here because nearly every caller wants just that.
    Vector3 point;
    Vector3 normal;
    // Velocity of the other object relative to this one at the contact point.
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;
};

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform() const;
};

}  // namespace engine
