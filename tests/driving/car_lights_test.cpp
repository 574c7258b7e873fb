// The car's light groups.

#include <gtest/gtest.h>

#include "driving_support.h"

using namespace engine;
using namespace driving_test;

namespace {

// Checks how CarLights switches its groups and the single lamps inside them. A group and each of
// its lamps carry their own active flag, so the helpers read them separately: a lamp can count as
// on inside a dark group. Switch works on both levels, while SwitchAll changes only the groups.
bool On(GameObject* g) { return g->activeSelf(); }
bool LampsOn(GameObject* g) {
    for (Transform* lamp : g->transform().children())
        if (!lamp->gameObject().activeSelf()) return false;
    return true;
}
bool LampsOff(GameObject* g) {
    // Not the opposite of LampsOn: a group with one lamp lit and one dark fails both.
    for (Transform* lamp : g->transform().children())
        if (lamp->gameObject().activeSelf()) return false;
    return true;
}

class Lights : public ::testing::Test {
protected:
    testing_support::TestWorld world;
    GameObject* car = GameObject::Create("Car");
    LightGroups g;
    CarLights* lights = AddLights(*car, g);
};

TEST_F(Lights, SwitchLightsOneGroupAndAllItsLamps) {
    // Shows that Switch sets the lamps one by one; activating the group alone would leave this one
    // dark.
    g.front->transform().GetChild(0)->gameObject().SetActive(false);  // one lamp out
    g.reverse->SetActive(true);
    g.brake->SetActive(true);
    lights->Switch(LIGHTTYPE::Front, true);
    EXPECT_FALSE(On(g.reverse));
    EXPECT_FALSE(On(g.brake));
    EXPECT_TRUE(On(g.front));
    EXPECT_TRUE(LampsOn(g.front));
}

TEST_F(Lights, SwitchingAGroupOffTurnsEveryGroupOffWithItsLamps) {
    lights->Switch(LIGHTTYPE::Brake, true);
    lights->Switch(LIGHTTYPE::Brake, false);
    EXPECT_FALSE(On(g.reverse) || On(g.brake) || On(g.front));
    EXPECT_TRUE(LampsOff(g.brake));
}

TEST_F(Lights, SwitchAllLeavesTheLampsAsTheyWere) {
    lights->Switch(LIGHTTYPE::Brake, false);  // brake lamps off one by one
    lights->SwitchAll(true);
    EXPECT_TRUE(On(g.reverse) && On(g.brake) && On(g.front));
    EXPECT_TRUE(LampsOff(g.brake));
    EXPECT_TRUE(LampsOn(g.front));
    lights->SwitchAll(false);
    EXPECT_FALSE(On(g.reverse) || On(g.brake) || On(g.front));
}

TEST(LightsWithoutReverse, AMissingGroupOnlyTurnsTheOthersOff) {
    testing_support::TestWorld world;
    GameObject* car = GameObject::Create("Car");
    LightGroups g;
    CarLights* lights = AddLights(*car, g, false);
    // Lights the remaining groups first, so that the checks after Switch can see them go out.
    lights->SwitchAll(true);
    lights->Switch(LIGHTTYPE::Reserve, true);
    EXPECT_FALSE(On(g.brake));
    EXPECT_FALSE(On(g.front));
    lights->SwitchAll(true);  // and SwitchAll skips it too
    EXPECT_TRUE(On(g.brake) && On(g.front));
}

}  // namespace
