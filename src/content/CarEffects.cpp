#include "content/CarEffects.h"

#include <cmath>

#include "content/Palette.h"
#include "content/Primitives.h"
#include "driving/CarExhaust.h"
#include "driving/CarExplosion.h"
#include "driving/CarLightBlinker.h"
#include "driving/CarLights.h"
#include "driving/CarParticleManager.h"
#include "driving/WheelRoadTester.h"
#include "engine/Audio.h"
#include "engine/Particles.h"
#include "engine/Random.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "track/Props.h"
#include "vehicle/EngineSound.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelCollider.h"

using namespace engine;

namespace content {

namespace {

// Additive: each flame particle adds only part of its colour, so a jet seen from behind stays
// orange instead of burning white.
constexpr Color kFlameCore{1.0f, 0.5f, 0.1f, 0.45f};
constexpr Color kFlameBlue{0.3f, 0.45f, 1.0f, 0.4f};
constexpr Color kDust{0.58f, 0.47f, 0.34f, 0.75f};
constexpr Color kBlast{1.0f, 0.55f, 0.12f, 1.0f};
constexpr Color kSmoke{0.18f, 0.17f, 0.16f, 0.8f};

// A jet of flame out of one exhaust pipe, pointing backwards. It runs all the time; the
// exhaust opens it through the emission rate.
ParticleSystem& AddFlame(GameObject& root, Vector3 at) {
    GameObject& go = AddGroup(root, "NitroFlame", at, Quaternion::Euler(0, 180, 0));
    auto* ps = go.AddComponent<ParticleSystem>();
    ps->main.duration = 1.0f;
    ps->main.loop = true;
    ps->main.startLifetime = {0.3f, 0.5f};
    ps->main.startSpeed = {9.0f, 14.0f};
    ps->main.startSize = {0.18f, 0.32f};
    ps->main.startColor = kFlameCore;
    ps->main.startColor2 = kFlameBlue;
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->main.maxParticles = 200;
    ps->emission.rateOverTime = 0.0f;
    ps->shape.shape = ParticleShape::Cone;
    ps->shape.radius = 0.05f;
    ps->shape.angle = 8.0f;
    ps->overLifetime.startTint = Color{0.9f, 0.9f, 0.9f, 0.9f};
    ps->overLifetime.endTint = Color{1.0f, 0.25f, 0.05f, 0.0f};
    ps->overLifetime.endSizeMultiplier = 1.8f;
    ps->renderer.blend = ParticleBlend::Additive;
    ps->renderer.softness = 0.8f;
    return *ps;
}

// Dust kicked up behind a rear wheel: soft, slow, drifting up and fading.
ParticleSystem& AddDust(GameObject& root, Vector3 at) {
    GameObject& go = AddGroup(root, "WheelDust", at, Quaternion::Euler(-20, 180, 0));
    auto* ps = go.AddComponent<ParticleSystem>();
    ps->main.duration = 1.0f;
    ps->main.loop = true;
    ps->main.playOnAwake = false;
    ps->main.startLifetime = {0.8f, 1.5f};
    ps->main.startSpeed = {1.0f, 2.5f};
    ps->main.startSize = {0.7f, 1.2f};
    ps->main.startColor = kDust;
    ps->main.startColor2 = Color{0.72f, 0.62f, 0.48f, 0.6f};
    ps->main.gravityModifier = -0.05f;
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->main.maxParticles = 120;
    ps->emission.rateOverTime = 0.0f;
    ps->shape.shape = ParticleShape::Cone;
    ps->shape.radius = 0.25f;
    ps->shape.angle = 35.0f;
    ps->overLifetime.endTint = Color{1, 1, 1, 0};
    ps->overLifetime.endSizeMultiplier = 2.6f;
    ps->overLifetime.drag = 1.2f;
    ps->renderer.blend = ParticleBlend::Alpha;
    ps->renderer.softness = 1.0f;
    return *ps;
}

// The accident blast: a fireball, flying debris and a pall of smoke, fired together.
GameObject& AddBlastRig(GameObject& root, float height) {
    GameObject& rig = AddGroup(root, "ExplosionParticleRig", {0, height, 0});
    auto burst = [&](const char* name, Color a, Color b, int count, ParticleRange speed, ParticleRange size,
                     ParticleRange life, float gravity, ParticleBlend blend, float growth) {
        GameObject& go = AddGroup(rig, name);
        auto* ps = go.AddComponent<ParticleSystem>();
        ps->main.duration = 1.0f;
        ps->main.loop = false;
        ps->main.playOnAwake = false;
        ps->main.startLifetime = life;
        ps->main.startSpeed = speed;
        ps->main.startSize = size;
        ps->main.startColor = a;
        ps->main.startColor2 = b;
        ps->main.gravityModifier = gravity;
        ps->main.simulationSpace = ParticleSimulationSpace::World;
        ps->emission.rateOverTime = 0.0f;
        ps->emission.bursts = {{0.0f, count}};
        ps->shape.shape = ParticleShape::Sphere;
        ps->shape.radius = 0.8f;
        ps->overLifetime.endTint = Color{1, 1, 1, 0};
        ps->overLifetime.endSizeMultiplier = growth;
        ps->overLifetime.drag = 0.6f;
        ps->renderer.blend = blend;
        ps->renderer.softness = blend == ParticleBlend::Additive ? 0.9f : 0.4f;
    };
    burst("Fireball", kBlast, Color{1.0f, 0.9f, 0.4f, 1}, 90, {4, 12}, {1.0f, 2.2f}, {0.5f, 1.1f}, -0.1f,
          ParticleBlend::Additive, 1.8f);
    burst("Debris", Color{0.12f, 0.12f, 0.13f, 1}, Color{0.5f, 0.25f, 0.1f, 1}, 40, {8, 18}, {0.15f, 0.35f},
          {1.2f, 2.0f}, 1.0f, ParticleBlend::Alpha, 1.0f);
    burst("Smoke", kSmoke, Color{0.35f, 0.33f, 0.3f, 0.6f}, 30, {1.5f, 4}, {1.5f, 2.5f}, {1.5f, 2.5f}, -0.15f,
          ParticleBlend::Alpha, 2.5f);
    return rig;
}

AudioSource& AddSound(GameObject& go, const char* clip, bool loop) {
    auto* source = go.AddComponent<AudioSource>();
    source->clip = clip;
    source->loop = loop;
    source->followTimeScale = true;
    return *source;
}

// Noise shaped by an envelope, low-passed by `smoothing` (0 none .. 1 dull).
// Made only when a device that plays sound asks: a headless run needs just the length.
AudioClip Noise(const char* name, float seconds, float smoothing, float (*envelope)(float t, float length),
                float tone = 0.0f) {
    const int rate = AudioClip{}.sampleRate;
    const int n = static_cast<int>(seconds * static_cast<float>(rate));
    return AudioClip::OnDemand(name, rate, 1, static_cast<size_t>(n), [=] {
        std::vector<float> samples(static_cast<size_t>(n));
        RandomGenerator random(0x5eed + static_cast<uint32_t>(n));
        float low = 0.0f;
        for (int i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(rate);
            low += (random.Range(-1.0f, 1.0f) - low) * (1.0f - smoothing);
            float s = low + (tone > 0.0f ? 0.3f * std::sin(t * tone * 2.0f * Mathf::PI) : 0.0f);
            samples[static_cast<size_t>(i)] = Mathf::Clamp(s * envelope(t, seconds), -1.0f, 1.0f);
        }
        return samples;
    });
}

}  // namespace

void RegisterCarEffectSounds() {
    if (!AudioClips::Find("NitroBurst"))
        AudioClips::Register(Noise("NitroBurst", 0.9f, 0.55f, [](float t, float len) {
            return std::min(1.0f, t * 30.0f) * (1.0f - t / len) * 0.9f;
        }, 70.0f));
    if (!AudioClips::Find("NitroLoop"))
        AudioClips::Register(Noise("NitroLoop", 2.0f, 0.7f, [](float, float) { return 0.6f; }, 55.0f));
    if (!AudioClips::Find("Explosion"))
        AudioClips::Register(Noise("Explosion", 1.6f, 0.85f, [](float t, float len) {
            return std::min(1.0f, t * 80.0f) * std::pow(1.0f - t / len, 2.0f);
        }, 38.0f));
}

void BuildCarEffects(GameObject& root, const VehicleSettings& s) {
    RegisterCarEffectSounds();
    const float bottom = s.chassisCenter.y - s.chassisSize.y * 0.5f;
    const float rear = s.chassisCenter.z - s.chassisSize.z * 0.5f;
    auto* vehicle = root.GetComponent<VehicleController>();

    // Nitro flames out of both exhaust pipes.
    auto* exhaust = root.AddComponent<CarExhaust>();
    for (float x : {-0.35f, 0.35f}) exhaust->particles.push_back(&AddFlame(root, {x, bottom + 0.05f, rear - 0.25f}));
    exhaust->burstSoundFX = &AddSound(root, "NitroBurst", false);
    exhaust->flameLoopSoundFX = &AddSound(root, "NitroLoop", true);

    // Dust behind the rear wheels.
    auto* dust = root.AddComponent<CarParticleManager>();
    float rearZ = 0.0f;
    for (const WheelSettings& w : s.wheels) rearZ = std::min(rearZ, w.position.z);
    const float halfTrack = s.chassisSize.x * 0.5f;
    dust->leftRearParticle = &AddDust(root, {-halfTrack + 0.2f, bottom - s.wheelRadius * 0.6f, rearZ - 0.3f});
    dust->rightRearParticle = &AddDust(root, {halfTrack - 0.2f, bottom - s.wheelRadius * 0.6f, rearZ - 0.3f});
    for (WheelCollider* w : root.GetComponentsInChildren<WheelCollider>(true))
        if (w->transform().localPosition().z <= rearZ + 0.01f) dust->wheelColliders.push_back(w);

    // The blast: thrown by the car's own body, drawn and heard from the car.
    auto* blast = root.AddComponent<CarExplosion>();
    blast->ExplosionParticleRig = &AddBlastRig(root, s.chassisCenter.y);
    blast->mRigidBody = root.GetComponent<Rigidbody>();
    blast->mVehicleAudio = root.GetComponent<EngineSound>();
    blast->ExplosionSFX = &AddSound(root, "Explosion", false);
    blast->vehicle = vehicle;

    // A thin trigger at the tyres' feet senses the road. It rides on a kinematic body of its
    // own, so track triggers do not take it for a second car.
    GameObject& tester = AddGroup(root, "WheelRoadTester", {0, bottom - s.wheelRadius * 1.6f, s.chassisCenter.z});
    auto* testerBody = tester.AddComponent<Rigidbody>();
    testerBody->set_isKinematic(true);
    testerBody->set_useGravity(false);
    auto* testerBox = tester.AddComponent<BoxCollider>(Vector3(s.chassisSize.x, 0.3f, s.chassisSize.z * 0.8f));
    testerBox->set_isTrigger(true);
    tester.AddComponent<WheelRoadTester>()->vehicle = vehicle;

    // The brake lights blink when an orbiting camera looks at the car's back (set on by scenes
    // that want it).
    auto* blinker = root.AddComponent<CarLightBlinker>();
    blinker->_carLight = root.GetComponent<CarLights>();

    // A dark patch on the road under the car, kept flat on whatever the car stands over. It is a
    // flat oval, so it reads as the car's shadow rather than a mat laid under it.
    GameObject& shadow = AddGroup(root, "BlobShadow");
    GameObject& decal = AddGroup(shadow, "ShadowDecal");
    Material shade;
    shade.color = Color{0.0f, 0.0f, 0.0f, 0.45f};
    shade.transparent = true;
    shade.unlit = true;
    decal.AddComponent<MeshRenderer>(Mesh::Cylinder(0.5f, 0.002f, 24), shade)->castShadows = false;
    auto* blob = shadow.AddComponent<BlobShadow>();
    blob->shadow = &decal;
    blob->size = {s.chassisSize.x * 1.25f, s.chassisSize.z * 1.15f};
}

}  // namespace content
