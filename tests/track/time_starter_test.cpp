/*
 * Drops a ball through a trigger volume and checks the level's countTime flag: a ball tagged
 * "Player" sets it, an "Untagged" one leaves it false. The starter sits on a child of the level
 * object, and each test creates its world first, since that resets the engine.
 */
#include <gtest/gtest.h>

#include "level/LevelController.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "support/TestWorld.h"
#include "track/TimeStarter.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// A ball dropped through the starter's trigger volume.
void DropBall(const std::string& tag) {
    auto* ball = GameObject::Create("Ball");
    ball->set_tag(tag);
    // The ball's underside starts at 2.5 and the volume's top is at 1. Under ordinary gravity of
    // about 9.8 that drop of 1.5 takes some 0.55 s, well within the second each test runs.
    ball->transform().set_position({0, 3, 0});
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>(0.5f);
}

LevelController* LevelWithStarter() {
    auto* levelObject = GameObject::Create("Level");
    auto* level = levelObject->AddComponent<LevelController>();
    auto* starter = GameObject::Create("TimeStarter", &levelObject->transform());
    starter->AddComponent<BoxCollider>(Vector3(10, 2, 1))->set_isTrigger(true);
    starter->AddComponent<TimeStarter>();
    return level;
}

}  // namespace

TEST(TimeStarter, TheCarCrossingItStartsTheLevelClock) {
    TestWorld world;
    LevelController* level = LevelWithStarter();
    DropBall("Player");
    world.Step(1.0f);
    EXPECT_TRUE(level->countTime);
}

TEST(TimeStarter, OtherBodiesLeaveTheClockAlone) {
    TestWorld world;
    LevelController* level = LevelWithStarter();
    DropBall("Untagged");
    world.Step(1.0f);
    EXPECT_FALSE(level->countTime);
}
