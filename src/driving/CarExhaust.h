#pragma once
// The nitro flames at the car's exhaust and their sounds: a burst when the nitro starts and a
// flame loop that follows it and fades to a low roar. The flame systems run all the time and
// are opened and shut through their emission rate, so a flame already in the air finishes.

#include <vector>

#include "engine/Object.h"

namespace engine {
class AudioSource;
class ParticleSystem;
}  // namespace engine

class CarExhaust : public engine::Behaviour {
public:
    float playerVolume = 1.0f;
    int emissionRate = 150;  // flame particles per second while the nitro burns
    std::vector<engine::Ref<engine::ParticleSystem>> particles;
    engine::Ref<engine::AudioSource> burstSoundFX;
    engine::Ref<engine::AudioSource> flameLoopSoundFX;

    // Called every frame while nitro is used, and every frame while it is not.
    void EnableParticles();
    void DisableParticles();
    // A short, dense puff of flame.
    void CreateBurst();

    bool burning() const { return burning_; }

    void Awake() override;

private:
    engine::Sequence StopLoopLater();
    bool burning_ = false;
    bool stopPending_ = false;
};
