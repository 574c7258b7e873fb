/*
 * Each Update turns the car's rpm into a pitch and its throttle into a loudness, which stay stored
 * for pitch() and volume() to report.
 */
#include "vehicle/EngineSound.h"

#include "engine/Time.h"
#include "vehicle/VehicleController.h"

namespace engine {

void EngineSound::Awake() {
    car_ = GetComponent<VehicleController>();
    if (!car_) car_ = GetComponentInParent<VehicleController>();
    pitch_ = minPitch;
    loudness_ = idleVolume;
}

float EngineSound::volume() const {
    if (paused_ || !isActiveAndEnabled()) return 0.0f;
    return Mathf::Clamp01(masterVolume) * loudness_;
}

void EngineSound::Update() {
    VehicleController* car = car_.get();
    if (!car) return;
    float share = Mathf::InverseLerp(VehicleController::kIdleRpm, VehicleController::kMaxRpm, car->engineRpm());
    // With the default pitches, halfway between idle and maximum rpm gives 0.6 + 1.3 * 0.5 = 1.25.
    pitch_ = minPitch + (maxPitch - minPitch) * share;
    float pedal = std::fabs(Mathf::Clamp(car->throttleInput, -1.0f, 1.0f));
    // The note swells with the throttle and fades back when it is lifted.
    float target = idleVolume + (1.0f - idleVolume) * pedal;
    // At 3 per second, the swing from 0.35 to 1 takes about 0.22 s.
    loudness_ = Mathf::MoveTowards(loudness_, target, 3.0f * Time::deltaTime);
}

void EngineSound::OnDisable() { loudness_ = idleVolume; }

}  // namespace engine
