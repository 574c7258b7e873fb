/*
 * Drives game objects through whole frames and checks which hooks run, in what order, and when a
 * change to the hierarchy or a destroy takes effect. Recorder and PhaseProbe push strings into the
 * vector that the global journal points to. The Journaled fixture owns that vector, and many tests
 * clear it after their setup, so that the comparison covers just the step under test. Frame
 * lengths are chosen against the fixed step of 0.02 s, since time left over from one frame counts
 * toward the next. The Transform, Lookup and Scenes tests need no journal and make their own
 * TestWorld.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Points at the running Journaled test's log from SetUp to TearDown and is null the rest of the
// time.
std::vector<std::string>* journal = nullptr;

// Writes every hook it receives into the journal, prefixed with its label.
class Recorder : public Component {
public:
    explicit Recorder(std::string label) : label_(std::move(label)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnMessage(std::string_view m) override { Note(std::string("Message:") + std::string(m)); }

private:
    void Note(const std::string& what) {
        // With no journal set the note is dropped, so a Recorder can also receive hooks outside
        // the span between SetUp and TearDown.
        if (journal) journal->push_back(label_ + "." + what);
    }
    std::string label_;
};

class Journaled : public ::testing::Test {
protected:
    void SetUp() override { journal = &log; }
    // Runs before the fixture's members are destroyed, so a hook that fires while world is torn
    // down writes nothing.
    void TearDown() override { journal = nullptr; }
    std::vector<std::string> log;
    TestWorld world;
};

// Finds the awake of a sibling during a template build.
class NeedsSibling : public Component {
public:
    // Both flags are taken at the moment of waking. The template below adds this component before
    // the Recorder and the child, so they come out true only if Awake is held back until the build
    // function is done.
    void Awake() override { sawSibling = GetComponent<Recorder>() != nullptr; sawChild = transform().childCount() == 1; }
    bool sawSibling = false;
    bool sawChild = false;
};

}  // namespace

TEST_F(Journaled, HooksRunInEngineOrderAcrossTheFirstFrames) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Recorder>("a");
    // Awake and OnEnable run inside AddComponent, before a frame has passed; Start waits for the
    // first frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    log.clear();
    // 0.05 s of game time holds two fixed steps of 0.02 s.
    world.Frame(0.05f);
    // Start comes before the first fixed step, and the fixed steps come before Update. Two steps
    // use 0.04 s, and the 0.01 s left is too little for a third.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(Journaled, TimeScaleZeroRunsNoFixedStepsButStillUpdates) {
    GameObject::Create("A")->AddComponent<Recorder>("a");
    world.Frame();
    log.clear();
    // At scale zero no game time passes, so deltaTime is 0 and no fixed step comes due, while
    // Update still runs once a frame.
    Time::timeScale = 0.0f;
    world.Frames(10);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.FixedUpdate"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.Update"), 10);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.0f);
    Time::timeScale = 0.5f;
    log.clear();
    world.Frames(60);  // half a second of game time: 25 fixed steps
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.FixedUpdate"), 25);
}

TEST_F(Journaled, DeactivationDisablesChildrenAndReactivationEnablesThem) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C", &parent->transform());
    child->AddComponent<Recorder>("c");
    world.Frame(0.04f);  // whole fixed steps, so the accumulator is empty
    log.clear();
    parent->SetActive(false);
    // Deactivating the parent changes what the child inherits but not the child's own flag, which
    // is why the child comes back by itself when the parent does.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    world.Frame(0.04f);
    parent->SetActive(true);
    world.Frame(0.01f);  // too short for a fixed step
    // Start is absent because it ran in the first frame and is not repeated on enabling. The 0.04
    // s frame spent inactive held two fixed steps, and none of its hooks reached the child.
    EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable", "c.OnEnable", "c.Update", "c.LateUpdate"}));
}

TEST_F(Journaled, AwakeWaitsForActivationOfAnInactiveObject) {
    auto* go = GameObject::Create("A");
    // Switched off before the component is added, so neither AddComponent nor a whole frame wakes
    // it. Activation then runs Awake and OnEnable inside the SetActive call, with no frame in
    // between.
    go->SetActive(false);
    go->AddComponent<Recorder>("a");
    world.Frame();
    EXPECT_TRUE(log.empty());
    go->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
}

TEST_F(Journaled, DestroyIsDeferredToTheEndOfTheFrameAndRefsReadNullAfterwards) {
    auto* go = GameObject::Create("A");
    auto* rec = go->AddComponent<Recorder>("a");
    // A Ref can be asked after the object is gone. The raw pointers go and rec must not be
    // followed once the next frame has ended.
    Ref<GameObject> ref(go);
    Ref<Recorder> comp(rec);
    world.Frame(0.04f);
    log.clear();
    Destroy(go);
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_TRUE(go->isDestroyPending());
    // The object still gets its Update and LateUpdate in the frame that ends it. The 0.04 s before
    // were whole fixed steps, so this 0.01 s adds no FixedUpdate to the list.
    world.Frame(0.01f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(Journaled, DestroyWithDelayWaitsGameTime) {
    auto* go = GameObject::Create("A");
    Ref<GameObject> ref(go);
    Destroy(go, 1.0f);
    // 0.9 s is short of the delay of 1 s, and 0.9 + 0.2 = 1.1 s is past it. The margins keep the
    // result from hanging on the exact frame in which the delay ends.
    world.Step(0.9f);
    EXPECT_TRUE(ref);
    world.Step(0.2f);
    EXPECT_FALSE(ref);
}

TEST_F(Journaled, DestroyingAParentDestroysItsChildren) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C", &parent->transform());
    child->AddComponent<Recorder>("c");
    Ref<GameObject> childRef(child);
    Destroy(parent);
    world.Frame();
    EXPECT_FALSE(childRef);
    EXPECT_NE(std::find(log.begin(), log.end(), "c.OnDestroy"), log.end());
    // An empty root list shows that the child went with its parent and was not left behind as a
    // new root.
    EXPECT_TRUE(SceneManager::GetActiveScene().GetRootGameObjects().empty());
}

TEST_F(Journaled, DestroyingAComponentLeavesTheObject) {
    auto* go = GameObject::Create("A");
    auto* rec = go->AddComponent<Recorder>("a");
    Destroy(rec);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);  // hidden at once
    world.Frame();
    EXPECT_EQ(go->components().size(), 1u);  // only the Transform is left
}

TEST_F(Journaled, SendMessageUpwardsReachesAncestorsOnly) {
    auto* top = GameObject::Create("Top");
    top->AddComponent<Recorder>("top");
    auto* mid = GameObject::Create("Mid", &top->transform());
    mid->AddComponent<Recorder>("mid");
    auto* leaf = GameObject::Create("Leaf", &mid->transform());
    leaf->AddComponent<Recorder>("leaf");
    log.clear();
    // The message starts at the object it is sent from and then climbs, so mid hears it first,
    // then top, and the leaf below hears nothing.
    mid->SendMessageUpwards("NextAnimation");
    EXPECT_EQ(log, (std::vector<std::string>{"mid.Message:NextAnimation", "top.Message:NextAnimation"}));
}

TEST_F(Journaled, TemplateComponentsWakeAfterTheWholeTreeIsBuilt) {
    Templates::Register("GameItem/Thing", [](GameObject& root) {
        // At this point the root has neither a Recorder nor a child, so waking here would leave
        // both flags of NeedsSibling false.
        auto* needs = root.AddComponent<NeedsSibling>();
        (void)needs;
        root.AddComponent<Recorder>("thing");
        GameObject::Create("Child", &root.transform());
    });
    auto* parent = GameObject::Create("Level");
    GameObject* thing = Instantiate(*Templates::Load("GameItem/Thing"), {1, 2, 3}, Quaternion::identity(),
                                    &parent->transform());
    ASSERT_NE(thing, nullptr);
    // The new object is named after the last part of the template's path: "GameItem/Thing" gives
    // "Thing".
    EXPECT_EQ(thing->name(), "Thing");
    EXPECT_EQ(thing->transform().parent(), &parent->transform());
    EXPECT_EQ(thing->transform().position(), Vector3(1, 2, 3));
    auto* needs = thing->GetComponent<NeedsSibling>();
    EXPECT_TRUE(needs->sawSibling);
    EXPECT_TRUE(needs->sawChild);
    EXPECT_EQ(Templates::Load("GameItem/Missing"), nullptr);
    // The registry is static, so the template would otherwise stay registered for the tests that
    // follow.
    Templates::Clear();
}

TEST(Transform, SetParentKeepsOrKeepsNotTheWorldPose) {
    TestWorld world;
    auto* parent = GameObject::Create("P");
    parent->transform().set_position({10, 0, 0});
    parent->transform().set_rotation(Quaternion::Euler(0, 90, 0));
    parent->transform().set_localScale({2, 2, 2});

    auto* a = GameObject::Create("A");
    a->transform().set_position({10, 0, 5});
    // Passing true keeps the world pose and works out new local values. Under a parent scaled by
    // 2, a world scale of 1 becomes a local scale of 1 / 2 = 0.5.
    a->transform().SetParent(&parent->transform(), true);
    Vector3 p = a->transform().position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    EXPECT_NEAR(a->transform().localScale().x, 0.5f, 1e-5);
    // A point 5 ahead in world +Z is 2.5 units along the parent's local -X (yawed 90, scaled 2).
    EXPECT_NEAR(a->transform().localPosition().x, -2.5f, 1e-4);

    auto* b = GameObject::Create("B");
    b->transform().set_localPosition({1, 0, 0});
    // Passing false keeps the local numbers, so the world pose moves instead. Local (1, 0, 0) is
    // doubled by the scale, turned to world -Z by the yaw and added to the parent's position,
    // giving (10, 0, -2).
    b->transform().SetParent(&parent->transform(), false);
    EXPECT_EQ(b->transform().localPosition(), Vector3(1, 0, 0));
    Vector3 bw = b->transform().position();
    EXPECT_NEAR(bw.x, 10, 1e-4);
    EXPECT_NEAR(bw.z, -2, 1e-4);  // local +X of a parent yawed 90 degrees is world -Z
}

TEST(Transform, RefusesToParentIntoItsOwnSubtree) {
    TestWorld world;
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B", &a->transform());
    // Parent and child can swap places once the old link is cut: b becomes a root first, and then
    // a may go under it.
    b->transform().SetParent(nullptr);
    a->transform().SetParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), &b->transform());
    // The refused call changes nothing, so b stays the root it was.
    b->transform().SetParent(&a->transform());  // would make a loop
    EXPECT_EQ(b->transform().parent(), nullptr);
}

TEST(Lookup, GetComponentInParentAndChildrenAndFindObjectOfType) {
    TestWorld world;
    struct Marker : Component {};
    auto* root = GameObject::Create("Root");
    root->AddComponent<Marker>();
    auto* child = GameObject::Create("Child", &root->transform());
    auto* grandchild = GameObject::Create("Grand", &child->transform());
    auto* deep = grandchild->AddComponent<Marker>();
    // The search starts at the object itself, so the grandchild finds its own marker, while the
    // child, which has none, gets the root's.
    EXPECT_EQ(grandchild->GetComponentInParent<Marker>(), deep);
    EXPECT_EQ(child->GetComponentInParent<Marker>(), root->GetComponent<Marker>());
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 2u);
    // Components on inactive objects are left out of the search unless true is passed, so the
    // count drops from 2 to 1 and returns to 2.
    grandchild->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
    // The deep marker is inactive by now, which leaves the root's as the one match.
    EXPECT_EQ(FindObjectOfType<Marker>(), root->GetComponent<Marker>());
    // The path lists names from the child downwards, and it reaches "Grand" even though that
    // object is inactive here.
    EXPECT_EQ(root->transform().Find("Child/Grand"), &grandchild->transform());
}

#include "engine/Tween.h"

namespace {

// Notes where in the frame each kind of work runs.
class PhaseProbe : public Component {
public:
    // Schedules one piece of each kind of work so that they all show up in the second frame. The
    // callbacks write through journal without a null check, so this component belongs in a
    // Journaled test.
    void Start() override {
        StartSequence(Step());
        Invoke([] { journal->push_back("invoke"); }, 0.015f);  // due in the second frame
        float v = 0;
        // The tween lasts far longer than the two frames, so its setter is still being called in
        // the second one.
        Tweens::Float([v]() { return v; }, [](float) { journal->push_back("tween"); }, 1.0f, 1.0f);
        StartSequence(AtEnd());
    }
    void Update() override { journal->push_back("update"); }
    void LateUpdate() override { journal->push_back("late"); }
    void OnDestroy() override { journal->push_back("destroy"); }

private:
    Sequence Step() {
        co_await NextFrame();
        journal->push_back("sequence");
    }
    // The first wait moves the rest into the second frame, the one being logged. Destroy is
    // deferred, so the coroutine finishes first and "destroy" follows "endOfFrame".
    Sequence AtEnd() {
        co_await NextFrame();
        co_await EndOfFrame();
        journal->push_back("endOfFrame");
        Destroy(&gameObject());
    }
};

}  // namespace

TEST_F(Journaled, WorkRunsInTheFrameOrder) {
    SceneManager::Register("Next", [](Scene&) { journal->push_back("load"); });
    GameObject::Create("P")->AddComponent<PhaseProbe>();
    world.Frame(0.01f);  // Start; everything is scheduled
    log.clear();
    engine::Engine::drawHook = [] { journal->push_back("draw"); };
    // Asked for before the frame starts, yet "load" is the last entry: the switch waits until the
    // frame's work and its destroys are done.
    SceneManager::LoadScene("Next");
    world.Frame(0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "sequence", "invoke", "tween", "late", "draw", "endOfFrame",
                                             "destroy", "load"}));
    SceneManager::ClearRegistry();
}

TEST_F(Journaled, ReparentingUnderAnInactiveParentDisablesAndBackEnables) {
    auto* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    auto* child = GameObject::Create("C");
    child->AddComponent<Recorder>("c");
    auto* grandchild = GameObject::Create("G", &child->transform());
    log.clear();
    // Moving under an inactive parent acts like a deactivation, down to the grandchild. Moving
    // back out enables the objects again within the same call.
    child->transform().SetParent(&hidden->transform());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_FALSE(grandchild->activeInHierarchy());
    child->transform().SetParent(nullptr);
    EXPECT_TRUE(grandchild->activeInHierarchy());
    EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
    auto* late = GameObject::Create("Late", &hidden->transform());
    EXPECT_FALSE(late->activeInHierarchy());
}

TEST(Scenes, DestroyedObjectsLeaveNoSlotsBehind) {
    TestWorld world;
    GameObject::Create("Keeper");
    for (int round = 0; round < 50; ++round) {
        // 50 rounds of 20 make 1000 objects, created and destroyed within their own frame. The
        // scene's list must shrink back to the keeper instead of growing by empty slots.
        for (int i = 0; i < 20; ++i) Destroy(GameObject::Create("Spark"));
        world.Frame();
    }
    EXPECT_EQ(SceneManager::GetActiveScene().objects().size(), 1u);
}
