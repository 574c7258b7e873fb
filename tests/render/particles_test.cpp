// Particle effects as the engine simulates them, headless.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Object.h"
#include "engine/Particles.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "support/TestWorld.h"

namespace {

using namespace engine;

// Googletest builds a new fixture for each test, so every test starts with its own TestWorld and
// advances time only through it.
class ParticlesTest : public ::testing::Test {
protected:
    // The object is placed before the component is added, so the system never exists at another
    // position. The returned pointer belongs to the GameObject and must not be used after that is
    // destroyed.
    ParticleSystem* Make(Vector3 position = {}) {
        GameObject* go = GameObject::Create("Effect");
        go->transform().set_position(position);
        auto* ps = go->AddComponent<ParticleSystem>();
        return ps;
    }
    testing_support::TestWorld world;
};

TEST_F(ParticlesTest, EmitsAtItsRateWhilePlaying) {
    ParticleSystem* ps = Make();
    ps->main.startLifetime = 10.0f;  // nothing dies during the test
    ps->emission.rateOverTime = 30.0f;
    ASSERT_TRUE(ps->isPlaying()) << "plays on awake";
    world.Step(1.0f);
    // The tolerance of one allows for the emission falling on either side of a frame boundary.
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    ps->Stop();
    world.Step(1.0f);
    EXPECT_NEAR(ps->particleCount(), 30, 1) << "stopping ends the emission, not the particles";
    // The argument true removes the living particles too, where the plain Stop above left them.
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesTest, BurstsFireOncePerCycle) {
    ParticleSystem* ps = Make();
    ps->main.duration = 1.0f;
    ps->main.startLifetime = 10.0f;
    ps->emission.rateOverTime = 0.0f;
    // Each burst is a time within the cycle and a count. At 0.25 s only the first has fired (12),
    // at 0.75 s both have (17), and at 1.25 s the second cycle has repeated the first (29), with
    // its 0.5 s burst still to come.
    ps->emission.bursts = {{0.0f, 12}, {0.5f, 5}};
    world.Step(0.25f);
    EXPECT_EQ(ps->particleCount(), 12);
    world.Step(0.5f);
    EXPECT_EQ(ps->particleCount(), 17);
    world.Step(0.5f);  // into the second cycle
    EXPECT_EQ(ps->particleCount(), 29);
}

TEST_F(ParticlesTest, AOneShotStopsOnceItsParticlesAreGone) {
    ParticleSystem* ps = Make();
    ps->main.loop = false;
    ps->main.duration = 0.5f;
    ps->main.startLifetime = 0.3f;
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {{0.0f, 20}};
    world.Step(0.1f);
    EXPECT_EQ(ps->particleCount(), 20);
    EXPECT_TRUE(ps->isPlaying());
    // At 0.7 s both limits have passed: the particles died at about 0.3 s and the cycle ended at
    // 0.5 s. Playing ends only when emission is over and no particle is left.
    world.Step(0.6f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    world.Step(0.05f);
    EXPECT_EQ(ps->particleCount(), 20) << "playing again fires the burst again";
}

TEST_F(ParticlesTest, LifetimeMultiplierShortensLives) {
    ParticleSystem* ps = Make();
    ps->main.startLifetime = 1.0f;
    // The effective lifetime is 1.0 x 0.4 = 0.4 s, so the particles are alive at 0.3 s and gone at
    // 0.45 s.
    ps->main.startLifetimeMultiplier = 0.4f;
    ps->emission.rateOverTime = 0.0f;
    ps->Emit(10);
    world.Step(0.3f);
    EXPECT_EQ(ps->particleCount(), 10);
    world.Step(0.15f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesTest, ObeysTheParticleCap) {
    ParticleSystem* ps = Make();
    ps->main.maxParticles = 25;
    ps->main.startLifetime = 10.0f;
    // Half a second at this rate asks for 500 particles. None dies in that time, so the count must
    // stop at the cap.
    ps->emission.rateOverTime = 1000.0f;
    world.Step(0.5f);
    EXPECT_EQ(ps->particleCount(), 25);
}

TEST_F(ParticlesTest, MoveWithSpeedGravityAndFade) {
    ParticleSystem* ps = Make({0, 10, 0});
    // Stopping and clearing first leaves the one particle emitted by hand as the only one; Emit
    // works on a stopped system too.
    ps->Stop(true);
    ps->main.startSpeed = 4.0f;
    ps->main.startLifetime = 2.0f;
    ps->main.gravityModifier = 1.0f;
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->shape.enabled = false;  // straight along +Z from the system's origin
    ps->overLifetime.endSizeMultiplier = 3.0f;
    ps->Emit(1);
    ps->Simulate(1.0f);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.position.z, 4.0f, 1e-3f);
    // Fallen under gravity for a second, stepped in slices: about g/2.
    EXPECT_NEAR(p.position.y, 10.0f - 9.81f * 0.5f, 0.35f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3f) << "half way through its life, half faded";
    // The size grows linearly towards three times its start: half way through the life, 1 x (1 +
    // (3 - 1) x 0.5) = 2.
    EXPECT_NEAR(p.size, 2.0f, 1e-3f);
}

TEST_F(ParticlesTest, LocalParticlesFollowTheirObject) {
    ParticleSystem* ps = Make({0, 0, 0});
    ps->main.startLifetime = 5.0f;
    ps->main.startSpeed = 0.0f;
    ps->emission.rateOverTime = 0.0f;
    ps->shape.enabled = false;
    ps->Emit(1);
    ps->transform().set_position({5, 0, 0});
    // No time has passed since the move, so WorldPosition must apply the object's transform at the
    // moment it is asked.
    EXPECT_NEAR(ps->WorldPosition(ps->particles()[0]).x, 5.0f, 1e-4f);

    ps->main.simulationSpace = ParticleSimulationSpace::World;
    // The old particle was born in local space; with it gone, particles()[0] is the one born in
    // world space at x = 5.
    ps->Clear();
    ps->Emit(1);
    ps->transform().set_position({9, 0, 0});
    EXPECT_NEAR(ps->WorldPosition(ps->particles()[0]).x, 5.0f, 1e-4f) << "world particles stay where they were born";
}

TEST_F(ParticlesTest, ConeSpreadStaysInsideItsAngle) {
    ParticleSystem* ps = Make();
    ps->shape.shape = ParticleShape::Cone;
    ps->shape.angle = 20.0f;
    ps->shape.radius = 0.0f;
    ps->Emit(200);
    for (const Particle& p : ps->particles()) {
        // The velocities are read straight after Emit, before any step could bend them; the extra
        // 0.01 degrees absorbs rounding in the angle.
        float angle = Vector3::Angle(Vector3::forward(), p.velocity);
        EXPECT_LE(angle, 20.01f);
    }
}

TEST_F(ParticlesTest, FrozenByAPauseUnlessUnscaled) {
    ParticleSystem* game = Make();
    ParticleSystem* screen = Make();
    for (ParticleSystem* ps : {game, screen}) {
        ps->main.startLifetime = 10.0f;
        ps->emission.rateOverTime = 20.0f;
    }
    screen->main.useUnscaledTime = true;
    // Scaled time now stands still, so the first system emits nothing while the second still gets
    // 20 x 1 s = 20 particles.
    Time::timeScale = 0.0f;
    world.Step(1.0f);
    EXPECT_EQ(game->particleCount(), 0);
    EXPECT_NEAR(screen->particleCount(), 20, 1);
}

TEST_F(ParticlesTest, OneSeedGivesTheSameEffect) {
    // Each run seeds the generator before anything draws from it. Positions are copied out before
    // the effect is destroyed, and the extra frame lets the destruction complete, so that a
    // leftover system cannot draw numbers in the second run.
    auto run = [&] {
        Random::InitState(7);
        ParticleSystem* ps = Make();
        ps->shape.shape = ParticleShape::Sphere;
        ps->main.startSpeed = {1.0f, 6.0f};
        ps->main.startSize = {0.2f, 0.9f};
        world.Step(0.5f);
        std::vector<Vector3> out;
        for (const Particle& p : ps->particles()) out.push_back(p.position);
        Destroy(&ps->gameObject());
        world.Frame();
        return out;
    };
    std::vector<Vector3> a = run(), b = run();
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

}  // namespace
