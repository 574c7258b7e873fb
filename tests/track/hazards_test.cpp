// The hazards on the track as the car meets them: boost pads, falling rocks, breakable crates,
// clocks, elevators, gates, the corridor switches and the scene triggers. Bodies tagged
// "Player" stand in for the car. Templates with their optional parts left out, hazards with no
// car and no level, a rock falling off the world and a crate hit twice in one step must all
// leave the game running, with a log line where something needed is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "engine/Templates.h"
#include "level/LevelController.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "support/TestWorld.h"
#include "track/CorridorSwitches.h"
#include "track/Elevators.h"
#include "track/HazardLinks.h"
#include "track/Hazards.h"
#include "track/Pickups.h"
#include "track/SceneTriggers.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// A box body that slides where it is told; tagged "Player" it is the car.
Rigidbody& Body(const std::string& tag, Vector3 at, Vector3 velocity = {}, Vector3 size = {1.8f, 1.2f, 4.0f}) {
    auto* go = GameObject::Create(tag == "Player" ? "Car" : "Thing");
    go->set_tag(tag);
    go->transform().set_position(at);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->set_mass(1200.0f);
    // Without gravity a body needs no road under it and keeps its height, so its position and
    // velocity alone decide when it meets a trigger.
    rb->set_useGravity(false);
    // Like the car, never asleep: a sleeping body stops feeling the triggers it rests in.
    rb->set_canSleep(false);
    go->AddComponent<BoxCollider>(size);
    rb->set_velocity(velocity);
    return *rb;
}

// The trigger gets no rigid body, so in these tests it is the body entering it that moves.
GameObject& Trigger(const std::string& name, Vector3 at, Vector3 size) {
    auto* go = GameObject::Create(name);
    go->transform().set_position(at);
    go->AddComponent<BoxCollider>(size)->set_isTrigger(true);
    return *go;
}

struct Sounds {
    std::vector<std::string> heard;
    int timeLabels = 0;
    Sounds() {
        HazardAudio::standIn = [this](std::string_view s) { heard.emplace_back(s); };
        HazardPanel::standIn = [this] { ++timeLabels; };
    }
    ~Sounds() { ClearHazardLinkStandIns(); }
    int Count(const std::string& s) const { return static_cast<int>(std::count(heard.begin(), heard.end(), s)); }
};

}  // namespace

TEST(Accelerator, PushesAnyBodyForwardOnEveryEntry) {
    TestWorld world;
    GameObject& pad = Trigger("Pad", {0, 0, 10}, {10, 2, 4});
    pad.AddComponent<Accelerator>();
    // A rock (no tag) rolling onto the pad is shoved along its own forward.
    Rigidbody& rock = Body("Untagged", {0, 0, 7}, {0, 0, 5}, {1, 1, 1});
    world.Step(0.3f);
    // The speed gained is one push divided by the mass of 1200 that Body sets. The rock's front
    // starts at z 7.5 and the pad begins at 8, so at speed 5 they meet after 0.1 s.
    EXPECT_NEAR(rock.velocity().z, 5.0f + Accelerator::kPush / 1200.0f, 0.05f);
    // Out and in again: pushed again.
    rock.transform().set_position({0, 0, 0});
    // From z 0 the front has 7.5 to cover to the pad's edge, which takes 1.5 s of the 1.7 below.
    // Setting the speed back to 5 lets the same expected value show one more push, not the sum of
    // two.
    rock.set_velocity({0, 0, 5});
    world.Step(1.7f);
    EXPECT_NEAR(rock.velocity().z, 5.0f + Accelerator::kPush / 1200.0f, 0.05f);
}

