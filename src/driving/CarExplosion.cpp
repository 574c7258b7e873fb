/*
 * Answers an accident trigger by disabling the car controller and its audio, pushing the body and
 * playing the effects, then restores both components after a wait. The exploded flag blocks
 * further triggers until then; since staying in the trigger also counts, a car still touching the
 * piece afterwards is blasted again.
 */
#include "driving/CarExplosion.h"

#include "engine/Audio.h"
#include "engine/Particles.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "vehicle/VehicleController.h"

using namespace engine;

void CarExplosion::OnTriggerEnter(Collider& other) {
    if (isExploded || !other.CompareTag("Accident")) return;
    if (VehicleController* car = vehicle.get()) car->set_enabled(false);
    if (Rigidbody* rb = mRigidBody.get())
        rb->AddExplosionForce(kForce, rb->position() + Vector3(0, 0, -2.0f), kRadius, kUpwardsModifier,
                              ForceMode::Impulse);
    if (GameObject* rig = ExplosionParticleRig.get()) {
        rig->SetActive(true);
        for (ParticleSystem* ps : rig->GetComponentsInChildren<ParticleSystem>()) ps->Play();
    }
    if (Behaviour* audio = mVehicleAudio.get()) audio->set_enabled(false);
    if (AudioSource* sfx = ExplosionSFX.get()) sfx->Play();
    isExploded = true;
    ++blasts_;
    StartSequence(Recover());
}

Sequence CarExplosion::Recover() {
    co_await Wait(kRecoverySeconds);
    if (VehicleController* car = vehicle.get()) car->set_enabled(true);
    if (Behaviour* audio = mVehicleAudio.get()) audio->set_enabled(true);
    isExploded = false;
}
