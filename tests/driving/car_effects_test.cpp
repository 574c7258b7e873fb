// The effects every car carries: nitro flames and their sounds, rear-wheel dust by speed, the
// accident blast and the wheel trigger that switches skids on. A real car template drives here.

#include <gtest/gtest.h>

#include <memory>

#include "content/Content.h"
#include "driving/CarExhaust.h"
#include "driving/CarExplosion.h"
#include "driving/CarParticleManager.h"
#include "engine/Audio.h"
#include "engine/Particles.h"
#include "engine/Templates.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "support/TestWorld.h"
#include "vehicle/VehicleController.h"

using namespace engine;

namespace {

// Runs a full car template on a flat road and checks the effects that hang on its motion and
// state: exhaust, dust, skids and blast. The fixture swaps in a recording audio device, registers
// the content, builds the road, spawns the car and steps one second before a test body runs. The
// tests then drive the car by its component calls, its throttle or its rigidbody velocity and step
// the world, because particles, sounds and triggers are read after frames have passed. The device
// that was installed before comes back when the fixture ends.
struct CarOnRoad {
    testing_support::TestWorld world;
    std::unique_ptr<AudioDevice> previous;
    RecordingAudioDevice* audio = nullptr;
    GameObject* car = nullptr;
    VehicleController* vehicle = nullptr;

    CarOnRoad() {
        auto device = std::make_unique<RecordingAudioDevice>();
        audio = device.get();
        previous = AudioDevice::Install(std::move(device));
        content::RegisterContent();
        GameObject* road = GameObject::Create("Road");
        road->AddComponent<BoxCollider>(Vector3(40, 1, 400), Vector3(0, -0.5f, 0));
        car = Instantiate(*Templates::Load("Car/The_Comet"), {0, 0.3f, 0}, Quaternion::identity());
        vehicle = car->GetComponent<VehicleController>();
        world.Step(1.0f);
    }
    // The destructor body runs before the members are destroyed, so the earlier device is back
    // while the world still exists. The recording device that Install hands back is dropped here,
    // which ends the life of what `audio` points to.
    ~CarOnRoad() { AudioDevice::Install(std::move(previous)); }
};

}  // namespace

TEST(CarExhaust, FlamesBurnWhileAskedAndTheLoopStopsHalfASecondAfter) {
    CarOnRoad w;
    auto* exhaust = w.car->GetComponent<CarExhaust>();
    ASSERT_NE(exhaust, nullptr);
    ASSERT_EQ(exhaust->particles.size(), 2u);
    // The request is repeated on each frame, as a held nitro button would do. At 150 particles a
    // second living 0.4 seconds, about 60 are in flight once the flow is steady, so the check for
    // more than 20 leaves room.
    for (int i = 0; i < 30; ++i) {
        exhaust->EnableParticles();
        w.world.Frame();
    }
    for (auto& p : exhaust->particles) {
        EXPECT_EQ(p->emission.rateOverTime, 150.0f);
        EXPECT_FLOAT_EQ(p->main.startLifetimeMultiplier, 0.4f);
        EXPECT_GT(p->particleCount(), 20) << "flames are flying";
        EXPECT_EQ(p->renderer.blend, ParticleBlend::Additive);
    }
    EXPECT_TRUE(exhaust->burstSoundFX->isPlaying());
    EXPECT_TRUE(exhaust->flameLoopSoundFX->isPlaying());

    exhaust->DisableParticles();
    w.world.Frame();
    exhaust->DisableParticles();
    for (auto& p : exhaust->particles) EXPECT_EQ(p->emission.rateOverTime, 0.0f);
    EXPECT_FALSE(exhaust->burstSoundFX->isPlaying());
    EXPECT_TRUE(exhaust->flameLoopSoundFX->isPlaying()) << "the loop fades out first";
    w.world.Step(0.55f);
    EXPECT_FALSE(exhaust->flameLoopSoundFX->isPlaying());
    EXPECT_EQ(exhaust->flameLoopSoundFX->volume(), 0.0f);
    // A rate of zero only stops new particles. The extra second outlasts the 0.4 second lifetime,
    // so those already flying are gone too.
    w.world.Step(1.0f);
    for (auto& p : exhaust->particles) EXPECT_EQ(p->particleCount(), 0) << "the last flames have died";
}

