// The camera entry point: following a car, view requests, the pick-up effects.

#include <gtest/gtest.h>

#include "camera/CameraController.h"
#include "camera/CameraMouseOrbit.h"
#include "camera/CameraSmoothFollow.h"
#include "engine/Particles.h"
#include "engine/Time.h"
#include "support/TestWorld.h"
#include "vehicle/VehicleBuilder.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehicleController.h"

using namespace engine;

namespace {

// Built switched off so that it does not start by itself.
ParticleSystem* QuietEffect(const char* name) {
    GameObject* go = GameObject::Create(name);
    go->SetActive(false);
    auto* p = go->AddComponent<ParticleSystem>();
    p->main.playOnAwake = false;
    p->emission.rateOverTime = 0.0f;  // only explicit emissions, so they can be counted
    p->main.startLifetime = 100.0f;
    go->SetActive(true);
    return p;
}

class CameraControl : public ::testing::Test {
protected:
    void SetUp() override {
        cam = GameObject::Create("Main Camera");
        rig = cam->AddComponent<VehicleCamera>();
        control = cam->AddComponent<CameraController>();
    }
    testing_support::TestWorld world;
    GameObject* cam = nullptr;
    VehicleCamera* rig = nullptr;
    CameraController* control = nullptr;
};

TEST_F(CameraControl, PublishesItselfAndFillsTheRigWithTheGamesCameras) {
    EXPECT_EQ(CameraController::Instance.get(), control);
    EXPECT_EQ(control->vehicleCamera.get(), rig);
    EXPECT_NE(dynamic_cast<CameraSmoothFollow*>(rig->mode(VehicleCamera::kSmoothFollow)), nullptr);
    EXPECT_NE(dynamic_cast<CameraMouseOrbit*>(rig->mode(VehicleCamera::kOrbit)), nullptr);
}

TEST_F(CameraControl, FollowsTheSpawnedCarAndShowsTheRequestedView) {
    GameObject* carObject = GameObject::Create("Car");
    VehicleController& car = BuildVehicle(*carObject);
    car.viewConfiguration.viewDistance = 6.0f;
    control->SetTarget(carObject);
    EXPECT_EQ(control->currentCar.get(), &car);
    EXPECT_EQ(rig->target.get(), &carObject->transform());

    rig->set_enabled(false);  // as the fail plane leaves it
    control->SetCamera(CamMode::Top);
    EXPECT_TRUE(rig->enabled());
    EXPECT_EQ(rig->currentMode, VehicleCamera::kOrbit);
    control->SetCamera(CamMode::Follow);
    EXPECT_EQ(rig->currentMode, VehicleCamera::kSmoothFollow);
    EXPECT_FLOAT_EQ(rig->GetMode<CameraSmoothFollow>()->distance, 6.0f);

    // After a second of chasing, the camera is behind the car.
    world.Step(1.0f);
    Vector3 rel = carObject->transform().InverseTransformPoint(cam->transform().position());
    EXPECT_LT(rel.z, -2.0f);
    EXPECT_GT(rel.y, 0.5f);

    // A car without a physics component is followed but not remembered as the car.
    GameObject* prop = GameObject::Create("Prop");
    control->SetTarget(prop);
    EXPECT_EQ(control->currentCar.get(), nullptr);
    EXPECT_EQ(rig->target.get(), &prop->transform());
    control->SetTarget(nullptr);
    EXPECT_EQ(rig->target.get(), &prop->transform());
}

TEST_F(CameraControl, TheCoinSparkleComesBackAfterAPauseOfRealTime) {
    ParticleSystem* coin = QuietEffect("Coin FX");
    control->coinParticle = coin;
    EXPECT_FALSE(coin->isPlaying());
    control->CoinParticle();
    EXPECT_TRUE(coin->isPlaying());
    EXPECT_EQ(coin->particleCount(), 0);
    Time::timeScale = 0.0f;  // the game is paused right after the pick-up
    world.Step(0.25f);
    EXPECT_EQ(coin->particleCount(), 0);
    world.Step(0.1f);
    EXPECT_EQ(coin->particleCount(), 1);
    Time::timeScale = 1.0f;

    // The effect taken away in between: the sparkle is skipped.
    control->CoinParticle();
    DestroyImmediate(&coin->gameObject());
    world.Step(0.5f);
    EXPECT_EQ(control->coinParticle.get(), nullptr);
}

TEST_F(CameraControl, NitroAndWindEffectsPlayWhenPresent) {
    control->NosParitcle();  // absent: nothing happens
    control->WindParticle();
    ParticleSystem* nos = QuietEffect("Nitro FX");
    ParticleSystem* wind = QuietEffect("Wind FX");
    control->nosParticle = nos;
    control->windParticle = wind;
    control->NosParitcle();
    EXPECT_TRUE(nos->isPlaying());
    EXPECT_FALSE(wind->isPlaying());
    control->WindParticle();
    EXPECT_TRUE(wind->isPlaying());
}

}  // namespace
