// The twelve car templates: each is a drivable car with the parts the game reaches for (the
// vehicle physics component, a body, colliders tagged "Player", wheels that turn, the three
// light groups, a view for the chase camera), each looks different, and each one handles:
// it stays on its wheels at full lock and takes the shipped jump and lands it.

#include <gtest/gtest.h>

#include "driving/WheelRoadTester.h"
#include "level/PlayerContact.h"

#include <set>
#include <string>
#include <tuple>

#include "content/Cars.h"
#include "content/Content.h"
#include "content/PieceShapes.h"
#include "core/GarageHelper.h"
#include "driving/CarLights.h"
#include "track/Props.h"
#include "engine/Engine.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/Templates.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "support/TestWorld.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelCollider.h"

using namespace engine;

namespace {

std::vector<std::string> CatalogSources() {
    std::vector<std::string> out;
    for (const CarModel& car : GarageHelper::GetListCar()) out.push_back(car.carSource.value_or(""));
    return out;
}

class CarWorld {
public:
    CarWorld() {
        content::RegisterContent();
        SceneManager::Register("CarTest", [](Scene&) {});
        world.Load("CarTest");
    }
    GameObject& Spawn(const std::string& source, Vector3 at = {}) {
        const Template* tpl = Templates::Load("Car/" + source);
        if (!tpl) throw std::runtime_error("no car template for " + source);
        return *Instantiate(*tpl, at, Quaternion::identity());
    }
    GameObject& Piece(const std::string& name, Vector3 at) {
        return *Instantiate(*Templates::Load("GameItem/" + name), at, Quaternion::identity());
    }
    testing_support::TestWorld world;
};

class EveryCar : public ::testing::TestWithParam<std::string> {};

std::string CarName(const ::testing::TestParamInfo<std::string>& param) {
    std::string name = param.param;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

}  // namespace

TEST_P(EveryCar, CarriesWhatTheGameReachesFor) {
    CarWorld w;
    GameObject& car = w.Spawn(GetParam());
    w.world.Frame();

    ASSERT_NE(car.GetComponent<VehicleController>(), nullptr);
    ASSERT_NE(car.GetComponent<Rigidbody>(), nullptr);
    EXPECT_FALSE(car.GetComponent<Rigidbody>()->isKinematic());

    // Every solid collider of the car is recognised as the player's by the track objects. The
    // wheel trigger that senses the road rides on a body of its own and is no player, so track
    // triggers never count the car twice.
    std::vector<Collider*> colliders = car.GetComponentsInChildren<Collider>(true);
    ASSERT_FALSE(colliders.empty());
    int roadSensors = 0;
    for (Collider* c : colliders) {
        if (c->GetComponent<WheelRoadTester>()) {
            ++roadSensors;
            EXPECT_TRUE(c->isTrigger());
            EXPECT_FALSE(IsPlayer(*c));
            continue;
        }
        EXPECT_TRUE(c->CompareTag("Player")) << c->name();
        EXPECT_FALSE(c->isTrigger()) << c->name();
    }
    EXPECT_EQ(roadSensors, 1);

    // Four wheels, each with a model the car turns and steers.
    std::vector<WheelCollider*> wheels = car.GetComponentsInChildren<WheelCollider>(true);
    ASSERT_EQ(wheels.size(), 4u);
    int steered = 0;
    for (WheelCollider* wheel : wheels) {
        ASSERT_TRUE(wheel->visual) << wheel->name();
        EXPECT_NE(wheel->visual->gameObject().GetComponentInChildren<MeshRenderer>(), nullptr);
        steered += wheel->steer;
    }
    EXPECT_EQ(steered, 2);

    // The three light groups, each with its lamps.
    CarLights* lights = car.GetComponent<CarLights>();
    ASSERT_NE(lights, nullptr);
    for (const Ref<GameObject>* group : {&lights->Reserve, &lights->Brake, &lights->Front}) {
        ASSERT_TRUE(*group);
        EXPECT_GE((*group)->transform().childCount(), 2);
        EXPECT_TRUE((*group)->transform().IsChildOf(car.transform()));
    }

    const ViewConfiguration& view = car.GetComponent<VehicleController>()->viewConfiguration;
    EXPECT_GT(view.viewDistance, 3.0f);
    EXPECT_GT(view.viewHeight, 1.0f);
    EXPECT_GT(view.nitroDistance, view.defaultDistance);
}

TEST_P(EveryCar, StaysOnItsWheelsAtFullLock) {
    CarWorld w;
    GameObject* ground = GameObject::Create("Ground");
    ground->AddComponent<BoxCollider>(Vector3(600, 1, 600), Vector3(0, -0.5f, 0));
    GameObject& car = w.Spawn(GetParam(), {0, 0.2f, 0});
    auto* vehicle = car.GetComponent<VehicleController>();
    w.world.Step(0.5f);

    float lowestUp = 1.0f;
    float fastest = 0.0f;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        vehicle->throttleInput = 1.0f;
        vehicle->steerInput = frame < 240 ? 1.0f : -1.0f;
        w.world.Frame();
        lowestUp = std::min(lowestUp, car.transform().up().y);
        fastest = std::max(fastest, vehicle->speed());
    }
    EXPECT_GT(lowestUp, 0.8f) << "the car leaned over or rolled";
    EXPECT_GT(fastest, 8.0f);
}