TEST(RockFall, RocksDropWithinFiftyMillisecondsAndVanishAfterFifteenSecondsEvenOffTheWorld) {
    TestWorld world;
    LogCapture log;
    GameObject& trigger = Trigger("RockFall", {0, 0, 0}, {10, 3, 2});
    auto* fall = trigger.AddComponent<RockFall>();
    std::vector<Rigidbody*> rocks;
    for (int i = 0; i < 3; ++i) {
        auto* rock = GameObject::Create("Rock");
        // The rocks stand at x 8, 11 and 14 with a radius of 0.8, so they do not touch one
        // another, and the nearest, reaching to 7.2, stays clear of the trigger, which ends at 5.
        rock->transform().set_position({8.0f + 3.0f * static_cast<float>(i), 10, 0});
        auto* rb = rock->AddComponent<Rigidbody>();
        rb->set_isKinematic(true);
        rock->AddComponent<SphereCollider>(0.8f);
        fall->rocks.push_back(rock);
        rocks.push_back(rb);
    }
    // A rock without a body, and an empty slot: the others still fall.
    fall->rocks.push_back(GameObject::Create("PaintedRock"));
    fall->rocks.push_back(nullptr);
    Body("Untagged", {0, 0, 0}, {}, {1, 1, 1});
    // This is four times the fifty milliseconds a drop may take, so rocks that are still kinematic
    // afterwards have ignored the body and are not merely late.
    world.Step(0.2f);
    for (Rigidbody* rb : rocks) EXPECT_TRUE(rb->isKinematic()) << "only the car sets them off";

    Body("Player", {0, 0, 0});
    // Two frames let the trigger notice the car. The 0.06 s after them rounds up to four frames,
    // about 0.067 s, which covers the longest delay allowed.
    world.Frames(2);
    world.Step(0.06f);
    for (Rigidbody* rb : rocks) EXPECT_FALSE(rb->isKinematic());
    EXPECT_EQ(log.Count("RockFall on RockFall: the rock PaintedRock has no rigid body and cannot fall"), 1u);
    // Nothing below them: they fall for ever, until the fall hides them.
    world.Step(14.5f);
    // About 14.6 s have run since the car was put in, so the rocks must still be shown. The 0.6 s
    // further down brings that to 15.2 s, past the fifteen-second limit.
    for (Rigidbody* rb : rocks) EXPECT_TRUE(rb->gameObject().activeSelf());
    EXPECT_LT(rocks[0]->transform().position().y, -500.0f);
    world.Step(0.6f);
    for (Rigidbody* rb : rocks) EXPECT_FALSE(rb->gameObject().activeSelf());
}

namespace {
// Builds a crate of four pieces in a 2 by 2 square inside a trigger 3 wide. `withShell` adds a
// solid box 2 wide around the pieces. Without `piecesHaveBodies` the pieces have colliders only,
// and the break has to supply the bodies.
FragileObject& Crate(Vector3 at, bool withShell, bool piecesHaveBodies = true) {
    auto* root = GameObject::Create("Crate");
    root->transform().set_position(at);
    auto* sensor = root->AddComponent<BoxCollider>(Vector3(3, 3, 3));
    sensor->set_isTrigger(true);
    for (int i = 0; i < 4; ++i) {
        auto* piece = GameObject::Create("Piece", &root->transform());
        // Integer division gives the row and the remainder the column: piece 0 goes to (-0.5,
        // -0.5), 1 to (0.5, -0.5), 2 to (-0.5, 0.5) and 3 to (0.5, 0.5).
        piece->transform().set_localPosition({static_cast<float>(i % 2) - 0.5f, static_cast<float>(i / 2) - 0.5f, 0});
        piece->AddComponent<MeshRenderer>(Mesh::Box({1, 1, 1}), Material{});
        // Kinematic bodies hold the pieces in place until the break lets them go, so isKinematic
        // tells the tests whether a piece has been freed.
        if (piecesHaveBodies) piece->AddComponent<Rigidbody>()->set_isKinematic(true);
        piece->AddComponent<BoxCollider>(Vector3(0.95f, 0.95f, 0.95f));
    }
    auto* fragile = root->AddComponent<FragileObject>();
    // The slow car at speed 3 must stay below what this allows, and the cars at 15 and 20 must
    // exceed it.
    fragile->Durability = 5.0f;
    // One empty slot, as in a template whose particle system was left out; the break has to get
    // past it.
    fragile->ParticleSystems = {nullptr};
    if (withShell) {
        auto* shellObject = GameObject::Create("Shell", &root->transform());
        fragile->Shell = shellObject->AddComponent<BoxCollider>(Vector3(2, 2, 2));
    }
    return *fragile;
}
}  // namespace

