#pragma once
// The car is recognised by the tag "Player" on the collider that touches a track object, or
// on the body that collider belongs to.

#include "engine/Object.h"
#include "physics/Collider.h"
#include "physics/Collision.h"
#include "physics/Rigidbody.h"

inline bool IsPlayer(const engine::Collider& other) {
    if (other.CompareTag("Player")) return true;
    const engine::Rigidbody* body = other.attachedRigidbody();
    return body && body->CompareTag("Player");
}

inline bool IsPlayer(const engine::Collision& collision) {
    if (collision.collider && IsPlayer(*collision.collider)) return true;
    if (collision.gameObject && collision.gameObject->CompareTag("Player")) return true;
    return collision.rigidbody && collision.rigidbody->CompareTag("Player");
}
