// Trigger volumes: enter, stay and exit once per physics step, to both sides.

#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace physics_test;

class Triggers : public ::testing::Test {
protected:
    testing_support::TestWorld world;
    GameObject* gate = nullptr;
    ContactLog* gateLog = nullptr;
    Rigidbody* ball = nullptr;
    ContactLog* ballLog = nullptr;

    // A 2 m trigger box at z = 5 and a 1 m box flying through it along +Z at 5 m/s.
    void SetUp() override {
        gate = &StaticBox("Gate", {0, 0, 5}, {2, 2, 2}, true);
        gateLog = gate->AddComponent<ContactLog>();
        ball = &BodyBox("Ball", {0, 0, 0}, {1, 1, 1}, 1.0f, false);
        ballLog = ball->gameObject().AddComponent<ContactLog>();
        ball->set_velocity({0, 0, 5});
    }
    // Runs until the ball is at z (front edge past the given point).
    void FlyTo(float z) {
        // The body's own position is compared, so the loop ends on the first step at or beyond z,
        // and does nothing if the ball is already there. At 0.1 m a step, 12 m takes about 120
        // steps; the cap of 500 keeps a ball that stopped from hanging the test.
        for (int i = 0; i < 500 && ball->transform().position().z < z; ++i) Steps(1);
    }
};

TEST_F(Triggers, ABodyPassingThroughGivesOneEnterStaysAndOneExitOnBothSides) {
    FlyTo(12.0f);
    // Overlap lasts while |z - 5| < 1.5, i.e. 3 m at 5 m/s = 0.6 s = 30 steps.
    for (ContactLog* log : {gateLog, ballLog}) {
        EXPECT_EQ(log->Count("enter"), 1);
        EXPECT_EQ(log->Count("exit"), 1);
        // Of the 30 overlapping steps the first reports enter instead of stay, which leaves 29.
        // The tolerance of 2 absorbs rounding at the two edges.
        EXPECT_NEAR(log->Count("stay"), 29, 2);
        ASSERT_FALSE(log->events.empty());
        EXPECT_EQ(log->events.front().substr(0, 5), "enter");
        EXPECT_EQ(log->events.back().substr(0, 4), "exit");
    }
    EXPECT_EQ(gateLog->events.front(), "enter Ball");
    EXPECT_EQ(ballLog->events.front(), "enter Gate");
    // A trigger never pushes.
    EXPECT_NEAR(ball->velocity().z, 5.0f, 1e-3f);
}

namespace {
// Hooks overridden in a base class, privately, or only some of them: each must still be heard,
// and alongside components that listen to nothing.
struct CountsEntersAndExits : Component {
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
};
// It declares no hook itself, so a check that looked only at the most derived class would miss the
// inherited ones.
struct InheritsTheCounting : CountsEntersAndExits {};
class CountsStaysPrivately : public Component {
public:
    int stays = 0;

private:
    // Access is checked against the class the call is made through, so a virtual call through the
    // base still reaches this private override.
    void OnTriggerStay(Collider&) override { ++stays; }
};
struct ListensToNothing : Component {};
}  // namespace

TEST_F(Triggers, HooksReachComponentsWhereverTheirClassesOverrideThem) {
    gate->AddComponent<ListensToNothing>();
    auto* inherited = gate->AddComponent<InheritsTheCounting>();
    auto* hidden = gate->AddComponent<CountsStaysPrivately>();
    FlyTo(12.0f);
    EXPECT_EQ(inherited->enters, 1);
    EXPECT_EQ(inherited->exits, 1);
    // The log on the same object serves as the reference: both components must hear exactly the
    // same stays.
    EXPECT_EQ(hidden->stays, gateLog->Count("stay"));
    EXPECT_GT(hidden->stays, 20);
}

TEST_F(Triggers, EachStepReportsAtMostOnceForAPair) {
    // With the ball's centre at the middle of the gate, the overlap has begun long before and
    // lasts another 1.5 m, so the single step below can yield nothing but a stay.
    FlyTo(5.0f);
    size_t before = gateLog->events.size();
    Steps(1);
    EXPECT_EQ(gateLog->events.size(), before + 1);
    EXPECT_EQ(gateLog->events.back(), "stay Ball");
}

TEST_F(Triggers, DisablingTheTriggerInsideSendsExitAndThenSilence) {
    FlyTo(5.0f);
    ASSERT_EQ(gateLog->Count("enter"), 1);
    gate->GetComponent<BoxCollider>()->set_enabled(false);
    // The exit is delivered by the next physics step, not by the disabling call itself, so the
    // step must come before the counts are read.
    Steps(1);
    EXPECT_EQ(ballLog->Count("exit"), 1);
    EXPECT_EQ(gateLog->Count("exit"), 1) << "its object is still active, so it hears the exit too";
    size_t ballEvents = ballLog->events.size();
    // The ball flies the rest of the way through the disabled gate, and its log must not grow.
    FlyTo(12.0f);
    EXPECT_EQ(ballLog->events.size(), ballEvents);
}

TEST_F(Triggers, ReEnablingInsideEntersAgain) {
    // Stopping at 4.8 leaves room for the four steps below: they carry the ball to about 5.2, well
    // before the overlap would end at 6.5. The second enter therefore comes from the enabling and
    // not from the ball's motion.
    FlyTo(4.8f);
    auto* box = gate->GetComponent<BoxCollider>();
    box->set_enabled(false);
    // Stepping while the box is disabled lets the exit go out and the pair be forgotten; only then
    // does enabling it count as a new contact.
    Steps(2);
    box->set_enabled(true);
    Steps(2);
    EXPECT_EQ(ballLog->Count("enter"), 2);
    EXPECT_EQ(ballLog->Count("exit"), 1);
}

