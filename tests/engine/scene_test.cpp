/*
 * Drives scene changes frame by frame through a TestWorld. A load is only requested by the call
 * and carried out during a later frame, so the tests look at the state between the request and the
 * frame as well as after it. The scene registry, the event lists, the hold callback and
 * Survivor::Instance are static and shared by the tests, so a test that sets one of them resets it
 * before it ends.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// A survivor in the style of the game's controllers: the first copy publishes itself and
// lives across loads, a later copy destroys itself at once.
class Survivor : public Component {
public:
    // Static, so it outlives the world of one test; tests that load scene A reset it at the end.
    static inline Ref<Survivor> Instance;
    void Awake() override {
        if (Instance && Instance.get() != this) {
            Destroy(&gameObject());
            // Leaving here keeps a duplicate from replacing Instance or becoming persistent
            // itself.
            return;
        }
        Instance = this;
        DontDestroyOnLoad(&gameObject());
    }
};

// Registration order gives the build index: after the clear, A is 0 and B is 1. The builder of B
// keeps a reference to loadsOfB, so the caller must clear the registry before that variable goes
// out of scope.
void RegisterScenes(int& loadsOfB) {
    SceneManager::ClearRegistry();
    SceneManager::Register("A", [](Scene&) {
        GameObject::Create("Boot")->AddComponent<Survivor>();
        GameObject::Create("OnlyInA");
    });
    SceneManager::Register("B", [&loadsOfB](Scene&) {
        ++loadsOfB;
        GameObject::Create("OnlyInB");
    });
}

}  // namespace

TEST(Scenes, PersistentObjectsSurviveLoadsAndDuplicatesDestroyThemselves) {
    TestWorld world;
    int loadsOfB = 0;
    RegisterScenes(loadsOfB);
    world.Load("A");
    Ref<Survivor> first = Survivor::Instance;
    ASSERT_TRUE(first);
    // Awake has already moved the object out of scene A, which is what lets it outlive the next
    // load.
    EXPECT_EQ(&first->gameObject().scene(), &SceneManager::PersistentScene());

    SceneManager::LoadScene("B");
    EXPECT_NE(FindGameObject("OnlyInA"), nullptr);  // the frame finishes in the old scene
    world.Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "B");
    EXPECT_EQ(FindGameObject("OnlyInA"), nullptr);
    EXPECT_TRUE(first);

    SceneManager::LoadScene(0);  // back to A: a second boot object is built and removes itself
    // The first frame switches scenes and builds the duplicate; the second leaves time for its
    // requested destruction to take effect.
    world.Frames(2);
    EXPECT_EQ(Survivor::Instance.get(), first.get());
    EXPECT_EQ(FindObjectsOfType<Survivor>().size(), 1u);
    Survivor::Instance.reset();
    SceneManager::ClearRegistry();
}

TEST(Scenes, LoadedAndUnloadedEventsAndBuildIndex) {
    TestWorld world;
    int loadsOfB = 0;
    RegisterScenes(loadsOfB);
    std::vector<std::string> events;
    // The handlers hold a reference to the local events list, so both are removed by their
    // returned ids before the test ends.
    int a = SceneManager::sceneLoaded.Add([&](Scene& s) { events.push_back("loaded " + s.name()); });
    int b = SceneManager::sceneUnloaded.Add([&](Scene& s) { events.push_back("unloaded " + s.name()); });
    world.Load("A");
    SceneManager::LoadScene(1);
    world.Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    // The old scene is reported unloaded before the new one is reported loaded.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded A", "unloaded A", "loaded B"}));
    SceneManager::sceneLoaded.Remove(a);
    SceneManager::sceneUnloaded.Remove(b);
    Survivor::Instance.reset();
    SceneManager::ClearRegistry();
}

TEST(Scenes, AsyncLoadReportsProgressThenSwitchesWhenAllowed) {
    TestWorld world;
    int loadsOfB = 0;
    RegisterScenes(loadsOfB);
    world.Load("A");
    auto op = SceneManager::LoadSceneAsync("B");
    ASSERT_TRUE(op);
    // Must be set before the next frame, since an async load that is allowed to activate can
    // switch in a single frame.
    op->allowSceneActivation = false;
    world.Frames(3);
    // Progress stops at 0.9 while activation is withheld, and the builder of B has not run yet.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(loadsOfB, 0);
    op->allowSceneActivation = true;
    world.Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(loadsOfB, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "B");
    Survivor::Instance.reset();
    SceneManager::ClearRegistry();
}

// The window holds a due load while it fades the old scene out; the old scene plays on meanwhile,
// a plain or an asynchronous load switches on the first frame the hold lets go.
TEST(Scenes, AHeldLoadWaitsAndTheOldScenePlaysOn) {
    TestWorld world;
    int loadsOfB = 0;
    RegisterScenes(loadsOfB);
    world.Load("A");
    bool hold = true;
    int asked = 0;
    // Returning true keeps the due load pending. The callback refers to locals, so it is cleared
    // before they go out of scope.
    SceneManager::holdPendingLoad = [&] {
        ++asked;
        return hold;
    };
    for (bool async : {false, true}) {
        std::shared_ptr<AsyncOperation> op;
        if (async)
            op = SceneManager::LoadSceneAsync("B");
        else
            SceneManager::LoadScene("B");
        // The count is compared with its value before the round, because the second round loads B
        // again while B is already active.
        int before = loadsOfB;
        int frameBefore = Time::frameCount;
        world.Frames(4);
        EXPECT_EQ(loadsOfB, before) << (async ? "async" : "plain") << ": held";
        EXPECT_TRUE(SceneManager::HasPendingLoad());
        EXPECT_GT(Time::frameCount, frameBefore) << "the frames go on";
        if (op) {
            EXPECT_FALSE(op->isDone);
        }
        hold = false;
        world.Frame();
        EXPECT_EQ(loadsOfB, before + 1) << (async ? "async" : "plain") << ": let go";
        EXPECT_FALSE(SceneManager::HasPendingLoad());
        if (op) {
            EXPECT_TRUE(op->isDone);
        }
        hold = true;
    }
    // Two rounds of four held frames, with the callback asked at least once in each, give 2 * 4 =
    // 8; the releasing frames may add more.
    EXPECT_GE(asked, 8);
    SceneManager::holdPendingLoad = nullptr;
    Survivor::Instance.reset();
    SceneManager::ClearRegistry();
}

TEST(Scenes, UnknownSceneIsLoggedAndIgnored) {
    TestWorld world;
    LogCapture capture;
    SceneManager::LoadScene("Nowhere");
    SceneManager::LoadScene(42);
    world.Frame();
    EXPECT_FALSE(SceneManager::HasPendingLoad());
    // One entry for the unknown name and one for the index out of range.
    EXPECT_EQ(capture.entries().size(), 2u);
}
