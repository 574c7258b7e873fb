// The track objects one by one: the checkpoint, the coin and its magnet, the fail plane's
// catch and re-arming, the finish line's automatic stop and finish shot, and the finish effect.

#include <gtest/gtest.h>

#include "LevelWorld.h"
#include "level/FinishFX.h"

using namespace engine;
using level_test::LevelWorld;

namespace {

// A body the track objects take for the car.
GameObject* PlayerBody(Vector3 at, bool kinematic = false) {
    GameObject* body = GameObject::Create("PlayerBody");
    // The tag sets this body apart from a Stranger. The fail plane test gives its stranger a
    // Rigidbody as well, so there the physics is alike and only the tag and the object name
    // differ.
    body->set_tag("Player");
    body->transform().set_position(at);
    // Kinematic bodies stay where they are put, which suits tests that call OnTriggerEnter by
    // hand. The others fall under gravity and reach the fail plane by themselves.
    body->AddComponent<Rigidbody>()->set_isKinematic(kinematic);
    body->AddComponent<BoxCollider>(Vector3(1, 1, 1));
    return body;
}

GameObject* Stranger(Vector3 at) {
    GameObject* body = GameObject::Create("Stranger");
    body->transform().set_position(at);
    // No Rigidbody here, so a stranger hangs still at its height. A test that needs it to fall has
    // to add one.
    body->AddComponent<BoxCollider>(Vector3(1, 1, 1));
    return body;
}

// Builds a session on a bare object without booting the level scene. Tests hang their pieces under
// its transform and read the results from the returned controller.
LevelController* SessionWithoutRecord() {
    GameObject* controller = GameObject::Create("LevelController");
    return controller->AddComponent<LevelController>();
}

}  // namespace

TEST(CheckPointObject, RecordsTheRevivePointOnceWhereItStands) {
    LevelWorld w;
    LevelController* level = SessionWithoutRecord();
    GameObject* piece = Instantiate(*Templates::Load("GameItem/CheckPoint"), Vector3(3, 1, 15),
                                    Quaternion::Euler(0, 30, 0), &level->transform());
    auto* checkpoint = piece->GetComponent<CheckPoint>();
    // Held 50 units up and kinematic, the player cannot touch the piece during the frames below.
    // The trigger calls made by hand are then the only contacts.
    GameObject* player = PlayerBody(Vector3(0, 50, 0), true);
    GameObject* stranger = Stranger(Vector3(0, 60, 0));
    w.world.Frame();
    ASSERT_TRUE(checkpoint->isActive());
    Transform& marker = *checkpoint->CheckpointCoin;
    const float spinBefore = marker.eulerAngles().y;
    w.world.Frames(6);
    // At 350 degrees a second, 6 frames of 1/60 s turn the marker by 35 degrees. DeltaAngle takes
    // the short way round, so the check also holds when the angle wraps past 360, and its sign
    // checks the direction of the spin.
    EXPECT_NEAR(Mathf::DeltaAngle(spinBefore, marker.eulerAngles().y), 350.0f * 6 / 60, 0.05f);

    checkpoint->OnTriggerEnter(*stranger->GetComponent<Collider>());
    EXPECT_TRUE(checkpoint->isActive());
    EXPECT_FALSE(level->lastCheckpoint);

    checkpoint->OnTriggerEnter(*player->GetComponent<Collider>());
    // The first call has already switched the collider off, but a direct call bypasses the
    // physics. The handler itself must therefore ignore the repeat, or the request count below
    // would be 2.
    checkpoint->OnTriggerEnter(*player->GetComponent<Collider>());
    EXPECT_EQ(level->lastCheckpoint.get(), &piece->transform());
    EXPECT_EQ(w.requests.Count("Checkpoint"), 1u);
    EXPECT_FALSE(checkpoint->isActive());
    EXPECT_FALSE(piece->GetComponent<Collider>()->enabled());
    EXPECT_FALSE(marker.gameObject().activeSelf());
    // Raised by the session and lowered again: the revive pose is the checkpoint's own.
    EXPECT_NEAR(Vector3::Distance(piece->transform().position(), Vector3(3, 1, 15)), 0.0f, 1e-5f);
    EXPECT_NEAR(piece->transform().eulerAngles().y, 30.0f, 1e-3f);
}

