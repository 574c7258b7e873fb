// The fall rewind: recent camera poses and the flight back to the oldest one.

#include <gtest/gtest.h>

#include "camera/FailCameraController.h"
#include "physics/Collider.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// Drives the camera along x at 10 units per second of game time, turning it as it goes.
class Dolly : public Behaviour {
public:
    void Update() override {
        float t = static_cast<float>(Time::time);
        transform().set_position({t * 10.0f, 2.0f, 0.0f});
        transform().set_eulerAngles({0.0f, t * 20.0f, 0.0f});
    }
};

class FailCamera : public ::testing::Test {
protected:
    void SetUp() override {
        cam = GameObject::Create("Main Camera");
        cam->transform().set_position({-3, 4, 5});
        cam->transform().set_eulerAngles({10, 30, 0});
        dolly = cam->AddComponent<Dolly>();
        fail = cam->AddComponent<FailCameraController>();
    }
    void ExpectAt(const CameraData& pose) {
        Vector3 p = cam->transform().position();
        EXPECT_NEAR(p.x, pose.lastPoisition.x, 1e-3f);
        EXPECT_NEAR(p.y, pose.lastPoisition.y, 1e-3f);
        EXPECT_NEAR(p.z, pose.lastPoisition.z, 1e-3f);
        EXPECT_LT(Quaternion::Angle(cam->transform().rotation(), pose.lastRotation), 0.05f);
    }

    testing_support::TestWorld world;
    GameObject* cam = nullptr;
    Dolly* dolly = nullptr;
    FailCameraController* fail = nullptr;
};

TEST_F(FailCamera, RewindsToTheOldestOfAtMostSixPoses) {
    world.Step(4.0f);
    ASSERT_EQ(fail->cameraData.size(), 6u);
    // One record every half second: the oldest is 2.5 s older than the newest.
    float span = fail->cameraData.back().lastPoisition.x - fail->cameraData.front().lastPoisition.x;
    EXPECT_NEAR(span, 25.0f, 0.5f);
    EXPECT_NEAR(fail->GetFailPosition().x, fail->cameraData.front().lastPoisition.x, 1e-6f);

    CameraData oldest = fail->cameraData.front();
    dolly->set_enabled(false);  // the car fell: nothing else moves the camera
    fail->CreateRewindEffect();
    world.Step(1.0f);
    EXPECT_GT(cam->transform().position().x, oldest.lastPoisition.x + 0.1f);  // still on its way
    world.Step(1.05f);
    ExpectAt(oldest);
}

TEST_F(FailCamera, WithFewRecordsItGoesToTheFirstOne) {
    CameraData first{cam->transform().position(), cam->transform().rotation()};
    world.Step(1.2f);
    EXPECT_EQ(fail->cameraData.size(), 3u);  // at 0, 0.5 and 1.0 s
    dolly->set_enabled(false);
    fail->CreateRewindEffect();
    world.Step(2.1f);
    ExpectAt(first);
}

TEST_F(FailCamera, OneRecordingLoopRunsWhateverTheEnabling) {
    world.Step(0.2f);
    fail->set_enabled(false);
    fail->set_enabled(true);
    fail->set_enabled(false);
    fail->set_enabled(true);
    EXPECT_EQ(Engine::RunningSequenceCount(), 1u);
    fail->cameraData.clear();
    world.Step(2.0f);
    EXPECT_LE(fail->cameraData.size(), 5u);  // 0, 0.5, 1.0, 1.5, 2.0 s after the last enabling

    // Disabling alone keeps recording; a hidden camera does not.
    fail->set_enabled(false);
    size_t before = fail->cameraData.size();
    world.Step(1.0f);
    EXPECT_GT(fail->cameraData.size(), before);
    cam->SetActive(false);
    EXPECT_EQ(Engine::RunningSequenceCount(), 0u);
}

TEST_F(FailCamera, StoppingTheRewindLeavesTheCameraWhereItIs) {
    world.Step(3.0f);
    dolly->set_enabled(false);
    fail->CreateRewindEffect();
    world.Step(0.5f);
    fail->DestroyRewindEffect();
    EXPECT_FALSE(fail->moveTween.IsActive());
    EXPECT_FALSE(fail->rotateTween.IsActive());
    Vector3 stopped = cam->transform().position();
    world.Step(1.0f);
    EXPECT_EQ(cam->transform().position(), stopped);
}

TEST(FailCameraEmpty, WithNothingRecordedTheRewindIsSkipped) {
    testing_support::TestWorld world;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetActive(false);  // never recorded anything
    auto* fail = cam->AddComponent<FailCameraController>();
    LogCapture log;
    fail->CreateRewindEffect();
    EXPECT_FALSE(fail->moveTween);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No camera pose recorded to rewind to"));
    EXPECT_EQ(fail->GetFailPosition(), cam->transform().position());
}

}  // namespace

namespace {

// A road slab 10 wide and 1 thick whose top is at y = 0, spanning x from -50 to 50.
void MakeRoad() {
    GameObject* road = GameObject::Create("Road");
    road->set_tag("Road");
    road->transform().set_position({0, -0.5f, 0});
    road->AddComponent<BoxCollider>(Vector3(100, 1, 10));
}

}  // namespace

TEST_F(FailCamera, TheRewindPassesOverPosesUnderTheTrack) {
    MakeRoad();
    world.Frame();
    fail->cameraData.clear();
    // The chase camera followed the car down past the edge, under the road, and out again.
    fail->cameraData.push_back({{0, -8, 0}, Quaternion::identity()});
    fail->cameraData.push_back({{10, -4, 2}, Quaternion::identity()});
    fail->cameraData.push_back({{60, -6, 0}, Quaternion::Euler(20, 0, 0)});
    fail->cameraData.push_back({{62, -9, 0}, Quaternion::identity()});
    const CameraData goal = fail->RewindTarget();
    EXPECT_EQ(goal.lastPoisition, (Vector3{60, -6, 0})) << "the first pose with open sky above";
}

TEST_F(FailCamera, WhenEveryPoseIsUnderTheTrackTheCameraRisesAboveTheRoadOverTheNewest) {
    MakeRoad();
    world.Frame();
    fail->cameraData.clear();
    fail->cameraData.push_back({{-5, -3, 0}, Quaternion::identity()});
    fail->cameraData.push_back({{5, -12, 1}, Quaternion::identity()});
    dolly->set_enabled(false);
    fail->CreateRewindEffect();
    world.Step(FailCameraController::kRewindSeconds + 0.1f);
    const Vector3 p = cam->transform().position();
    EXPECT_NEAR(p.x, 5.0f, 1e-3f);
    EXPECT_NEAR(p.z, 1.0f, 1e-3f);
    EXPECT_NEAR(p.y, FailCameraController::kAboveRoad, 1e-2f);
}
