// The dark patch under a car: laid on the road below it while frames are drawn, left alone
// (no ray) in a headless run, where nothing would show it.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "support/TestWorld.h"
#include "track/Props.h"

using namespace engine;

namespace {

struct ShadowScene {
    ShadowScene() {
        auto* road = GameObject::Create("Road");
        road->transform().set_position({0, -0.5f, 0});
        road->AddComponent<BoxCollider>(Vector3(20, 1, 20));
        car = GameObject::Create("Car");
        car->transform().set_position({1, 2.0f, 3});
        auto* body = car->AddComponent<Rigidbody>();
        body->set_isKinematic(true);
        // The car's own body sits right over the ray's start: the ray must look past it.
        car->AddComponent<BoxCollider>(Vector3(2, 1, 4), Vector3(0, 0.8f, 0));
        blob = GameObject::Create("BlobShadow", &car->transform())->AddComponent<BlobShadow>();
    }
    Vector3 decal() const { return blob->shadow->transform().position(); }
    GameObject* car = nullptr;
    BlobShadow* blob = nullptr;
};

}  // namespace

TEST(BlobShadow, LiesOnTheRoadUnderTheCarWhileFramesAreDrawn) {
    testing_support::TestWorld w;
    int draws = 0;
    Engine::drawHook = [&] { ++draws; };
    ShadowScene s;
    w.Frames(3);
    ASSERT_GT(draws, 0);
    EXPECT_NEAR(s.decal().x, 1.0f, 1e-4f);
    EXPECT_NEAR(s.decal().y, 0.04f, 1e-3f);
    EXPECT_NEAR(s.decal().z, 3.0f, 1e-4f);
    // Higher up it fades and spreads.
    s.car->transform().set_position({1, 6.0f, 3});
    w.Frames(2);
    EXPECT_NEAR(s.decal().y, 0.04f, 1e-3f);
    EXPECT_GT(s.blob->shadow->transform().localScale().x, s.blob->size.x);
}

TEST(BlobShadow, CostsNoRayInAHeadlessRun) {
    testing_support::TestWorld w;
    ShadowScene s;
    w.Frames(3);
    EXPECT_EQ(s.decal(), Vector3(1, 2.0f, 3));
}
