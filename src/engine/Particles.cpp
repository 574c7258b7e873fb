/*
 * Moves particle effects forward in time and creates new particles. Update hands the frame's time
 * to Simulate, which cuts it into slices for Step; Step ages and moves the living particles, drops
 * expired ones, emits new ones through Emit and EmitOne, then refreshes colour and size. Play,
 * Stop and Pause steer this through flags and clocks. Awake has to come before the first emission,
 * as it seeds the generator the draws come from.
 */
#include "engine/Particles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Time.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
// Long frames are cut into slices so a stall does not fling particles through the scenery.
constexpr float kMaxStep = 1.0f / 30.0f;
}  // namespace

void ParticleSystem::Awake() {
    // A repeated Awake must not draw again: that would reseed this system and shift the shared
    // generator for whatever draws from it next.
    if (!seeded_) {
        auto hi = static_cast<uint64_t>(Random::Range(0, std::numeric_limits<int>::max()));
        auto lo = static_cast<uint64_t>(Random::Range(0, std::numeric_limits<int>::max()));
        random_.Seed((hi << 32) ^ lo);
        seeded_ = true;
    }
    if (main.playOnAwake) Play();
}

void ParticleSystem::Play() {
    if (paused_) {
        paused_ = false;
        return;
    }
    // A system still emitting is left alone. A one-shot past its emission time restarts, and
    // particles alive from the earlier run stay.
    if (playing_ && isEmitting()) return;
    playing_ = true;
    time_ = 0.0f;
    cycleTime_ = 0.0f;
    emitCarry_ = 0.0f;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    paused_ = false;
    if (clear) Clear();
}

void ParticleSystem::Pause() {
    if (playing_ || !particles_.empty()) paused_ = true;
}

void ParticleSystem::Clear() { particles_.clear(); }

bool ParticleSystem::isEmitting() const {
    if (!playing_ || paused_) return false;
    return main.loop || time_ < main.startDelay + main.duration;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::Simulate(float seconds) {
    // A 0.05 s frame becomes one step of 1/30 s and one of about 0.0167 s. Only Update checks for
    // pause, so a direct call advances a paused system too.
    while (seconds > 0.0f) {
        float dt = std::min(seconds, kMaxStep);
        Step(dt);
        seconds -= dt;
    }
}

namespace {
std::vector<ParticleSystem*>& LiveSystems() {
    static std::vector<ParticleSystem*> systems;
    return systems;
}
}  // namespace

const std::vector<ParticleSystem*>& ParticleSystem::Live() { return LiveSystems(); }

void ParticleSystem::OnEnable() {
    auto& live = LiveSystems();
    liveSlot_ = live.size();
    live.push_back(this);
}

void ParticleSystem::OnDisable() {
    // Erased in place (not swapped) so the list keeps the order the systems were enabled in.
    auto& live = LiveSystems();
    if (liveSlot_ < live.size() && live[liveSlot_] == this) {
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(liveSlot_));
        // Later entries have moved down one: when slot 1 goes, slots 2 and 3 become 1 and 2.
        for (size_t i = liveSlot_; i < live.size(); ++i) live[i]->liveSlot_ = i;
    } else {
        std::erase(live, this);
    }
}

