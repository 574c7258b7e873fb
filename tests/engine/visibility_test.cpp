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

TEST(Visibility, ATurningLookCountsOnScreenWhateverItsTurnAndFollowsItsPivotAndScale) {
    TestWorld world;
    auto* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>();
    auto* holder = GameObject::Create("Holder");
    auto* bar = GameObject::Create("Bar", &holder->transform());
    // A long bar whose pivot stands just beyond the right edge of the view, 10 ahead: its far
    // end reaches into the view only when it points that way.
    auto* mesh = bar->AddComponent<MeshRenderer>(Mesh::Box({6, 0.2f, 0.2f}), Material{});
    holder->transform().set_position({11.5f, 0, 10});
    for (float turn = 0; turn < 360; turn += 15) {
        bar->transform().set_rotation(Quaternion::Euler(0, turn, 0));
        EXPECT_TRUE(mesh->isVisibleAnyTurn()) << turn;
    }
    holder->transform().set_position({40, 0, 10});  // the pivot moves away
    EXPECT_FALSE(mesh->isVisibleAnyTurn());
    holder->transform().set_localScale({10, 10, 10});  // and the bar grows back into the view
    EXPECT_TRUE(mesh->isVisibleAnyTurn());
    holder->transform().set_localScale({1, 1, 1});
    EXPECT_FALSE(mesh->isVisibleAnyTurn());
    bar->SetActive(false);
    holder->transform().set_position({0, 0, 10});
    EXPECT_FALSE(mesh->isVisibleAnyTurn());
    bar->SetActive(true);
    EXPECT_TRUE(mesh->isVisibleAnyTurn());
}
