// The frame loop visits only live components whose class has per-frame work, in the order a
// walk of the whole scene would.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

std::vector<std::string> calls;

struct Scenery : Component {};  // no frame hooks at all
struct OnlyStarts : Component {
    void Start() override { calls.push_back("start"); }
};
// Hooks the engine cannot see from outside still run.
class Hidden : public Component {
    void Update() override { calls.push_back("hidden"); }
};
// Turns `other` on or off from its own Update.
struct Switch : Component {
    explicit Switch(std::string n) : name_(std::move(n)) {}
    Component* other = nullptr;
    bool turnOn = true;
    void Update() override {
        calls.push_back(name_);
        if (other) other->set_enabled(turnOn);
        other = nullptr;
    }
    std::string name_;
};

size_t Listed(int list) { return SceneManager::GetActiveScene().frameList(list).size(); }

}  // namespace

TEST(FrameLists, StaticComponentsAreNeverVisitedAndStartersLeaveAfterStart) {
    TestWorld world;
    calls.clear();
    for (int i = 0; i < 500; ++i) GameObject::Create("Piece")->AddComponent<Scenery>();
    GameObject::Create("Starter")->AddComponent<OnlyStarts>();
    auto* hidden = GameObject::Create("Hidden")->AddComponent<Hidden>();
    EXPECT_EQ(Listed(0), 2u);  // the starter and the hidden updater wait for their start
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "hidden"}));
    for (int list = 0; list < 4; ++list) EXPECT_EQ(Listed(list), list == 2 ? 1u : 0u) << "list " << list;
    // Off and on again: it leaves the list and comes back in its old place.
    hidden->set_enabled(false);
    EXPECT_EQ(Listed(2), 0u);
    world.Frame();
    hidden->gameObject().SetActive(false);
    hidden->set_enabled(true);
    EXPECT_EQ(Listed(2), 0u);  // enabled but on an inactive object
    hidden->gameObject().SetActive(true);
    calls.clear();
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"hidden"}));
}

TEST(FrameLists, AComponentSwitchedOnDuringUpdateRunsThisFrameOnlyWhenItComesLater) {
    TestWorld world;
    auto* first = GameObject::Create("First")->AddComponent<Switch>("first");
    auto* middle = GameObject::Create("Middle")->AddComponent<Switch>("middle");
    auto* last = GameObject::Create("Last")->AddComponent<Switch>("last");
    world.Frame();
    first->set_enabled(false);
    last->set_enabled(false);
    calls.clear();
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"middle"}));

    // The middle one switches on the last (later: runs now) and then, next frame, the first
    // (earlier: waits for the next frame), as a walk over the scene does.
    middle->other = last;
    calls.clear();
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"middle", "last"}));
    middle->other = first;
    calls.clear();
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"middle", "last"}));
    calls.clear();
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "middle", "last"}));

    // Switched off by an earlier one: skipped at once.
    first->other = last;
    first->turnOn = false;
    calls.clear();
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "middle"}));
}

TEST(FrameLists, ComponentsAddedLaterToAnOlderObjectKeepTheObjectOrder) {
    TestWorld world;
    auto* older = GameObject::Create("Older");
    older->AddComponent<Switch>("older-a");
    GameObject::Create("Newer")->AddComponent<Switch>("newer");
    world.Frame();
    older->AddComponent<Switch>("older-b");
    calls.clear();
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"older-a", "older-b", "newer"}));
    // Moving to the persistent scene puts it behind everything of the active scene.
    DontDestroyOnLoad(older);
    GameObject::Create("Newest")->AddComponent<Switch>("newest");
    world.Frame();
    calls.clear();
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"newer", "newest", "older-a", "older-b"}));
    Destroy(older);
    world.Frame();
    calls.clear();
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"newer", "newest"}));
}