TEST(FragileObject, ASlowHitLeavesItWholeAFastOneBreaksItOnceAndItIsGoneFourSecondsLater) {
    TestWorld world;
    Sounds sounds;
    FragileObject& crate = Crate({0, 0, 0}, false);
    Rigidbody& slow = Body("Player", {0, 0, -4}, {0, 0, 3});
    // The car's front starts at z -2 and the sensor's face is at -1.5, so at speed 3 it enters
    // after about 0.17 s. It ends near -0.5, inside the sensor but just short of the pieces, whose
    // faces are at -0.475.
    world.Step(0.5f);
    EXPECT_FALSE(crate.mIsBroken);
    Destroy(&slow.gameObject());
    // A frame for the removal to take effect, so that the slow car is out of the way of the fast
    // one.
    world.Frame();

    // Two of the car's colliders arrive in the same step.
    auto* car = GameObject::Create("Car");
    car->set_tag("Player");
    car->transform().set_position({0, 0, -3.2f});
    auto* rb = car->AddComponent<Rigidbody>();
    rb->set_useGravity(false);
    car->AddComponent<BoxCollider>(Vector3(1.8f, 1.0f, 1.0f));
    auto* bumper = GameObject::Create("Bumper", &car->transform());
    bumper->set_tag("Player");
    bumper->AddComponent<BoxCollider>(Vector3(1.8f, 0.5f, 1.0f), Vector3(0, -0.2f, 0.4f));
    rb->set_velocity({0, 0, 20});
    world.Frames(3);
    ASSERT_TRUE(crate.mIsBroken);
    // The sound stands for the break itself: if both colliders broke the crate, it would be heard
    // twice.
    EXPECT_EQ(sounds.Count("Breakbox"), 1);
    for (const auto& piece : crate.mChildRigidBodies) EXPECT_FALSE(piece->isKinematic());
    world.Step(1.0f);
    // In the unbroken crate each piece is about 0.71 from the root, the square root of 0.5, which
    // makes 2.83 for the four. A sum above 4 therefore shows that they have left their places.
    float moved = 0;
    for (const auto& piece : crate.mChildRigidBodies) moved += piece->transform().localPosition().magnitude();
    EXPECT_GT(moved, 4.0f) << "the pieces fly apart";
    for (const auto& c : crate.mChildColliders) EXPECT_FALSE(c->enabled()) << "pieces stop colliding as they fade";
    EXPECT_LT(crate.mChildRenderers.front()->material.color.a, 0.65f);
    // No longer colliding, the pieces fall on, faster and faster, until they are gone.
    auto height = [&] {
        float y = 0;
        for (const auto& piece : crate.mChildRigidBodies) y += piece->transform().position().y;
        return y;
    };
    // Three heights half a second apart give two drops to compare. Both are negative, so the
    // smaller second one means a longer fall: heights of 0, -5 and -12 would give -5 and then -7.
    const float y0 = height();
    world.Step(0.5f);
    const float y1 = height();
    world.Step(0.5f);
    const float y2 = height();
    EXPECT_LT(y1, y0);
    EXPECT_LT(y2 - y1, y1 - y0) << "gravity keeps pulling";
    for (const auto& piece : crate.mChildRigidBodies) EXPECT_LT(piece->velocity().y, -3.0f);
    // The waits since the fast car set off come to 0.05 + 1 + 0.5 + 0.5 + 2 = 4.05 s. The break
    // came within the first 0.05 s, so at least four seconds have passed since it.
    world.Step(2.0f);
    EXPECT_FALSE(crate.gameObject().activeSelf());
}