// One row of the magnet table: four conditions, then the two results expected from them. Flying
// and spinning are separate results because a coin that is not pulled may still spin.
struct MagnetCase {
    const char* name;
    bool magnet;
    bool cameraController;
    bool lookingAtCoin;
    float distance;  // from the car to the coin piece, along z
    bool flies;
    bool spins;
};

class CoinMagnet : public testing::TestWithParam<MagnetCase> {};

TEST_P(CoinMagnet, PullsOnlyVisibleCoinsNearTheFollowedCar) {
    const MagnetCase& c = GetParam();
    LevelWorld w;
    LevelController* level = SessionWithoutRecord();
    level->levelModel->magnet = c.magnet;

    GameObject* carObject = GameObject::Create("Car");
    VehicleController& car = BuildVehicle(*carObject);
    GameObject* camera = GameObject::Create("Main Camera");
    camera->set_tag("MainCamera");
    camera->AddComponent<Camera>();
    // The camera stands 12 units behind the car and looks along +z, so the coin is in front of it.
    // The half turn below points it along -z and leaves the coin behind it.
    camera->transform().set_position(Vector3(0, 3, -12));
    if (!c.lookingAtCoin) camera->transform().set_rotation(Quaternion::Euler(0, 180, 0));
    if (c.cameraController) camera->AddComponent<CameraController>()->SetTarget(carObject);

    GameObject* piece = Instantiate(*Templates::Load("GameItem/Coin"), Vector3(0, 0, c.distance),
                                    Quaternion::identity(), &level->transform());
    // The Coin component sits on the first child, not on the piece's root. Motion is measured on
    // this child, while collecting switches off the whole piece.
    Transform& coinTransform = *piece->transform().GetChild(0);
    Coin* coin = coinTransform.gameObject().GetComponent<Coin>();
    w.world.Frame();
    // Pausing keeps the car at the origin, so the distance in the case stays the real one while
    // the coin is watched.
    car.set_paused(true);
    const Vector3 startPosition = coinTransform.position();
    const Quaternion startRotation = coinTransform.rotation();

    // Three frames are a twentieth of a second: enough for a visible spin, and early enough to
    // look at the flight before waiting for the pickup.
    w.world.Frames(3);
    EXPECT_EQ(coin->isFlying(), c.flies);
    EXPECT_EQ(Quaternion::Angle(startRotation, coinTransform.rotation()) > 1.0f, c.spins);
    // StepUntil tells whether the condition came true in time. For coins that must stay, the full
    // 2 s pass before their position is compared, so a slow drift would show as well.
    const bool collected = w.StepUntil([&] { return coin->isPicked(); }, 2.0f);
    EXPECT_EQ(collected, c.flies);
    if (c.flies) {
        EXPECT_EQ(level->collectedCoin, 1);
        EXPECT_FALSE(piece->activeSelf());
        EXPECT_EQ(w.requests.Count("ItemCoin"), 1u);
        EXPECT_EQ(w.requests.coinAnimations, 1);
        // Another second of play after the pickup shows that the coin is not counted again and the
        // sound is not requested again.
        w.world.Step(1.0f);
        EXPECT_EQ(level->collectedCoin, 1);
        EXPECT_EQ(w.requests.Count("ItemCoin"), 1u);
    } else {
        EXPECT_EQ(level->collectedCoin, 0);
        EXPECT_TRUE(piece->activeSelf());
        // Exact equality is intended: a coin may turn on the spot, but its position must not
        // change at all.
        EXPECT_EQ(coinTransform.position(), startPosition);
    }
}

// The first row is the full set of conditions, and each later row changes just one of them. Only
// the coin off screen stops spinning too; the other three refusals affect the flight alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoinMagnet,
    testing::Values(MagnetCase{"NineUnitsAway", true, true, true, 9.0f, true, true},
                    MagnetCase{"OutOfReach", true, true, true, 12.0f, false, true},
                    MagnetCase{"NotOnScreen", true, true, false, 9.0f, false, false},
                    MagnetCase{"WithoutMagnet", false, true, true, 9.0f, false, true},
                    MagnetCase{"WithoutCameraController", true, false, true, 9.0f, false, true}),
    [](const testing::TestParamInfo<MagnetCase>& p) { return p.param.name; });

