// Visibility answers come from cached bounds and camera views; they must follow every move of
// the mesh, its parents and the camera, even several in one frame.

#include <gtest/gtest.h>

#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

TEST(Visibility, FollowsMovesOfTheMeshItsParentsAndTheCamera) {
    TestWorld world;
    auto* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>();
    auto* holder = GameObject::Create("Holder");
    auto* coin = GameObject::Create("Coin", &holder->transform());
    auto* mesh = coin->AddComponent<MeshRenderer>(Mesh::Box({1, 1, 1}), Material{});
    coin->transform().set_localPosition({0, 0, 10});
    EXPECT_TRUE(mesh->isVisible());
    holder->transform().set_position({0, 0, -30});  // behind the camera
    EXPECT_FALSE(mesh->isVisible());
    cam->transform().set_rotation(Quaternion::Euler(0, 180, 0));  // turned round
    EXPECT_TRUE(mesh->isVisible());
    coin->transform().set_localPosition({200, 0, 10});  // far off to the side
    EXPECT_FALSE(mesh->isVisible());
    cam->GetComponent<Camera>()->fieldOfView = 179.0f;  // a wider view takes it in again
    EXPECT_TRUE(mesh->isVisible());
    cam->GetComponent<Camera>()->set_enabled(false);
    EXPECT_FALSE(mesh->isVisible());
}

TEST(Visibility, ParticleSystemsAreListedWhileLive) {
    TestWorld world;
    auto* a = GameObject::Create("A")->AddComponent<ParticleSystem>();
    auto* holder = GameObject::Create("Holder");
    auto* b = GameObject::Create("B", &holder->transform())->AddComponent<ParticleSystem>();
    EXPECT_EQ(ParticleSystem::Live(), (std::vector<ParticleSystem*>{a, b}));
    holder->SetActive(false);
    EXPECT_EQ(ParticleSystem::Live(), (std::vector<ParticleSystem*>{a}));
    holder->SetActive(true);
    a->set_enabled(false);
    EXPECT_EQ(ParticleSystem::Live(), (std::vector<ParticleSystem*>{b}));
    Destroy(&b->gameObject());
    world.Frame();
    EXPECT_TRUE(ParticleSystem::Live().empty());
}