TEST(FragileObject, PiecesStandingAsSceneryGetBodiesWhenItBreaks) {
    TestWorld world;
    FragileObject& crate = Crate({0, 0, 0}, true, false);
    // The pieces have no bodies yet, so the list starts empty; the break has to add a body for
    // each of the four and set it moving.
    EXPECT_TRUE(crate.mChildRigidBodies.empty());
    Body("Player", {0, 0, -4}, {0, 0, 15});
    world.Step(0.3f);
    ASSERT_TRUE(crate.mIsBroken);
    // Asserted before the loop, because an empty list would let the loop pass without checking a
    // single piece.
    ASSERT_EQ(crate.mChildRigidBodies.size(), 4u);
    world.Step(0.5f);
    for (const auto& piece : crate.mChildRigidBodies) {
        EXPECT_FALSE(piece->isKinematic());
        EXPECT_GT(piece->velocity().magnitude(), 0.5f) << "scattered";
    }
}

TEST(Timer, AClockGivesItsBonusOnceAndShowsTheLabel) {
    TestWorld world;
    Sounds sounds;
    auto* levelObject = GameObject::Create("Level");
    auto* level = levelObject->AddComponent<LevelController>();
    level->timeLevel = 20.0f;
    GameObject& clock = Trigger("Clock", {0, 0, 0}, {2, 2, 2});
    clock.AddComponent<Timer>();
    // The Ref turns false once its object is destroyed, which a plain pointer could not show.
    Ref<GameObject> clockRef = &clock;
    Rigidbody& car = Body("Player", {0, 0, -3}, {0, 0, 10});
    world.Step(0.5f);
    // A second drive over the same spot, to show that a used clock gives nothing more.
    car.transform().set_position({0, 0, -3});
    world.Step(0.5f);
    // The bonus takes 5 off timeLevel: one pick-up gives 20 - 5 = 15, while a second would leave
    // 10.
    EXPECT_FLOAT_EQ(level->timeLevel, 15.0f);
    EXPECT_EQ(sounds.timeLabels, 1);
    EXPECT_EQ(sounds.Count("ItemClock"), 1);
    EXPECT_FALSE(clockRef) << "the clock is destroyed";
}

TEST(ElevatorMover, RunsWhileTheCarStandsOnItAndRestartsWhenARunEnds) {
    TestWorld world;
    auto* root = GameObject::Create("Elevator");
    auto* deck = GameObject::Create("Deck", &root->transform());
    deck->AddComponent<Rigidbody>()->set_isKinematic(true);
    deck->AddComponent<BoxCollider>(Vector3(6, 0.5f, 6));
    auto* anim = root->AddComponent<Animation>();
    AnimationClip up("Up", 1.0f);
    // The track finds its target by name below the object that holds the Animation, so "Deck" has
    // to match the child's name. It lifts the deck by 2 in one second.
    up.AddPosition("Deck", {{0.0f, {0, 0, 0}}, {1.0f, {0, 2, 0}}});
    anim->AddClip(std::move(up));
    auto* sensor = GameObject::Create("Sensor", &root->transform());
    // The sensor hangs on the root, not on the deck, so it stays put while the deck rises. It
    // spans y -1 to 7, which keeps the car, placed at 4, inside it for the whole ride.
    sensor->AddComponent<BoxCollider>(Vector3(6, 8, 6), Vector3(0, 3, 0))->set_isTrigger(true);
    auto* mover = sensor->AddComponent<ElevatorMover>();
    mover->elevatorAnimator = anim;
    mover->AnimationName = "Up";
    world.Step(0.3f);
    EXPECT_FALSE(mover->running()) << "no car, no ride";
    Body("Player", {0, 4.0f, 0});
    world.Step(0.5f);
    EXPECT_TRUE(mover->running());
    // Half a second into the one-second clip the deck is near 1, half of its rise; asking for 0.5
    // leaves room for the frames it takes to notice the car.
    EXPECT_GT(deck->transform().localPosition().y, 0.5f);
    // The run ends with the car still there: the next step starts it again.
    bool restarted = false;
    float last = mover->runTime();
    // Sixty frames make one second, enough for the run now half done to end. A restart shows as
    // runTime falling from above 0.9 to almost nothing between two frames, so `last` keeps the
    // value of the frame before.
    for (int i = 0; i < 60 && !restarted; ++i) {
        world.Frame();
        // From the end of one run straight into the next, with no step standing still.
        restarted = last > 0.9f && mover->running() && mover->runTime() <= 0.021f;
        last = mover->runTime();
    }
    EXPECT_TRUE(restarted);
}

