#pragma once
// Particle effects (exhaust flames, wheel dust, coin sparkles, blasts), simulated here so that
// a headless run moves them exactly like a windowed one; the renderer only draws the
// particles it finds. Each system draws its random numbers from its own generator, seeded
// from the game's shared one when the system wakes, so one game seed gives the same effects.
//
// The settings are grouped the way effect authors think of them: the main module (how each
// particle starts), emission (how many), shape (where they start and which way they fly) and
// the changes over a particle's life.

#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"

namespace engine {

// A value picked uniformly between min and max for each new particle.
struct ParticleRange {
    float min = 0.0f;
    float max = 0.0f;
    constexpr ParticleRange() = default;
    constexpr ParticleRange(float v) : min(v), max(v) {}
    constexpr ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

struct Particle {
    Vector3 position;  // in the system's space (see simulationSpace)
    Vector3 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float startSize = 1.0f;
    Color startColor = Color::white();
    // Current look, after the over-lifetime changes.
    float size = 1.0f;
    Color color = Color::white();
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShape { Sphere, Hemisphere, Cone, Box };
enum class ParticleBlend { Alpha, Additive };

class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5.0f;  // one cycle of emission and bursts
        bool loop = true;
        float startDelay = 0.0f;
        ParticleRange startLifetime{1.0f};
        float startLifetimeMultiplier = 1.0f;
        ParticleRange startSpeed{5.0f};
        ParticleRange startSize{1.0f};
        // Each particle starts with a colour between these two.
        Color startColor = Color::white();
        Color startColor2 = Color::white();
        float gravityModifier = 0.0f;  // times 9.81 units/s² downwards
        ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
        int maxParticles = 1000;
        bool playOnAwake = true;
        // Keeps moving while the game is paused (effects in front of the camera).
        bool useUnscaledTime = false;
    };
    struct Burst {
        float time = 0.0f;  // seconds into the cycle
        int count = 10;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;  // particles per second
        std::vector<Burst> bursts;
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleShape shape = ParticleShape::Cone;
        float radius = 0.5f;   // sphere, hemisphere and the cone's base
        float angle = 25.0f;   // cone opening from its axis (+Z), degrees
        Vector3 boxSize{1.0f, 1.0f, 1.0f};
    };
    struct LifetimeModule {
        // The colour is multiplied by a blend from startTint to endTint over the life.
        Color startTint = Color::white();
        Color endTint{1.0f, 1.0f, 1.0f, 0.0f};
        float endSizeMultiplier = 1.0f;
        float drag = 0.0f;  // fraction of the speed lost per second
    };
    struct RendererModule {
        ParticleBlend blend = ParticleBlend::Alpha;
        // 0 = hard-edged disc, 1 = soft glow fading from the centre.
        float softness = 0.6f;
        bool enabled = true;
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    LifetimeModule overLifetime;
    RendererModule renderer;

    void Play();
    // Stops emitting; the living particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Pause();
    void Clear();
    // Emits now, whether playing or not.
    void Emit(int count);
    // Advances the system by `seconds` as if that much time had passed.
    void Simulate(float seconds);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    // Playing and still inside its emission time (a finished one-shot only has particles).
    bool isEmitting() const;
    bool IsAlive() const { return isEmitting() || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }
    // Where a particle is in the world (for the renderer).
    Vector3 WorldPosition(const Particle& p) const;

    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    // The enabled particle systems on active objects, in the order they were enabled: what the
    // renderer draws, kept up to date as systems come and go instead of searched for.
    static const std::vector<ParticleSystem*>& Live();

private:
    size_t liveSlot_ = 0;
    void Step(float dt);
    void EmitOne();
    float Pick(ParticleRange r);
    Vector3 RandomInUnitSphere();

    std::vector<Particle> particles_;
    RandomGenerator random_;
    bool seeded_ = false;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;         // seconds since Play, the start delay included
    float emitCarry_ = 0.0f;    // fraction of a particle owed by the rate
    float cycleTime_ = 0.0f;    // seconds into the current cycle
};

}  // namespace engine
