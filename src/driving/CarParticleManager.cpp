/*
 * Sets both rear dust systems from the car's speed and each wheel's ground contact. Wheels are
 * handled in list order and write to the same two systems, so a later wheel can override an
 * earlier one within a frame.
 */
#include "driving/CarParticleManager.h"

#include "engine/Particles.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelCollider.h"

using namespace engine;

void CarParticleManager::OnEnable() { car_ = GetComponent<VehicleController>(); }

void CarParticleManager::Update() {
    VehicleController* car = car_.get();
    if (!car) return;
    const float speed = car->speed();
    ParticleSystem* left = leftRearParticle.get();
    ParticleSystem* right = rightRearParticle.get();
    for (size_t i = 0; i < wheelColliders.size(); ++i) {
        WheelCollider* wheel = wheelColliders[i].get();
        if (!wheel) continue;
        if (wheel->isGrounded()) {
            for (ParticleSystem* ps : {left, right}) {
                if (!ps) continue;
                if (speed > kDustSpeed) {
                    if (!ps->isPlaying()) ps->Play();
                    ps->emission.enabled = true;
                }
                // The rate follows speed even below the dust threshold; a speed of 50 gives 40
                // particles per second.
                ps->emission.rateOverTime = speed / 1.25f;
            }
        } else if (ParticleSystem* side = i == 0 ? right : left) {
            side->emission.enabled = false;
        }
    }
}