TEST(CoinObject, TouchingCollectsOnceAndOnlyForThePlayer) {
    LevelWorld w;
    LevelController* level = SessionWithoutRecord();
    GameObject* piece = Instantiate(*Templates::Load("GameItem/Coin"), Vector3(0, 0, 0), Quaternion::identity(),
                                    &level->transform());
    Coin* coin = piece->GetComponentInChildren<Coin>();
    w.world.Frame();
    coin->OnTriggerEnter(*Stranger(Vector3(0, 40, 0))->GetComponent<Collider>());
    EXPECT_FALSE(coin->isPicked());
    Collider& player = *PlayerBody(Vector3(0, 50, 0), true)->GetComponent<Collider>();
    coin->OnTriggerEnter(player);
    // By now the collider is off and the piece inactive, so this repeat tests the coin's own guard
    // against being collected twice.
    coin->OnTriggerEnter(player);
    EXPECT_EQ(level->collectedCoin, 1);
    EXPECT_FALSE(coin->GetComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(piece->activeSelf());
}

TEST(FailPlaneObject, TwoLandingsWithinOneAndAHalfSecondsAreOneFall) {
    LevelWorld w;
    w.UseMap(1, "flat.xml");
    w.Boot();
    LevelController& level = w.Play();
    // The level starts 1.5 s after the scene, so 1.6 s puts the test just past the start.
    w.world.Step(1.6f);
    GameObject* car = level.car.get();
    ASSERT_TRUE(car);
    FailPlane& plane = *w.scene.failPlane;
    const float top = plane.transform().position().y + 2.0f;

    // The car itself falls onto the plane.
    level.car->GetComponent<VehicleController>()->ResetVehicle(Vector3(0, top + 1.0f, 0), Vector3::zero());
    ASSERT_TRUE(w.StepUntil([&] { return plane.catchCount() == 1; }, 2.0f));
    EXPECT_TRUE(plane.isExploded());
    EXPECT_EQ(level.state(), LevelState::Failed);
    EXPECT_FALSE(w.scene.camera->GetComponent<VehicleCamera>()->enabled());
    EXPECT_TRUE(w.scene.camera->GetComponent<FailCameraController>()->moveTween.IsActive());
    EXPECT_TRUE(plane.failParticleSystem->isPlaying());
    EXPECT_NEAR(Vector3::Distance(plane.failParticleSystem->transform().position(), car->transform().position()),
                0.0f, 1.5f);

    // A second landing half a second later is the same fall.
    w.world.Step(0.5f);
    // The box is 1 unit high, so its underside starts 0.1 above the plane's top and lands well
    // within the next half second. Each later body gets its own x (40, then 60), so none lands on
    // an earlier one.
    PlayerBody(Vector3(20, top + 0.6f, 0));
    w.world.Step(0.5f);
    EXPECT_EQ(plane.catchCount(), 1);
    // The car shrinks away after 0.2 s and is hidden after a second.
    EXPECT_FALSE(car->activeSelf());
    EXPECT_LT(car->transform().localScale().x, 0.01f);

    // The plane is armed again 1.5 s after the catch.
    w.world.Step(0.6f);
    EXPECT_FALSE(plane.isExploded());
    PlayerBody(Vector3(40, top + 0.6f, 0));
    ASSERT_TRUE(w.StepUntil([&] { return plane.catchCount() == 2; }, 1.0f));
    // Strangers fall through unnoticed.
    w.world.Step(1.6f);
    Stranger(Vector3(60, top + 0.6f, 0))->AddComponent<Rigidbody>();
    w.world.Step(0.5f);
    EXPECT_EQ(plane.catchCount(), 2);
}

TEST(FailPlaneObject, CatchesOnContactWithASolidPlaneToo) {
    LevelWorld w;
    LevelController* level = SessionWithoutRecord();
    GameObject* ground = GameObject::Create("FailPlane");
    // The box is not made a trigger, so the body really lands on it and the catch has to come from
    // a collision. Its top is at y = 1 and the body's underside starts at 2.5.
    ground->AddComponent<BoxCollider>(Vector3(100, 2, 100));
    FailPlane* plane = ground->AddComponent<FailPlane>();
    GameObject* body = PlayerBody(Vector3(0, 3, 0));
    // No level is loaded here, so the session is told by hand which object is its car.
    level->car = body;
    ASSERT_TRUE(w.StepUntil([&] { return plane->catchCount() == 1; }, 2.0f));
    // The session was not watching for crashes yet, but the car still goes.
    EXPECT_EQ(level->state(), LevelState::Loading);
    // The car is hidden a second after the catch; the extra tenth leaves room for the frame that
    // does it.
    w.world.Step(1.1f);
    EXPECT_FALSE(body->activeSelf());
}

// The parameter is the throttle held on the way to the line, which decides how fast the car
// arrives.
class FinishStop : public testing::TestWithParam<float> {};

TEST_P(FinishStop, ThrottleThenSwerveThenFullBrakeAndTheShotBooksAfterTwoSeconds) {
    LevelWorld w;
    w.UseMap(1, "flat.xml");
    w.Boot();
    LevelController& level = w.Play();
    w.world.Step(1.6f);
    VehicleController& car = *w.Vehicle();
    // The finish line is found by its place among the level root's children, so this index depends
    // on the order of the pieces in the map.
    FinishPoint& finish = *w.scene.loader->levelRoot->GetChild(3)->gameObject().GetComponent<FinishPoint>();
    GameObject& vfx = *finish.FinishLineBorderVfx;
    EXPECT_FALSE(vfx.activeSelf());
    car.throttleInput = GetParam();
    // Nitro is on before the line, so finding it at zero afterwards proves that the finish line
    // cleared it.
    car.nitroInput = 1.0f;

    ASSERT_TRUE(w.StepUntil([&] { return finish.isReached(); }, 10.0f));
    const double reachedAt = Time::time;
    const float vz = std::fabs(car.rigidbody()->velocity().z);
    // Throttle lasts for one unit of travel, but 0.1 s at most. At 20 units a second that is 0.05
    // s; at 5 it would be 0.2 s, so the cap applies. The two meet at 10 units a second.
    const float push = std::min(1.0f / vz, 0.1f);
    EXPECT_TRUE(vfx.activeSelf());
    EXPECT_FALSE(finish.GetComponent<BoxCollider>()->enabled());
    EXPECT_EQ(car.nitroInput, 0.0f);
    EXPECT_EQ(finish.stage(), AutoPilotStates::Throttle);
    // The controls are the finish line's now, whatever the player holds.
    car.throttleInput = 0.0f;
    car.steerInput = -1.0f;
    car.brakeInput = 1.0f;

    struct Sample {
        double time;
        AutoPilotStates stage;
        float throttle, steer, brake;
    };
    std::vector<Sample> samples;
    // Sampling after every fixed step catches stages that last only a few steps: a swerve of 0.1 s
    // covers about five.
    Engine::afterFixedStepHook = [&] {
        samples.push_back({Time::time, finish.stage(), car.throttleInput, car.steerInput, car.brakeInput});
    };
    ASSERT_TRUE(w.StepUntil([&] { return level.state() == LevelState::Finished; }, 2.5f));
    const double finishedAt = Time::time;
    Engine::afterFixedStepHook = nullptr;

    // Simulated time is never negative, so -1 marks a stage not seen yet. The asserts after the
    // loop use this to require both a swerve and a brake, in that order.
    double swerveFrom = -1, brakeFrom = -1;
    AutoPilotStates swerve = AutoPilotStates::Idle;
    for (const Sample& s : samples) {
        switch (s.stage) {
            case AutoPilotStates::Throttle:
                EXPECT_EQ(s.throttle, 1.0f);
                EXPECT_EQ(s.steer, 0.0f);
                EXPECT_EQ(s.brake, 0.0f);
                break;
            case AutoPilotStates::SteerLeft:
            case AutoPilotStates::SteerRight:
                // The first swerve sample fixes the start time and the side, and the later ones
                // must keep to that side. The brake is left unchecked in this stage.
                if (swerveFrom < 0) swerveFrom = s.time, swerve = s.stage;
                EXPECT_EQ(s.stage, swerve) << "one swerve, one way";
                EXPECT_EQ(s.throttle, 0.0f);
                EXPECT_EQ(s.steer, s.stage == AutoPilotStates::SteerLeft ? 0.5f : -0.5f);
                break;
            case AutoPilotStates::Brake:
                if (brakeFrom < 0) brakeFrom = s.time;
                EXPECT_EQ(s.throttle, 0.0f);
                EXPECT_EQ(s.steer, 0.0f);
                EXPECT_EQ(s.brake, 1.0f);
                break;
            case AutoPilotStates::Idle: ADD_FAILURE() << "idle during the stop"; break;
        }
    }
    ASSERT_GT(swerveFrom, 0);
    ASSERT_GT(brakeFrom, swerveFrom);
    // Steps come every 0.02 s and the waits end on frames, so allow a step and a frame.
    const double slack = 0.02 + 1.0 / 60;
    EXPECT_NEAR(swerveFrom - reachedAt, push, slack);
    EXPECT_NEAR(brakeFrom - swerveFrom, 0.1, slack);
    EXPECT_EQ(car.maxBrakeForce, 15000.0f);
    // Both times are read when StepUntil returns, not from the step samples, so one frame of
    // tolerance is enough here.
    EXPECT_NEAR(finishedAt - reachedAt, 2.0, 1.0 / 60 + 1e-6);

    // The shot: the close-up takes over from the rig.
    auto* closeUp = w.scene.camera->GetComponent<SuccessCameraController>();
    EXPECT_TRUE(closeUp->enabled());
    EXPECT_EQ(closeUp->Target.get(), &level.car->transform());
    EXPECT_TRUE(closeUp->isPlayCameraEffect);
    EXPECT_TRUE(closeUp->rotateAround);
    EXPECT_FALSE(w.scene.camera->GetComponent<VehicleCamera>()->enabled());
}

// Slow enough for the full tenth of a second of throttle, and fast enough for less.
INSTANTIATE_TEST_SUITE_P(Speeds, FinishStop, testing::Values(0.2f, 1.0f));

TEST(FinishPointObject, WatchesTheCarWhileItStops) {
    LevelWorld w;
    w.UseMap(1, "flat.xml");
    w.Boot();
    LevelController& level = w.Play();
    w.world.Step(1.6f);
    w.Vehicle()->throttleInput = 1.0f;
    FinishPoint& finish = *w.scene.loader->levelRoot->GetChild(3)->gameObject().GetComponent<FinishPoint>();
    ASSERT_TRUE(w.StepUntil([&] { return finish.isReached(); }, 10.0f));
    // Two frames are far less than the 2 s before the finish is booked. The rig must therefore
    // still be running, now in its look-at mode, and the session must still be Ready.
    w.world.Frames(2);
    auto* rig = w.scene.camera->GetComponent<VehicleCamera>();
    EXPECT_TRUE(rig->enabled());
    EXPECT_EQ(rig->currentMode, VehicleCamera::kLookAt);
    EXPECT_EQ(level.state(), LevelState::Ready);
}

TEST(FinishFXObject, LightsTheBorderForThePlayerOnly) {
    LevelWorld w;
    GameObject* line = GameObject::Create("FinishFX");
    auto* fx = line->AddComponent<FinishFX>();
    GameObject* border = GameObject::Create("Border");
    // The border starts dark so that both outcomes can be seen: still dark after the stranger, lit
    // after the player.
    border->SetActive(false);
    fx->FinishLineBorderVfx = border;
    fx->OnTriggerEnter(*Stranger(Vector3(0, 40, 0))->GetComponent<Collider>());
    EXPECT_FALSE(border->activeSelf());
    fx->OnTriggerEnter(*PlayerBody(Vector3(0, 50, 0), true)->GetComponent<Collider>());
    EXPECT_TRUE(border->activeSelf());
}
