// What the car reports for its effects: skids, wheel spin and the engine note.

#include <gtest/gtest.h>

#include "TestTrack.h"
#include "vehicle/EngineSound.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelCollider.h"

using namespace engine;
using namespace vehicle_test;

// Checks the values a car exposes for its effects: the skid flag and wheel slip, wheel rotation
// and rpm, and the engine sound's pitch and volume. Each test drives a spawned car on flat ground
// and reads the results from the controller, its wheels or the sound component on the car's root
// object.
class CarEffects : public ::testing::Test {
protected:
    testing_support::TestWorld world;
    void SetUp() override { FlatGround(); }
};

TEST_F(CarEffects, SkidsShowOnlyWhileTheRoadAllowsThem) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    ASSERT_TRUE(t.ReachSpeed(25.0f));
    t.car->steerInput = 1.0f;
    t.car->handbrakeInput = 1.0f;
    bool skidded = false;
    t.Drive(1.0f, [&] { skidded |= t.car->skidInProgress; });
    EXPECT_FALSE(skidded) << "skids are off until the wheel trigger turns them on";

    // The second car starts 60 m to the side, clear of the first, and repeats the same manoeuvre
    // with skids enabled.
    TestCar u = SpawnCar({60, 0.2f, 0});
    ASSERT_TRUE(u.ReachSpeed(25.0f));
    u.car->skidEnabled = true;
    u.car->steerInput = 1.0f;
    u.car->handbrakeInput = 1.0f;
    u.Drive(1.0f, [&] { skidded |= u.car->skidInProgress; });
    EXPECT_TRUE(skidded);
    bool slipping = false;
    // Read after the drive has ended, so at least one wheel must still be sliding at that moment.
    for (WheelCollider* w : u.car->wheels()) slipping |= w->slip() > 0.3f;
    EXPECT_TRUE(slipping);
}

TEST_F(CarEffects, WheelsSpinForwardWithTheCarAndReportTheirRpm) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    ASSERT_TRUE(t.ReachSpeed(10.0f));
    WheelCollider& w = *t.car->wheels()[2];
    // v = omega * r: 10 m/s on a 0.36 m wheel is about 265 rpm.
    EXPECT_NEAR(w.rpm(), 10.0f / w.radius * 60.0f / (2.0f * Mathf::PI), 15.0f);
    float a = w.rotation();
    world.Frame(kStep);
    // DeltaAngle keeps the difference right when the rotation wraps past a full turn during the
    // step.
    float turned = Mathf::DeltaAngle(a, w.rotation());
    EXPECT_NEAR(turned, 10.0f * kStep / w.radius * Mathf::Rad2Deg, 5.0f);
    Vector3 p;
    Quaternion q;
    w.GetWorldPose(p, q);
    // A wheel resting on flat ground at height 0 has its centre one radius up.
    EXPECT_NEAR(p.y, w.radius, 0.05f);
}

TEST_F(CarEffects, EngineNoteFollowsTheEngineAndItsSwitches) {
    TestCar t = SpawnCar({0, 0.2f, 0});
    auto* sound = t.root->GetComponent<EngineSound>();
    ASSERT_NE(sound, nullptr);
    float idlePitch = sound->pitch();
    float idleVolume = sound->volume();
    EXPECT_NEAR(idlePitch, sound->minPitch, 0.05f);
    t.car->throttleInput = 1.0f;
    t.Drive(1.5f);
    EXPECT_GT(sound->pitch(), idlePitch + 0.3f);
    EXPECT_GT(sound->volume(), idleVolume);
    EXPECT_LE(sound->pitch(), sound->maxPitch);

    sound->masterVolume = 0.5f;
    float loud = sound->volume();
    sound->masterVolume = 1.0f;
    // No step runs between the two readings, so masterVolume alone must scale the result: 0.3 at
    // half becomes 0.6 at full.
    EXPECT_NEAR(sound->volume(), loud * 2.0f, 1e-4f);
    sound->Pause();
    EXPECT_EQ(sound->volume(), 0.0f);
    sound->Resume();
    EXPECT_GT(sound->volume(), 0.0f);
    sound->set_enabled(false);
    EXPECT_EQ(sound->volume(), 0.0f);
}
