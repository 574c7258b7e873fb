// The nitro tank: its refill and drain, the quarter-tank rule, the gauge, the tubs that fill it
// and the hint bar that makes the button pulse. The push reaches the car only through the
// driving input's nitro control.

#include <gtest/gtest.h>

#include "driving/CarExhaust.h"
#include "driving/NitroButton.h"
#include "driving/NosPickups.h"
#include "driving_support.h"
#include "engine/Random.h"
#include "ui/HUDButtonScreen.h"

using namespace engine;
using namespace driving_test;

namespace {

// Runs the nitro tank on a settled car with its gauge, full indicator and HUD screen wired up. The
// tank shares an object with the nitro HUD button: holding that button drains the tank, and an
// empty tank switches the UI button off, which ends the press. The HUD input carries the press to
// the car, so InitCar has to come before any test of the push. The expected numbers rest on a
// ten-unit tank that drains one unit a second and refills a quarter unit a second.
struct NitroDrive {
    testing_support::TestWorld world;
    Drive drive{world};
    NitroButton* tank = nullptr;
    Image* gauge = nullptr;
    GameObject* full = nullptr;
    HUDButtonScreen* hud = nullptr;

    NitroDrive() {
        GameObject& button = drive.nitro->gameObject();
        GameObject* g = CreateUIObject("Gauge", &button.transform());
        gauge = g->AddComponent<Image>();
        full = CreateUIObject("Full", &button.transform());
        tank = button.AddComponent<NitroButton>();
        tank->btnNitro = button.GetComponent<Button>();
        tank->imgNormalNitro = gauge;
        tank->fullNitro = full;
        hud = GameObject::Create("HUD screen")->AddComponent<HUDButtonScreen>();
        hud->nitro = tank;
        drive.input->InitCar(drive.carObject);
        drive.Settle();
    }
    // Holds through the HUD button without a touch, so the press lasts across frames until it is
    // released or the button is switched off.
    void Hold(bool held) { drive.nitro->OnPress(held); }
    // Puts the tank at a level as if it had refilled to there.
    void SetTank(float units) {
        tank->currentNitro = units;
        // This frame updates the button and the gauge, but also refills the tank by 0.25/60 when
        // nitro is not held.
        world.Frame();
    }
};

}  // namespace

TEST(Nitro, StartsLowAndUnusable) {
    for (uint64_t seed : {1u, 7u, 99u, 12345u}) {
        // Seeded before the tank exists, so any random draw for its starting level uses this seed.
        Random::InitState(seed);
        NitroDrive n;
        EXPECT_LT(n.tank->currentNitro, n.tank->nitroAmount * NitroButton::kUsableShare) << seed;
        EXPECT_FALSE(n.tank->btnNitro->interactable);
        EXPECT_FALSE(n.full->activeSelf());
    }
}

TEST(Nitro, UsableFromAQuarterTankWithTheGaugeDimmedBelow) {
    NitroDrive n;
    // One frame's refill is taken off first, so the tank is at 2.4 when checked and the gauge
    // shows 2.4/10.
    n.SetTank(2.4f - 0.25f / 60.0f);
    EXPECT_FALSE(n.tank->btnNitro->interactable);
    EXPECT_FLOAT_EQ(n.gauge->color.a, 87.0f / 255.0f);
    EXPECT_NEAR(n.gauge->fillAmount(), 0.24f, 0.001f);
    // Lands on 2.5, a quarter of ten: the edge itself already counts as usable.
    n.SetTank(2.5f - 0.25f / 60.0f);
    EXPECT_TRUE(n.tank->btnNitro->interactable);
    EXPECT_FLOAT_EQ(n.gauge->color.a, 1.0f);
}

TEST(Nitro, HoldingDrainsToEmptyThenTheButtonWaitsForAQuarterTank) {
    NitroDrive n;
    n.SetTank(3.0f);
    ASSERT_TRUE(n.tank->btnNitro->interactable);
    n.Hold(true);
    n.world.Step(1.0f);
    EXPECT_NEAR(n.tank->currentNitro, 2.0f, 0.05f);
    // Below the quarter mark the press goes on: a started press may empty the tank.
    EXPECT_GT(n.drive.car->nitroInput, 0.0f) << "the driving input hands the press to the car";
    EXPECT_EQ(n.drive.car->driveDirection, 1);
    // The two units left last about 2 s; the remaining 0.1 s refills about 0.025, which is under
    // the 0.05 limit below.
    n.world.Step(2.1f);
    // Emptied a few frames ago; the switched-off button lets go and the refill has begun.
    EXPECT_LT(n.tank->currentNitro, 0.05f);
    EXPECT_FALSE(n.tank->btnNitro->interactable);
    EXPECT_EQ(n.drive.car->nitroInput, 0.0f) << "an empty tank no longer pushes";
    n.Hold(false);
    // From about 0.025, 9.8 s of refill gives about 2.475, just short of the quarter mark; the
    // next 0.3 s passes it.
    n.world.Step(9.8f);
    EXPECT_FALSE(n.tank->btnNitro->interactable);
    n.world.Step(0.3f);
    EXPECT_TRUE(n.tank->btnNitro->interactable);
}

