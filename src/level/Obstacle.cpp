/*
 * Reacts to the car's touch by spawning the optional crash effect and then reporting the crash to
 * the LevelController above it in the hierarchy; other bodies are ignored.
 */
#include "level/Obstacle.h"

#include "engine/Particles.h"
#include "engine/Templates.h"
#include "level/LevelController.h"
#include "level/PlayerContact.h"

using namespace engine;

void Obstacle::OnCollisionEnter(const Collision& collision) {
    if (!IsPlayer(collision)) return;
    if (crashCar) {
        // Falls back to the contact point when the collision carries no object.
        const Vector3 where = collision.gameObject ? collision.gameObject->transform().position()
                                                   : collision.point;
        GameObject* effect = Instantiate(*crashCar, where, Quaternion::identity());
        if (auto* particles = effect->GetComponentInChildren<ParticleSystem>()) particles->Play();
    }
    if (auto* level = GetComponentInParent<LevelController>()) level->CrashCar();
}