TEST_P(EveryCar, TakesTheJumpAndLandsOnTheRoad) {
    CarWorld w;
    // A run-up, the kicker, its landing and road beyond, as the maps lay them out.
    float z = 0.0f;
    for (const char* piece : {"Road40", "Road40", "Ramp", "Landing", "Road40", "Road40"}) {
        w.Piece(piece, {0, 0, z});
        z += content::FindPieceShape(piece)->exitPosition.z;
    }
    GameObject& car = w.Spawn(GetParam(), {0, 0.2f, 5});
    auto* vehicle = car.GetComponent<VehicleController>();
    w.world.Step(0.5f);

    // Hold the speed the autopilot takes jumps at; steer back to the centre line.
    const float jumpSpeed = content::FindPieceShape("Ramp")->comfortableSpeed;
    float lowestUp = 1.0f;
    bool airborne = false;
    for (int frame = 0; frame < 12 * 60 && car.transform().position().z < 150.0f; ++frame) {
        vehicle->throttleInput = vehicle->speed() < jumpSpeed ? 1.0f : 0.0f;
        vehicle->steerInput = Mathf::Clamp(-car.transform().position().x * 0.3f, -1.0f, 1.0f);
        w.world.Frame();
        if (vehicle->groundedWheelCount() == 0) airborne = true;
        lowestUp = std::min(lowestUp, car.transform().up().y);
    }
    const Vector3 at = car.transform().position();
    EXPECT_TRUE(airborne) << "the kicker did not lift the car";
    EXPECT_GT(at.z, 150.0f) << "the car did not get past the landing";
    EXPECT_NEAR(at.y, 0.0f, 0.5f);
    EXPECT_LT(std::fabs(at.x), content::kLaneWidth * 0.5f);
    EXPECT_GT(lowestUp, 0.6f) << "the car tumbled";
}

INSTANTIATE_TEST_SUITE_P(Catalog, EveryCar, ::testing::ValuesIn(CatalogSources()), CarName);

