// Contact callbacks run after the step from a snapshot: they may destroy or disable anything.

#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace physics_test;

namespace {
// Destroys both objects of every contact it hears about.
struct Destroyer : Component {
    int calls = 0;
    void OnTriggerEnter(Collider& other) override {
        ++calls;
        Destroy(&other.gameObject());
        Destroy(&gameObject());
    }
    void OnCollisionEnter(const Collision& c) override {
        ++calls;
        Destroy(c.gameObject);
    }
};

// Turns off every collider it touches, and its own.
struct Disabler : Component {
    int calls = 0;
    void OnTriggerEnter(Collider& other) override {
        ++calls;
        other.set_enabled(false);
        if (auto* own = GetComponent<Collider>()) own->set_enabled(false);
    }
};
}  // namespace

TEST(CallbackSafety, DestroyingBothSidesInsideTheCallback) {
    testing_support::TestWorld world;
    auto& mine = StaticBox("Mine", {0, 0, 0}, {2, 2, 2}, true);
    auto* destroyer = mine.AddComponent<Destroyer>();
    Ref<GameObject> mineRef(&mine);
    // Several bodies enter in the same step: each pair is reported from the snapshot.
    std::vector<Ref<GameObject>> bodies;
    for (int i = 0; i < 3; ++i) {
        auto& rb = BodyBox("Body" + std::to_string(i), {i * 0.6f - 0.6f, 0, -2}, {0.4f, 0.4f, 0.4f}, 1, false);
        rb.gameObject().AddComponent<ContactLog>();
        rb.set_velocity({0, 0, 5});
        bodies.emplace_back(&rb.gameObject());
    }
    int callsInFirstStep = -1;
    for (int i = 0; i < 30 && mineRef; ++i) {
        Steps(1);
        if (mineRef && destroyer->calls > 0) callsInFirstStep = destroyer->calls;
    }
    EXPECT_FALSE(mineRef);
    EXPECT_EQ(callsInFirstStep, -1) << "the mine went at the end of the frame it fired in";
    for (auto& b : bodies) EXPECT_FALSE(b) << "every body that entered was destroyed";
    Steps(5);
}

TEST(CallbackSafety, DestroyingTheOtherOnCollision) {
    testing_support::TestWorld world;
    auto& floor = StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    floor.AddComponent<Destroyer>();
    Ref<GameObject> crate(&BodyBox("Crate", {0, 2, 0}, {1, 1, 1}).gameObject());
    Steps(60);
    EXPECT_FALSE(crate);
    Steps(10);  // nothing left that could call back
}

TEST(CallbackSafety, DisablingCollidersInsideTheCallback) {
    testing_support::TestWorld world;
    auto& zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* disabler = zone.AddComponent<Disabler>();
    auto* log = zone.AddComponent<ContactLog>();
    auto& a = BodyBox("A", {0, 0, -2}, {0.5f, 0.5f, 0.5f}, 1, false);
    auto* aLog = a.gameObject().AddComponent<ContactLog>();
    a.set_velocity({0, 0, 5});
    Steps(40);
    EXPECT_EQ(disabler->calls, 1);
    EXPECT_EQ(log->Count("enter"), 1);
    EXPECT_EQ(aLog->Count("enter"), 1);
    // The pair was live when the snapshot was taken, then both went away: one exit each.
    EXPECT_EQ(aLog->Count("exit"), 1);
    EXPECT_EQ(aLog->Count("stay"), 0);
    EXPECT_EQ(log->Count("exit"), 1);
}