void ParticleSystem::Update() {
    if (paused_) return;
    Simulate(main.useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    return main.simulationSpace == ParticleSimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

// An empty or reversed range gives min without using up a random number, so widening a fixed
// setting shifts this system's later draws.
float ParticleSystem::Pick(ParticleRange r) { return r.max > r.min ? random_.Range(r.min, r.max) : r.min; }

Vector3 ParticleSystem::RandomInUnitSphere() {
    // Rejection sampling keeps the points uniform in the ball.
    for (int i = 0; i < 32; ++i) {
        Vector3 v{random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
    return Vector3::zero();
}

void ParticleSystem::EmitOne() {
    if (static_cast<int>(particles_.size()) >= std::max(0, main.maxParticles)) return;
    Vector3 position, direction = Vector3::forward();
    if (shape.enabled) {
        switch (shape.shape) {
            case ParticleShape::Sphere:
            case ParticleShape::Hemisphere: {
                Vector3 v = RandomInUnitSphere();
                if (shape.shape == ParticleShape::Hemisphere) v.z = std::fabs(v.z);
                position = v * shape.radius;
                direction = v.sqrMagnitude() > 1e-8f ? v.normalized() : Vector3::forward();
                break;
            }
            case ParticleShape::Cone: {
                // Uniform over the base disc; the farther out, the more the particle leans out,
                // up to the cone's angle at the rim.
                float r = std::sqrt(random_.Value());
                float phi = random_.Range(0.0f, 2.0f * Mathf::PI);
                // r is the square root of a uniform draw: a draw of 0.25 gives 0.5, so the quarter
                // of the disc inside half the radius gets a quarter of the particles. With an
                // angle of 25, that particle leans 12.5 degrees.
                float lean = shape.angle * Mathf::Deg2Rad * r;
                position = Vector3{std::cos(phi), std::sin(phi), 0.0f} * (r * shape.radius);
                direction = {std::cos(phi) * std::sin(lean), std::sin(phi) * std::sin(lean), std::cos(lean)};
                break;
            }
            case ParticleShape::Box:
                position = {random_.Range(-0.5f, 0.5f) * shape.boxSize.x, random_.Range(-0.5f, 0.5f) * shape.boxSize.y,
                            random_.Range(-0.5f, 0.5f) * shape.boxSize.z};
                break;
        }
    }
    Particle p;
    p.lifetime = std::max(1e-3f, Pick(main.startLifetime) * main.startLifetimeMultiplier);
    p.startSize = std::max(0.0f, Pick(main.startSize));
    p.startColor = Color::Lerp(main.startColor, main.startColor2, random_.Value());
    float speed = Pick(main.startSpeed);
    // World particles take the transform's placement once, at birth; local ones stay relative to
    // it, and WorldPosition converts them when asked.
    if (main.simulationSpace == ParticleSimulationSpace::World) {
        p.position = transform().TransformPoint(position);
        p.velocity = transform().TransformDirection(direction) * speed;
    } else {
        p.position = position;
        p.velocity = direction * speed;
    }
    p.size = p.startSize;
    p.color = {p.startColor.r * overLifetime.startTint.r, p.startColor.g * overLifetime.startTint.g,
               p.startColor.b * overLifetime.startTint.b, p.startColor.a * overLifetime.startTint.a};
    particles_.push_back(p);
}

void ParticleSystem::Step(float dt) {
    // A stopped system with nothing left alive has no work.
    if (dt <= 0.0f || (!playing_ && particles_.empty())) return;

    // Age and move the living particles first, so the ones born this step start fresh.
    Vector3 gravity = Vector3::down() * (kGravity * main.gravityModifier);
    if (main.simulationSpace == ParticleSimulationSpace::Local) gravity = transform().InverseTransformDirection(gravity);
    // With drag 3, a step of 1/30 s keeps 0.9 of the velocity. The floor at zero stops a drag
    // above 30 from reversing it.
    float keep = std::max(0.0f, 1.0f - overLifetime.drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (playing_) {
        time_ += dt;
        float after = time_ - main.startDelay;
        if (after > 0.0f) {
            // Without the floor, a zero duration would give zero-length segments and a looping
            // system would never leave the loop below.
            float duration = std::max(1e-3f, main.duration);
            float remaining = std::min(dt, after);  // the part of this step after the start delay
            while (remaining > 0.0f && (main.loop || cycleTime_ < duration)) {
                // A step may cross the end of a cycle: with duration 5, cycleTime_ 4.99 and 0.03
                // left, 0.01 goes to this cycle and 0.02 to the next.
                float segment = std::min(remaining, duration - cycleTime_);
                float end = cycleTime_ + segment;
                if (emission.enabled) {
                    // The interval includes its start but not its end, so a burst on the boundary
                    // between two segments of a cycle fires once, not twice.
                    for (const Burst& b : emission.bursts)
                        if (b.time >= cycleTime_ && b.time < end) Emit(b.count);
                    // At 100 particles per second, a segment of 1/30 s owes 3.33: three are
                    // emitted and 0.33 carries over.
                    emitCarry_ += std::max(0.0f, emission.rateOverTime) * segment;
                    int whole = static_cast<int>(emitCarry_);
                    emitCarry_ -= static_cast<float>(whole);
                    Emit(whole);
                }
                cycleTime_ = end;
                remaining -= segment;
                if (cycleTime_ >= duration && main.loop) cycleTime_ = 0.0f;
            }
            // A finished one-shot stops once its last particle is gone.
            if (!main.loop && cycleTime_ >= duration && particles_.empty()) playing_ = false;
        }
    }

    for (Particle& p : particles_) {
        float t = Mathf::Clamp01(p.age / p.lifetime);
        Color tint = Color::Lerp(overLifetime.startTint, overLifetime.endTint, t);
        p.color = {p.startColor.r * tint.r, p.startColor.g * tint.g, p.startColor.b * tint.b, p.startColor.a * tint.a};
        p.size = p.startSize * Mathf::LerpUnclamped(1.0f, overLifetime.endSizeMultiplier, t);
    }
}

}  // namespace engine