TEST(CarTemplates, LookAndTuneApart) {
    CarWorld w;
    std::set<std::tuple<float, float, float>> paints;
    std::set<float> masses;
    std::set<float> topSpeeds;
    for (const std::string& source : CatalogSources()) {
        GameObject& car = w.Spawn(source);
        Transform* hull = car.transform().Find("Body/Hull");
        ASSERT_NE(hull, nullptr) << source;
        Color c = hull->gameObject().GetComponent<MeshRenderer>()->material.color;
        paints.insert({c.r, c.g, c.b});
        std::optional<VehicleSettings> tuning = content::CarTuning(source);
        ASSERT_TRUE(tuning) << source;
        masses.insert(tuning->mass);
        topSpeeds.insert(tuning->maxSpeed);
    }
    EXPECT_EQ(paints.size(), 12u);
    EXPECT_GE(masses.size(), 5u);
    EXPECT_GE(topSpeeds.size(), 4u);
    EXPECT_FALSE(content::CarTuning("Car That Is Not"));
}

TEST(CarTemplates, CatalogRatingsShowInTheTuning) {
    // The Bandit has the catalog's lowest top speed, Holy Scorpion its highest.
    EXPECT_LT(content::CarTuning("The_Bandit")->maxSpeed, content::CarTuning("The_Comet")->maxSpeed);
    EXPECT_GT(content::CarTuning("Holy_Scorpion")->maxSpeed, content::CarTuning("The_Comet")->maxSpeed);
    // Heavier cars get the force to match, so they still pull away.
    auto truck = *content::CarTuning("Truck GT");
    auto comet = *content::CarTuning("The_Comet");
    EXPECT_GT(truck.mass, comet.mass);
    EXPECT_GT(truck.maxMotorForce / truck.mass, 0.85f * comet.maxMotorForce / comet.mass);
}

TEST(CarTemplates, TheBlobShadowLiesOnTheRoadUnderTheCarAndFadesWithHeight) {
    CarWorld w;
    // The patch is placed only while frames are drawn; this world stands for a window.
    struct Drawn {
        Drawn() { Engine::drawHook = [] {}; }
        ~Drawn() { Engine::drawHook = nullptr; }
    } drawn;
    w.Piece("Road40", {0, 0, 0});
    GameObject& car = w.Spawn(CatalogSources().front(), {0, 0.2f, 20});
    w.world.Step(1.0f);
    auto* blob = car.GetComponentInChildren<BlobShadow>();
    ASSERT_NE(blob, nullptr);
    ASSERT_NE(blob->shadow.get(), nullptr);
    auto* decal = blob->shadow->GetComponent<MeshRenderer>();
    ASSERT_NE(decal, nullptr);
    auto* vehicle = car.GetComponent<VehicleController>();
    ASSERT_EQ(vehicle->groundedWheelCount(), static_cast<int>(vehicle->wheels().size()));

    // On its wheels: flat on the deck, right under the car, at full strength.
    const Vector3 onGround = blob->shadow->transform().position();
    const Vector3 carAt = car.transform().position();
    EXPECT_TRUE(decal->enabled());
    EXPECT_NEAR(onGround.y, 0.04f, 0.03f);
    EXPECT_NEAR(onGround.x, carAt.x, 0.05f);
    EXPECT_NEAR(onGround.z, carAt.z, 0.05f);
    EXPECT_NEAR(blob->shadow->transform().up().y, 1.0f, 0.01f);
    const float fullAlpha = decal->material.color.a;

    // In the air the shadow stays on the road below, fainter; out of reach it is gone.
    struct Case {
        float height;
        bool seen;
    };
    for (const Case c : {Case{5.0f, true}, Case{30.0f, false}}) {
        car.transform().set_position({carAt.x, c.height, carAt.z});
        // Long enough for a physics step to lift the wheels off the road.
        w.world.Step(0.05f);
        ASSERT_EQ(vehicle->groundedWheelCount(), 0) << c.height;
        EXPECT_EQ(decal->enabled(), c.seen) << c.height;
        if (!c.seen) continue;
        EXPECT_NEAR(blob->shadow->transform().position().y, 0.04f, 0.03f) << c.height;
        EXPECT_LT(decal->material.color.a, fullAlpha * 0.8f) << c.height;
    }
}
