/*
 * Drives flame emission and two sounds from calls repeated every frame, so sound starts and fades
 * are guarded against restarting on each call. The burning and stop-pending flags carry state
 * between the on and off calls, and a delayed sequence ends the loop after its fade. Each new fade
 * first kills the one running on the loop, so two never drive its volume together.
 */
#include "driving/CarExhaust.h"

#include "core/GameController.h"
#include "engine/Audio.h"
#include "engine/Particles.h"
#include "engine/Tween.h"

using namespace engine;

void CarExhaust::Awake() {
    // If either source is unset, both are taken from the object's first two audio sources, in
    // component order; with fewer than two, nothing changes.
    if (!burstSoundFX || !flameLoopSoundFX) {
        std::vector<AudioSource*> sources = gameObject().GetComponents<AudioSource>();
        if (sources.size() >= 2) {
            burstSoundFX = sources[0];
            flameLoopSoundFX = sources[1];
        }
    }
    if (GameController* game = GameController::Instance.get())
        if (game->_player) playerVolume = game->_player->volume;
}

void CarExhaust::EnableParticles() {
    AudioSource* burst = burstSoundFX.get();
    if (burst && !burst->isPlaying()) {
        burst->set_volume(playerVolume);
        burst->Play();
        if (AudioSource* loop = flameLoopSoundFX.get()) {
            loop->set_volume(burst->volume());
            // The loop comes in halfway through the burst, so a 2 second clip gives a 1 second
            // delay and the sounds overlap.
            loop->PlayDelayed(burst->clipLength() * 0.5f);
            Tweens::Kill(loop);
            Ref<AudioSource> target = loop;
            Tweens::Float([target] { return target ? target->volume() : 0.0f; },
                          [target](float v) {
                              if (target) target->set_volume(v);
                          },
                          playerVolume * 0.2f, playerVolume * 5.0f, loop);
        }
    }
    for (auto& p : particles)
        if (ParticleSystem* ps = p.get()) {
            ps->emission.rateOverTime = static_cast<float>(emissionRate);
            ps->main.startLifetimeMultiplier = 0.4f;
        }
    burning_ = true;
}

void CarExhaust::DisableParticles() {
    if (AudioSource* burst = burstSoundFX.get()) burst->Stop();
    if (AudioSource* loop = flameLoopSoundFX.get()) {
        // Called every frame while nitro is off: one fade and one stop per run of requests.
        if (burning_ || (loop->isPlaying() && !stopPending_)) {
            stopPending_ = true;
            Tweens::Kill(loop);
            Ref<AudioSource> target = loop;
            // At volume 1 the fade takes 0.5 seconds, the same time StopLoopLater waits before
            // stopping the loop.
            Tweens::Float([target] { return target ? target->volume() : 0.0f; },
                          [target](float v) {
                              if (target) target->set_volume(v);
                          },
                          0.0f, playerVolume * 0.5f, loop);
            StartSequence(StopLoopLater());
        }
    }
    for (auto& p : particles)
        if (ParticleSystem* ps = p.get()) ps->emission.rateOverTime = 0.0f;
    burning_ = false;
}

Sequence CarExhaust::StopLoopLater() {
    co_await Wait(0.5f);
    stopPending_ = false;
    if (AudioSource* loop = flameLoopSoundFX.get()) {
        loop->Stop();
        loop->set_volume(0.0f);
    }
}

// Emits ten times the normal rate, 1500 per second at the default 150, with a shorter particle
// life. The rate holds until EnableParticles or DisableParticles sets it again.
void CarExhaust::CreateBurst() {
    for (auto& p : particles)
        if (ParticleSystem* ps = p.get()) {
            ps->emission.rateOverTime = static_cast<float>(emissionRate) * 10.0f;
            ps->main.startLifetimeMultiplier = 0.13f;
        }
}
