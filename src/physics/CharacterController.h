#pragma once
// A walker that is moved by game code, not by forces: Move sweeps its capsule through the
// world and slides along whatever solid thing it meets, so it never ends inside a wall or a
// floor. It brings its own kinematic body and capsule, so trigger volumes see it arrive and
// leave like any other body. Disabling it lets game code place the object freely (a moving
// corridor carrying it); enabling it again picks up from where the object then stands.
//
//   auto* walker = player.AddComponent<CharacterController>();
//   walker->Move(Vector3(0, 0, 2) * Time::deltaTime);   // world-space metres this frame
//   if (walker->isGrounded()) ...

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class CapsuleCollider;
class Rigidbody;

class CharacterController : public Component {
public:
    // Capsule, upright, in the object's own space (metres).
    float radius = 0.4f;
    float height = 1.8f;
    Vector3 center{0.0f, 0.9f, 0.0f};
    // Kept between the capsule and what it touches so the next sweep starts clear of it.
    float skinWidth = 0.02f;
    // Surfaces steeper than this many degrees count as walls, not ground.
    float slopeLimit = 45.0f;

    // Moves by `motion` (world space, metres), sliding along obstacles; returns how far the
    // object really moved. A disabled controller does not move.
    Vector3 Move(Vector3 motion);
    // Touched ground during the last Move.
    bool isGrounded() const { return grounded_; }
    // Touched anything solid during the last Move.
    bool collided() const { return collided_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void EnsureParts();
    Ref<Rigidbody> body_;
    Ref<CapsuleCollider> capsule_;
    bool grounded_ = false;
    bool collided_ = false;
};

}  // namespace engine