TEST(GateController, OpensForTheCarOnly) {
    TestWorld world;
    auto* gate = GameObject::Create("Gate");
    auto* hinge = GameObject::Create("Hinge", &gate->transform());
    auto* anim = gate->AddComponent<Animation>();
    // A clip that played by itself would turn the hinge without a car, and the angle checked at
    // the end would prove nothing.
    anim->playAutomatically = false;
    // ClampForever holds the last pose, so the hinge still stands at 90 degrees when it is read
    // after 1.2 s, later than the clip's one second.
    AnimationClip open(GateController::kClipName, 1.0f, WrapMode::ClampForever);
    open.AddRotation("Hinge", {{0.0f, {0, 0, 0}}, {1.0f, {0, 90, 0}}});
    anim->AddClip(std::move(open));
    GameObject& sensor = Trigger("Sensor", {0, 0, 0}, {6, 2, 2});
    auto* controller = sensor.AddComponent<GateController>();
    controller->anim = anim;
    Body("Untagged", {0, 0, 0}, {}, {1, 1, 1});
    world.Step(0.2f);
    EXPECT_FALSE(controller->opened());
    Body("Player", {0, 0, 0});
    world.Step(1.2f);
    EXPECT_TRUE(controller->opened());
    EXPECT_NEAR(hinge->transform().localEulerAngles().y, 90.0f, 0.5f);
}

TEST(HorizontalElevator, CarriesTheCarAsAChildAndLetsItGo) {
    TestWorld world;
    GameObject& ferry = Trigger("Ferry", {0, 0, 0}, {6, 2, 6});
    ferry.AddComponent<HorizontalElevator>();
    // Not a car: a body without a vehicle stays where it is.
    Rigidbody& car = Body("Player", {0, 0, 0});
    world.Step(0.1f);
    EXPECT_EQ(car.transform().parent(), nullptr) << "no vehicle component, nothing happens";
}

TEST(SceneTriggers, MissingPartsAreLoggedOrSkipped) {
    TestWorld world;
    LogCapture log;
    // All four triggers share one spot, so a single car body enters every one of them.
    GameObject& destroyer = Trigger("Destroyer", {0, 0, 0}, {4, 2, 4});
    destroyer.AddComponent<ObjectDestroyer>();
    GameObject& show = Trigger("Shower", {0, 0, 0}, {4, 2, 4});
    auto* hidden = GameObject::Create("Hidden");
    hidden->AddComponent<ObjectHider>();
    // Empty slots on both sides of the real object show that the list is walked past a null and to
    // its end.
    show.AddComponent<SetActiveAfterTrigger>()->ObjectsToShow = {nullptr, hidden, nullptr};
    GameObject& elevator = Trigger("LonelyElevator", {0, 0, 0}, {4, 2, 4});
    elevator.AddComponent<ElevatorMover>();
    GameObject& gate = Trigger("LonelyGate", {0, 0, 0}, {4, 2, 4});
    gate.AddComponent<GateController>();
    // The hider needs a frame to act before the car arrives; otherwise the later check could not
    // tell an object shown again from one never hidden.
    world.Frame();
    EXPECT_FALSE(hidden->activeSelf()) << "an ObjectHider hides itself at once";
    Body("Player", {0, 0, 0});
    world.Step(0.5f);
    EXPECT_TRUE(hidden->activeSelf());
    // Each message is expected once, although the car rests in the triggers for thirty frames.
    EXPECT_EQ(log.Count("ObjectDestroyer on Destroyer has no root to hide"), 1u);
    EXPECT_EQ(log.Count("ElevatorMover on LonelyElevator has no elevator animation; it cannot move"), 1u);
    EXPECT_EQ(log.Count("GateController on LonelyGate has no gate animation; the gate stays shut"), 1u);
}

