// Mirroring the driving controls for the player's chosen side.

#include <gtest/gtest.h>

#include "core/GameController.h"
#include "driving/HUDPosition.h"
#include "driving_support.h"

using namespace engine;
using namespace driving_test;

namespace {

// Checks that the controls swap sides through negative x scales: the group is mirrored as a whole,
// and each direct child is mirrored back so that its picture still reads correctly. The fixture
// builds its own small HUD with one pedal and a nested label, without a car or an event system.
// The last test builds a separate HUD to check when the player's saved side is applied.
class ControlSide : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* hud = CreateUIObject("HUD", nullptr);
        hud->AddComponent<Canvas>();
        group = CreateUIObject("Controls", &hud->transform());
        // The group fills the canvas, so mirroring it swaps left and right across the whole
        // screen.
        group->GetComponent<RectTransform>()->SetStretch();
        gas = AddControl(group->transform(), "Gas", {1, 0}, {-200, 200});
        gas->transform().set_localScale({0.7f, 0.7f, 1});  // as on a narrow screen
        label = CreateUIObject("Label", &gas->transform());
        label->transform().set_localScale({2, 2, 2});
        position = hud->AddComponent<HUDPosition>();
        position->ControlGroup = group;
    }
    Rect GasOnScreen() { return gas->gameObject().GetComponent<RectTransform>()->screenRect(); }

    testing_support::TestWorld world;
    GameObject* group = nullptr;
    HUDButton* gas = nullptr;
    GameObject* label = nullptr;
    HUDPosition* position = nullptr;
};

TEST_F(ControlSide, RightMirrorsTheGroupAndEachControlBack) {
    Rect authored = GasOnScreen();
    position->ChangePosition(DriveDirect::Right);
    EXPECT_EQ(group->transform().localScale(), (Vector3{-1, 1, 1}));
    // Only the sign of x changes; the 0.7 from the narrow-screen scaling has to survive.
    EXPECT_EQ(gas->transform().localScale(), (Vector3{-0.7f, 0.7f, 1}));
    EXPECT_EQ(label->transform().localScale(), (Vector3{2, 2, 2}));  // only direct children

    // The pedal moves to the left edge; its picture reads left to right as before.
    Rect mirrored = GasOnScreen();
    // A point at x goes to 1920 - x, so the pedal's centre moves from 1720 to 200.
    EXPECT_NEAR(mirrored.x, 1920 - (authored.x + authored.width), 1e-3f);
    EXPECT_NEAR(mirrored.y, authored.y, 1e-3f);
    // The screen rectangle looks the same whether or not the picture is flipped, so only the
    // corner order can show it.
    auto c = gas->gameObject().GetComponent<RectTransform>()->GetWorldCorners();
    EXPECT_LT(c[0].x, c[3].x);  // bottom-left is still left of bottom-right

    // Mirroring twice is the same as once; Left restores the authored layout.
    position->ChangePosition(DriveDirect::Right);
    // Flipping the sign on every call would give +0.7 here.
    EXPECT_EQ(gas->transform().localScale(), (Vector3{-0.7f, 0.7f, 1}));
    position->ChangePosition(DriveDirect::Left);
    EXPECT_EQ(group->transform().localScale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(gas->transform().localScale(), (Vector3{0.7f, 0.7f, 1}));
    EXPECT_NEAR(GasOnScreen().x, authored.x, 1e-3f);
}

TEST_F(ControlSide, AMirroredPedalStillTakesTheFinger) {
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    position->ChangePosition(DriveDirect::Right);
    Rect r = GasOnScreen();
    // Taken from the mirrored rectangle, because the pedal is no longer at its authored place.
    Vector2 middle{r.x + r.width / 2, r.y + r.height / 2};
    TouchFrame(world, {Finger(0, middle, TouchPhase::Began)});
    TouchFrame(world, {Finger(0, middle, TouchPhase::Stationary)});
    EXPECT_FLOAT_EQ(gas->input, 1.0f);
}

TEST(ControlSideChoice, FirstEnablingAppliesThePlayersSide) {
    testing_support::TestWorld world;
    auto* game = GameObject::Create("GameController")->AddComponent<GameController>();
    game->_player = std::make_unique<PlayerModel>();
    game->_player->driveDirect = DriveDirect::Right;

    GameObject* hud = CreateUIObject("HUD", nullptr);
    // Kept off until ControlGroup is set, since the first enabling is what applies the side.
    hud->SetActive(false);
    hud->AddComponent<Canvas>();
    GameObject* group = CreateUIObject("Controls", &hud->transform());
    auto* position = hud->AddComponent<HUDPosition>();
    position->ControlGroup = group;
    hud->SetActive(true);
    EXPECT_EQ(group->transform().localScale().x, -1.0f);

    // Later enablings leave the layout to the settings screen.
    position->ChangePosition(DriveDirect::Left);
    // The player model still says Right, so a second enabling that applied it again would bring
    // back -1.
    hud->SetActive(false);
    hud->SetActive(true);
    EXPECT_EQ(group->transform().localScale().x, 1.0f);
}

}  // namespace
