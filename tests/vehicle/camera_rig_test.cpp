// The vehicle camera rig: the order in which it drives its modes, mode requests and switching,
// and what it tells the modes about the car it follows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "physics/Rigidbody.h"
#include "support/TestWorld.h"
#include "vehicle/VehicleBuilder.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehicleController.h"

using namespace engine;

namespace {

using Log = std::vector<std::string>;

// Stands in for a real camera mode and logs each call as "name:step", so tests can compare the
// order in which the rig drives its modes. It also keeps the last configuration, target and offset
// it was given.
class RecordingMode : public VehicleCameraMode {
public:
    RecordingMode(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void SetViewConfiguration(const ViewConfiguration& c) override {
        Note("view");
        config = c;
    }
    void Initialize(Transform&) override { Note("init"); }
    void OnEnable(Transform&, Transform* t, Vector3 o) override { Note("enable", t, o); }
    void Reset(Transform&, Transform* t, Vector3 o) override { Note("reset", t, o); }
    void Update(Transform&, Transform* t, Vector3 o) override { Note("update", t, o); }
    void OnDisable(Transform&, Transform* t, Vector3 o) override { Note("disable", t, o); }

    ViewConfiguration config;
    Transform* target = nullptr;
    Vector3 offset;

private:
    // Target and offset are overwritten on each call. The view and init steps pass neither, so
    // after them the target is null and the offset zero; read both after an enable, reset, update
    // or disable.
    void Note(const char* step, Transform* t = nullptr, Vector3 o = {}) {
        log_.push_back(name_ + ":" + step);
        target = t;
        offset = o;
    }
    std::string name_;
    Log& log_;
};

class CameraRig : public ::testing::Test {
protected:
    // A rig with a recording mode in every slot, built switched off so the test sees its start.
    void SetUp() override {
        cameraObject = GameObject::Create("Main Camera");
        // The object is switched off before the rig is added, so the rig is not enabled until
        // Start and the slots can be filled first.
        cameraObject->SetActive(false);
        rig = cameraObject->AddComponent<VehicleCamera>();
        const char* names[] = {"attach", "follow", "orbit", "look"};
        for (int i = 0; i < VehicleCamera::kModeCount; ++i) {
            auto m = std::make_unique<RecordingMode>(names[i], log);
            // The rig takes ownership of the mode, and this raw pointer only observes it. Once a
            // test replaces a slot through SetMode, the entry for that slot must not be used any
            // more.
            modes[i] = m.get();
            rig->SetMode(i, std::move(m));
        }
    }
    void Start() {
        cameraObject->SetActive(true);
    }