TEST(Nitro, FullTankShowsItsIndicatorAndStopsRefilling) {
    NitroDrive n;
    n.SetTank(9.99f);
    // Refilling for 0.2 s would add 0.05 and overshoot to 10.04, so the exact 10 shows that the
    // level is capped.
    n.world.Step(0.2f);
    EXPECT_EQ(n.tank->currentNitro, 10.0f);
    EXPECT_TRUE(n.full->activeSelf());
    EXPECT_FLOAT_EQ(n.gauge->fillAmount(), 1.0f);
    n.Hold(true);
    n.world.Frame();
    EXPECT_FALSE(n.full->activeSelf());
}

TEST(Nitro, TheKeyboardPressesTheSameButton) {
    NitroDrive n;
    n.SetTank(5.0f);
    // The hook stays set for the whole second, so the key is written as down on every frame, and
    // about one unit drains.
    Engine::inputHook = [] { InputWriter::SetKey(KeyCode::N, true); };
    n.world.Step(1.0f);
    Engine::inputHook = nullptr;
    EXPECT_TRUE(n.drive.nitro->pressing);
    EXPECT_LT(n.tank->currentNitro, 4.2f);
    Engine::inputHook = [] { InputWriter::SetKey(KeyCode::N, false); };
    n.world.Frames(3);
    Engine::inputHook = nullptr;
    EXPECT_FALSE(n.drive.nitro->pressing);
}

TEST(Nitro, ATubFillsTheTankHalfASecondAfterItsPickUpAndOnlyOnce) {
    NitroDrive n;
    n.SetTank(3.0f);
    GameObject* tubObject = GameObject::Create("NosTub");
    tubObject->transform().set_position({0, 1, 8});
    tubObject->AddComponent<BoxCollider>(Vector3(3, 3, 1))->set_isTrigger(true);
    auto* tub = tubObject->AddComponent<NosTub>();
    // Something that is not the car passes first: nothing happens.
    GameObject* rock = GameObject::Create("Rock");
    rock->transform().set_position({0, 1, 8});
    rock->AddComponent<Rigidbody>()->set_useGravity(false);
    rock->AddComponent<BoxCollider>(Vector3(1, 1, 1));
    n.world.Step(0.1f);
    EXPECT_FALSE(tub->isCollected);
    // Removed so that the car is the only body left to collect the tub.
    Destroy(rock);

    const float before = tubObject->transform().eulerAngles().y;
    n.world.Frames(6);
    EXPECT_NE(tubObject->transform().eulerAngles().y, before) << "an uncollected tub spins";

    // Held from here on, so the level falls steadily and the later fill stands out as a jump.
    n.Hold(true);
    // Places the car inside the trigger instead of driving it there; the frames that follow let
    // physics report the contact.
    n.drive.car->ResetVehicle({0, 0.2f, 8}, {0, 0, 0});
    n.world.Frame();
    n.world.Frame();
    ASSERT_TRUE(tub->isCollected);
    n.world.Step(0.55f);
    EXPECT_LT(n.tank->currentNitro, 2.5f) << "not yet: the tub is still on its way";
    n.world.Step(0.1f);
    EXPECT_GT(n.tank->currentNitro, 9.9f);
    EXPECT_FALSE(tubObject->activeSelf());
    // A further second drains about one unit from ten. A second fill would bring the level back up
    // and break the 9.1 limit.
    n.world.Step(1.0f);
    EXPECT_LT(n.tank->currentNitro, 9.1f) << "the held button drains the fresh tank";
}

TEST(Nitro, TheHintBarPulsesTheButtonOnceForAnyCollider) {
    NitroDrive n;
    GameObject* bar = GameObject::Create("NosBar");
    bar->transform().set_position({0, 1, 20});
    bar->AddComponent<BoxCollider>(Vector3(8, 3, 1))->set_isTrigger(true);
    auto* hint = bar->AddComponent<NosBar>();
    GameObject* crate = GameObject::Create("Untagged crate");
    crate->transform().set_position({0, 1, 20});
    crate->AddComponent<Rigidbody>()->set_useGravity(false);
    crate->AddComponent<BoxCollider>(Vector3(1, 1, 1));
    // Short enough to catch the button while it is still enlarged by the pulse.
    n.world.Step(0.15f);
    EXPECT_TRUE(hint->isTriggered);
    EXPECT_GT(n.tank->transform().localScale().x, 1.05f);
    // The crate has no gravity and still rests in the trigger, so a scale back at 1 shows that
    // staying there does not keep the pulse going.
    n.world.Step(2.0f);
    EXPECT_NEAR(n.tank->transform().localScale().x, 1.0f, 1e-3f);
}