TEST_F(Triggers, DeactivatingTheBodyInsideSendsExitToTheTriggerOnly) {
    FlyTo(5.0f);
    ball->gameObject().SetActive(false);
    // Three steps rather than one also show that the exit is not repeated while the ball stays
    // inactive.
    Steps(3);
    EXPECT_EQ(gateLog->Count("exit"), 1);
    EXPECT_EQ(ballLog->Count("exit"), 0) << "an inactive object hears nothing";
    EXPECT_EQ(gateLog->events.back(), "exit Ball");
}

TEST_F(Triggers, DestroyingTheBodyInsideSendsExitAndNeverAgain) {
    FlyTo(5.0f);
    Destroy(&ball->gameObject());
    Steps(1);
    EXPECT_EQ(gateLog->Count("exit"), 1);
    // The exit must still carry the destroyed object's name, so the name has to be readable when
    // the event is sent.
    EXPECT_EQ(gateLog->events.back(), "exit Ball");
    size_t n = gateLog->events.size();
    Steps(20);
    EXPECT_EQ(gateLog->events.size(), n);
}

TEST_F(Triggers, DestroyingTheTriggerInsideTellsTheBody) {
    FlyTo(5.0f);
    Destroy(gate);
    // From here only the ball's log is read, because the gate's log is a component of the
    // destroyed gate.
    Steps(1);
    EXPECT_EQ(ballLog->Count("exit"), 1);
    EXPECT_EQ(ballLog->events.back(), "exit Gate");
    Steps(20);
    EXPECT_EQ(ballLog->Count("exit"), 1);
}

TEST(TriggerRules, StaticThingsNeverTriggerEachOther) {
    testing_support::TestWorld world;
    auto& zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto* log = zone.AddComponent<ContactLog>();
    // Both boxes lie inside the zone from the start, one solid and one a trigger. None of the
    // three has a rigidbody, so no pair may report.
    StaticBox("Wall", {0, 0, 0}, {1, 1, 1});
    StaticBox("Other", {0.5f, 0, 0}, {1, 1, 1}, true);
    Steps(5);
    EXPECT_TRUE(log->events.empty());
}

TEST(TriggerRules, AKinematicBodyTriggersAndAChildColliderReportsToItsBody) {
    testing_support::TestWorld world;
    auto& zone = StaticBox("Zone", {0, 0, 10}, {2, 2, 2}, true);
    auto* zoneLog = zone.AddComponent<ContactLog>();
    auto* car = GameObject::Create("Car");
    auto* rb = car->AddComponent<Rigidbody>();
    rb->set_isKinematic(true);
    auto* carLog = car->AddComponent<ContactLog>();
    auto* bumper = GameObject::Create("Bumper", &car->transform());
    bumper->transform().set_localPosition({0, 0, 1});
    bumper->AddComponent<BoxCollider>(Vector3{1, 1, 1});
    auto* bumperLog = bumper->AddComponent<ContactLog>();
    // The bumper has no rigidbody of its own; its collider belongs to the one on its parent.
    EXPECT_EQ(bumper->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    for (int i = 0; i < 40; ++i) {
        // The bumper rides 1 m ahead with its front face at car z + 1.5, so it enters the zone,
        // which starts at z = 9, once the car passes 7.5. The car ends at 9.75 with the bumper
        // still inside, so there is one enter.
        car->transform().set_position({0, 0, i * 0.25f});
        Steps(1);
    }
    EXPECT_EQ(zoneLog->Count("enter"), 1);
    EXPECT_EQ(zoneLog->events.front(), "enter Bumper");
    EXPECT_EQ(carLog->Count("enter"), 1) << "the body's object hears its colliders' contacts";
    EXPECT_EQ(bumperLog->Count("enter"), 1);
    EXPECT_EQ(carLog->events.front(), "enter Zone");
}

TEST(TriggerRules, ATriggerOnABodyFeelsTheStaticRoad) {
    testing_support::TestWorld world;
    StaticBox("Road", {0, -0.5f, 0}, {20, 1, 20});
    auto* car = GameObject::Create("Car");
    // The car's box ends at y = 0.1, clear of the road. The wheel's centre is also at y = 0.1, so
    // with a radius of 0.3 it sinks 0.2 into the road. The wheel also overlaps the car's own box,
    // which gives the last check something to catch.
    car->transform().set_position({0, 0.6f, 0});
    car->AddComponent<Rigidbody>()->set_isKinematic(true);
    car->AddComponent<BoxCollider>(Vector3{1, 1, 1});
    auto* wheel = GameObject::Create("WheelTrigger", &car->transform());
    wheel->transform().set_localPosition({0, -0.5f, 0});
    wheel->AddComponent<SphereCollider>(0.3f)->set_isTrigger(true);
    auto* log = wheel->AddComponent<ContactLog>();
    Steps(3);
    EXPECT_EQ(log->Count("enter"), 1);
    EXPECT_EQ(log->events.front(), "enter Road");
    EXPECT_GE(log->Count("stay"), 1);
    // Its own body's colliders are never reported.
    for (const auto& e : log->events) EXPECT_EQ(e.find("Car"), std::string::npos) << e;
}