    // Declared before the world so that it is destroyed after it, since the recording modes hold a
    // reference to it.
    Log log;
    testing_support::TestWorld world;
    GameObject* cameraObject = nullptr;
    VehicleCamera* rig = nullptr;
    RecordingMode* modes[VehicleCamera::kModeCount] = {};
};

// All four slots are initialised in index order before the current mode, smooth follow by default,
// is enabled and reset. Updates begin with the next frame.
TEST_F(CameraRig, EnablingInitialisesEveryModeThenStartsTheCurrentOne) {
    Start();
    EXPECT_EQ(log, (Log{"attach:init", "follow:init", "orbit:init", "look:init", "follow:enable", "follow:reset"}));
    log.clear();
    world.Frame();
    EXPECT_EQ(log, (Log{"follow:update"}));

    // Every re-enabling restarts the current mode.
    log.clear();
    rig->set_enabled(false);
    EXPECT_EQ(log, (Log{"follow:disable"}));
    log.clear();
    world.Frame();
    EXPECT_TRUE(log.empty());  // a disabled rig leaves the camera alone
    // Enabling again repeats the whole start, including init, so a mode's Initialize must cope
    // with being called more than once.
    rig->set_enabled(true);
    EXPECT_EQ(log, (Log{"attach:init", "follow:init", "orbit:init", "look:init", "follow:enable", "follow:reset"}));
}

// SetCamera changes currentMode at once but calls no mode. The next frame disables the old mode,
// then enables, resets and updates the new one, all within that frame.
TEST_F(CameraRig, AModeChangeIsCarriedOutInTheNextLateUpdate) {
    Start();
    log.clear();
    rig->SetCamera(CamMode::LookAt);
    EXPECT_EQ(rig->currentMode, VehicleCamera::kLookAt);
    EXPECT_TRUE(log.empty());
    world.Frame();
    EXPECT_EQ(log, (Log{"follow:disable", "look:enable", "look:reset", "look:update"}));
}

struct Request {
    CamMode mode;
    int slot;
};

class CameraRigRequests : public CameraRig, public ::testing::WithParamInterface<Request> {};

TEST_P(CameraRigRequests, SelectTheirMode) {
    Start();
    // No request in the list maps to the attach slot, so starting there makes sure that each case
    // has to change the mode to pass.
    rig->currentMode = VehicleCamera::kAttachTo;
    rig->SetCamera(GetParam().mode);
    EXPECT_EQ(rig->currentMode, GetParam().slot);
}

// Requests and slots are not one to one: Driver shares the smooth follow slot with Follow, and Top
// selects the orbit slot.
INSTANTIATE_TEST_SUITE_P(AllRequests, CameraRigRequests,
                         ::testing::Values(Request{CamMode::Follow, VehicleCamera::kSmoothFollow},
                                           Request{CamMode::Top, VehicleCamera::kOrbit},
                                           Request{CamMode::Driver, VehicleCamera::kSmoothFollow},
                                           Request{CamMode::LookAt, VehicleCamera::kLookAt}));

TEST_F(CameraRig, NextModeWrapsAndOnlyWorksWhileEnabled) {
    Start();
    rig->currentMode = VehicleCamera::kLookAt;
    // Look-at is the last slot, so the next step wraps to attach at index 0.
    rig->NextCameraMode();
    EXPECT_EQ(rig->currentMode, VehicleCamera::kAttachTo);
    rig->NextCameraMode();
    EXPECT_EQ(rig->currentMode, VehicleCamera::kSmoothFollow);
    rig->set_enabled(false);
    rig->NextCameraMode();
    EXPECT_EQ(rig->currentMode, VehicleCamera::kSmoothFollow);

    // The keyboard shortcut does the same.
    rig->set_enabled(true);
    // The hook writes the key down for one frame only, but nothing writes it up again. The second
    // frame therefore sees C held and not newly pressed, and the mode stays on orbit.
    Engine::inputHook = [] { InputWriter::SetKey(KeyCode::C, true); };
    world.Frame();
    Engine::inputHook = nullptr;
    EXPECT_EQ(rig->currentMode, VehicleCamera::kOrbit);
    world.Frame();  // still held: no second step
    EXPECT_EQ(rig->currentMode, VehicleCamera::kOrbit);
}

// Replacing the current mode shuts the old one down and brings the new one up inside SetMode,
// without waiting for a frame. A mode put into another slot is only initialised.
TEST_F(CameraRig, AModeInstalledIntoARunningRigStartsAtOnce) {
    Start();
    log.clear();
    rig->SetMode(VehicleCamera::kSmoothFollow, std::make_unique<RecordingMode>("tuned", log));
    EXPECT_EQ(log, (Log{"follow:disable", "tuned:init", "tuned:enable", "tuned:reset"}));
    log.clear();
    rig->SetMode(VehicleCamera::kOrbit, std::make_unique<RecordingMode>("orbit2", log));
    EXPECT_EQ(log, (Log{"orbit2:init"}));
}

TEST_F(CameraRig, ANewCarHandsItsViewToEveryModeAndIsAimedAtItsCentreOfMass) {
    GameObject* carObject = GameObject::Create("Car");
    carObject->transform().set_position({10, 0, 5});
    VehicleController& car = BuildVehicle(*carObject);
    car.viewConfiguration.viewDistance = 7.25f;
    Start();
    log.clear();
    // The target is set after Start, so the rig picks the car up in the next frame. It passes the
    // view values to all four modes first, and only then updates the current one.
    rig->target = &carObject->transform();
    world.Frame();
    EXPECT_EQ(log, (Log{"attach:view", "follow:view", "orbit:view", "look:view", "follow:update"}));
    EXPECT_FLOAT_EQ(modes[VehicleCamera::kLookAt]->config.viewDistance, 7.25f);
    EXPECT_EQ(modes[VehicleCamera::kSmoothFollow]->target, &carObject->transform());
    ASSERT_NE(rig->targetRigidbody(), nullptr);
    // The offset is the vector from the car's position to its centre of mass in world space, so
    // target position plus offset is the point to aim at.
    Vector3 expected = rig->targetRigidbody()->worldCenterOfMass() - carObject->transform().position();
    Vector3 got = modes[VehicleCamera::kSmoothFollow]->offset;
    EXPECT_NEAR(got.x, expected.x, 1e-4f);
    EXPECT_NEAR(got.y, expected.y, 1e-4f);
    EXPECT_NEAR(got.z, expected.z, 1e-4f);

    // The chase camera is asked for again: it takes the car's view values afresh.
    log.clear();
    car.viewConfiguration.viewDistance = 9.0f;
    // Follow is already the current mode, so there is no switch. The request hands the changed
    // view values to that mode alone, at once and without a frame.
    rig->SetCamera(CamMode::Follow);
    EXPECT_EQ(log, (Log{"follow:view"}));
    EXPECT_FLOAT_EQ(modes[VehicleCamera::kSmoothFollow]->config.viewDistance, 9.0f);

    // The car going away leaves the modes without a target, not with a dangling one.
    log.clear();
    // The current mode is still updated after the car is gone, so a mode's Update has to accept a
    // null target.
    DestroyImmediate(carObject);
    world.Frame();
    EXPECT_EQ(log, (Log{"follow:update"}));
    EXPECT_EQ(modes[VehicleCamera::kSmoothFollow]->target, nullptr);
}

TEST_F(CameraRig, LookAtModeTurnsToTheCarFromWhereItStands) {
    GameObject* carObject = GameObject::Create("Car");
    carObject->transform().set_position({0, 0, 20});
    rig->target = &carObject->transform();
    rig->currentMode = VehicleCamera::kLookAt;
    // The real look-at mode replaces the recording one before Start, so it goes through the normal
    // init, enable and reset.
    rig->SetMode(VehicleCamera::kLookAt, std::make_unique<CameraLookAt>());
    cameraObject->transform().set_position({20, 0, 0});
    Start();
    // One second gives the camera time to turn. It stands at (20, 0, 0) and the car at (0, 0, 20),
    // so it should end up facing about (-0.71, 0, 0.71); a dot product above 0.999 allows an error
    // of roughly 2.5 degrees.
    world.Step(1.0f);
    Vector3 p = cameraObject->transform().position();
    EXPECT_NEAR(p.x, 20, 1e-4f);  // it stays put
    Vector3 toCar = (carObject->transform().position() - p).normalized();
    Vector3 look = cameraObject->transform().forward();
    EXPECT_GT(Vector3::Dot(look, toCar), 0.999f);
}

}  // namespace