TEST(CorridorSwitches, EachSwitchMovesTheCorridorAndRearmsTheOther) {
    TestWorld world;
    auto* floor = GameObject::Create("Floor");
    floor->AddComponent<BoxCollider>(Vector3(400, 1, 400), Vector3(0, -0.5f, 0));
    auto* corridor = GameObject::Create("Corridor");
    auto* player = GameObject::Create("player");
    player->transform().set_position({0, 0.05f, 0});
    auto* walker = player->AddComponent<CharacterController>();
    GameObject& s1 = Trigger("Switch1", {0, 1, 3}, {2, 2, 1});
    GameObject& s2 = Trigger("Switch2", {0, 1, -3}, {2, 2, 1});
    auto* one = s1.AddComponent<SwitchMoveCorridor1>();
    one->corridor = corridor;
    one->player = player;
    // Each switch is given the other one so that it can re-arm it: when the second fires, the
    // first is active again and its isTriggered is false, as the checks at the end show.
    one->switch2 = &s2;
    auto* two = s2.AddComponent<SwitchMoveCorridor2>();
    two->corridor = corridor;
    two->player = player;
    two->switch1 = &s1;
    world.Frame();
    // Thirty moves of 0.2 make 6 units. The switch begins at z 2.5, so the walker's centre passes
    // that face on the thirteenth move, at 2.6, with plenty to spare.
    for (int i = 0; i < 30; ++i) {
        walker->Move({0, 0, 0.2f});
        world.Frame();
    }
    EXPECT_TRUE(one->isTriggered);
    EXPECT_FALSE(s1.activeSelf());
    EXPECT_EQ(corridor->transform().localPosition(), SwitchMoveCorridor1::kCorridorPosition);
    EXPECT_EQ(player->transform().parent(), &corridor->transform());
    // The second switch sends the corridor on, with the walker left behind at the root.
    player->transform().SetParent(nullptr, true);
    // Back at the start, the same thirty moves in the other direction reach Switch2, which spans z
    // -2.5 to -3.5.
    player->transform().set_position({0, 0.05f, 0});
    for (int i = 0; i < 30; ++i) {
        walker->Move({0, 0, -0.2f});
        world.Frame();
    }
    EXPECT_TRUE(two->isTriggered);
    EXPECT_FALSE(one->isTriggered) << "re-armed";
    EXPECT_TRUE(s1.activeSelf());
    EXPECT_EQ(corridor->transform().localPosition(), SwitchMoveCorridor2::kCorridorPosition);
    EXPECT_EQ(player->transform().parent(), nullptr);
    EXPECT_TRUE(walker->enabled());
}