TEST(CarParticleManager, DustRisesBehindTheRearWheelsOnlyAboveWalkingPace) {
    CarOnRoad w;
    auto* dust = w.car->GetComponent<CarParticleManager>();
    ASSERT_NE(dust, nullptr);
    ASSERT_EQ(dust->wheelColliders.size(), 2u);
    // Rolling at 3 m/s or less the rate follows the speed, but no dust starts.
    w.vehicle->rigidbody()->set_velocity({0, 0, 2.5f});
    w.world.Frame();
    EXPECT_FALSE(dust->leftRearParticle->isPlaying());
    // 2.5 m/s gives about 2 particles a second (2.5 / 1.25). The speed is read back because the
    // frame may have changed it.
    EXPECT_NEAR(dust->leftRearParticle->emission.rateOverTime, w.vehicle->speed() / 1.25f, 0.05f);

    w.vehicle->throttleInput = 1.0f;
    w.world.Step(3.0f);
    ASSERT_GT(w.vehicle->speed(), 10.0f);
    for (ParticleSystem* ps : {dust->leftRearParticle.get(), dust->rightRearParticle.get()}) {
        EXPECT_TRUE(ps->isPlaying());
        EXPECT_TRUE(ps->emission.enabled);
        // A tolerance of 1.0 in the rate equals 1.25 m/s of speed, which leaves room for a car
        // that is still accelerating.
        EXPECT_NEAR(ps->emission.rateOverTime, w.vehicle->speed() / 1.25f, 1.0f);
        EXPECT_GT(ps->particleCount(), 5);
        EXPECT_EQ(ps->renderer.blend, ParticleBlend::Alpha);
    }
}

TEST(WheelRoadTester, SkidsAreOnWhileTheWheelsTouchTheRoad) {
    CarOnRoad w;
    EXPECT_TRUE(w.vehicle->skidEnabled);
    // Lifted well clear of the road, the trigger leaves it.
    w.vehicle->ResetVehicle({0, 30, 0}, {0, 0, 0});
    w.world.Frames(3);
    EXPECT_FALSE(w.vehicle->skidEnabled);
    EXPECT_FALSE(w.vehicle->skidInProgress);
}

TEST(CarExplosion, AnAccidentThrowsTheCarOnceAndItsDriveComesBackASecondLater) {
    CarOnRoad w;
    auto* blast = w.car->GetComponent<CarExplosion>();
    ASSERT_NE(blast, nullptr);
    // Two accident objects right next to each other.
    for (float z : {6.0f, 7.5f}) {
        GameObject* mine = GameObject::Create("Mine");
        mine->set_tag("Accident");
        mine->transform().set_position({0, 1, z});
        // Triggers let the car drive into the accident objects instead of stopping against them.
        mine->AddComponent<BoxCollider>(Vector3(6, 2, 1))->set_isTrigger(true);
    }
    w.audio->ClearCalls();
    w.vehicle->throttleInput = 1.0f;
    // Returns on the first frame that shows the explosion, so the waits below count from the
    // blast. Without a hit it gives up after 120 frames.
    const bool hit = [&] {
        for (int i = 0; i < 120; ++i) {
            w.world.Frame();
            if (blast->isExploded) return true;
        }
        return false;
    }();
    ASSERT_TRUE(hit);
    EXPECT_FALSE(w.vehicle->enabled());
    w.world.Frames(2);
    EXPECT_GT(w.vehicle->rigidbody()->velocity().y, 5.0f) << "the blast throws the car up";
    EXPECT_GT(blast->ExplosionParticleRig->GetComponentsInChildren<ParticleSystem>().front()->particleCount(), 10);
    int bangs = 0;
    for (const auto& call : w.audio->calls())
        if (call.kind == RecordingAudioDevice::CallKind::Play && call.clip == "Explosion") ++bangs;
    EXPECT_EQ(bangs, 1);
    // Two frames plus 0.9 seconds stay just inside the one second pause; the 0.2 seconds further
    // down go past it.
    w.world.Step(0.9f);
    EXPECT_EQ(blast->blastCount(), 1) << "the second accident within the second does nothing";
    w.world.Step(0.2f);
    EXPECT_TRUE(w.vehicle->enabled());
    EXPECT_FALSE(blast->isExploded);
}