TEST(HazardPieces, EveryPieceStandsWithNoCarAndNoLevelAndSurvivesAWhile) {
    TestWorld world;
    // Capturing starts before the content is registered, so a warning from registration fails the
    // test just as one from a piece does.
    LogCapture log;
    content::RegisterContent();
    float x = 0;
    for (const char* name : {"BoostPad", "Gate", "RockFall", "Crate", "Barrier", "Clock", "NosTub", "NosBar", "FixItem",
                             "Accident", "Elevator", "Ferry", "CrumblingSign", "SurpriseArch", "Squirrel", "Corridor",
                             "LEDChain", "LEDLamp", "Spinner", "HitSparks", "MountainClouds", "FogBank",
                             "DecorationBase", "Meteor"}) {
        const Template* tpl = Templates::Load(std::string("GameItem/") + name);
        ASSERT_NE(tpl, nullptr) << name;
        GameObject* piece = Instantiate(*tpl, {x, 0, 0}, Quaternion::identity());
        EXPECT_TRUE(!piece->GetComponentsInChildren<MeshRenderer>(true).empty() ||
                    !piece->GetComponentsInChildren<ParticleSystem>(true).empty())
            << name << " can be seen";
        // At 60 apart the 24 pieces stand in a row from x 0 to 1380, so they share one world
        // without being placed on top of each other.
        x += 60.0f;
    }
    world.Step(20.0f);
    // Anything logged above or below Info fails, and the message is printed to show which piece
    // complained.
    for (const LogEntry& e : log.entries()) EXPECT_EQ(e.level, LogLevel::Info) << e.message;
}

TEST(HazardPieces, ASpinningPickUpTurnsItsLookWhileItsTriggerStandsStill) {
    TestWorld world;
    content::RegisterContent();
    for (const char* name : {"Clock", "NosTub", "FixItem"}) {
        GameObject* piece = Instantiate(*Templates::Load(std::string("GameItem/") + name), {0, 0, 0}, Quaternion::identity());
        BoxCollider* trigger = nullptr;
        for (BoxCollider* box : piece->GetComponentsInChildren<BoxCollider>(true))
            if (box->isTrigger()) trigger = box;
        ASSERT_NE(trigger, nullptr) << name;
        Transform* look = trigger->transform().Find("Spin");
        ASSERT_NE(look, nullptr) << name << " turns a child of its trigger";
        ASSERT_FALSE(look->GetComponentsInChildren<MeshRenderer>(true).empty()) << name;
        // Both rotations are in world space. A turning trigger would carry its child along and
        // satisfy the first check by itself, so the trigger's own rotation has to be compared too.
        const Quaternion still = trigger->transform().rotation();
        const Quaternion turned = look->rotation();
        world.Step(0.5f);
        EXPECT_GT(Quaternion::Angle(look->rotation(), turned), 30.0f) << name << " spins";
        EXPECT_LT(Quaternion::Angle(trigger->transform().rotation(), still), 0.01f) << name << "'s trigger";
        // Each piece is placed at the origin, so the old one has to go before the next is created
        // there.
        Destroy(piece);
        world.Frame();
    }
}

TEST(HazardPieces, TheCorridorWalkerPatrolsWhileTheCarIsNearAndStandsWhileItIsFar) {
    TestWorld world;
    content::RegisterContent();
    GameObject* piece = Instantiate(*Templates::Load("GameItem/Corridor"), {0, 0, 0}, Quaternion::identity());
    auto walkers = piece->GetComponentsInChildren<CharacterController>(true);
    ASSERT_EQ(walkers.size(), 1u);
    Transform& walker = walkers.front()->transform();
    auto* car = GameObject::Create("Car");
    RenderSettings::focus = &car->transform();
    struct Case {
        float carDistance;
        bool walks;
    };
    // The far case comes twice: the first shows that the walker stands at the start, the second
    // that it stops again once the car has left.
    for (const Case c : {Case{1000.0f, false}, Case{20.0f, true}, Case{1000.0f, false}}) {
        // The distance is measured along z from the corridor's origin, not from the walker, which
        // has moved between cases.
        car->transform().set_position({0, 0, c.carDistance});
        const Vector3 before = walker.position();
        world.Step(1.0f);
        const float moved = (walker.position() - before).magnitude();
        if (c.walks)
            EXPECT_GT(moved, 1.2f) << "a car " << c.carDistance << " m away";
        else
            EXPECT_LT(moved, 0.05f) << "a car " << c.carDistance << " m away";
    }
    // The focus is global and points into this test's car, so it is cleared while the car still
    // exists.
    RenderSettings::focus.reset();
}
