// The small behaviours the popups are built with: a stretched popup follows the screen's shape,
// the opening panel slides away after its delay, the star sound plays at the player's volume.

#include <gtest/gtest.h>

#include <string>

#include "content/ContentWorld.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/SettingPopups.h"

using namespace engine;

namespace {

struct StretchCase {
    int width, height;
    Vector2 size;
    float contentScale;
};

class Stretch : public ::testing::TestWithParam<StretchCase> {};

TEST_P(Stretch, SizesThePopupToTheScreenAndShrinksItsContentOnNarrowScreens) {
    const StretchCase c = GetParam();
    testing_support::TestWorld world;
    Input::screenWidth = c.width;
    Input::screenHeight = c.height;
    GameObject* canvas = CreateUIObject("Canvas", nullptr);
    canvas->AddComponent<Canvas>();
    GameObject* popup = CreateUIObject("Popup", &canvas->transform());
    GameObject* content = CreateUIObject("Content", &popup->transform());
    popup->AddComponent<StretchPopup>()->mainContent = &content->transform();
    world.Frame();
    EXPECT_EQ(popup->GetComponent<RectTransform>()->sizeDelta, c.size);
    EXPECT_FLOAT_EQ(content->transform().localScale().x, c.contentScale);
    Input::screenWidth = 1920;
    Input::screenHeight = 1080;
}

INSTANTIATE_TEST_SUITE_P(Screens, Stretch,
                         ::testing::Values(StretchCase{1920, 1080, {1940, 1100}, 1.0f},
                                           StretchCase{1440, 1080, {1460, 1100}, 0.7f}),
                         [](const auto& c) { return std::to_string(c.param.width) + "x" + std::to_string(c.param.height); });

TEST(OpeningEffect, SlidesAwayAfterItsDelayAndHides) {
    testing_support::TestWorld world;
    GameObject* panel = GameObject::Create("Opening");
    panel->AddComponent<OpeningEffectView>()->time = 0.5f;
    world.Step(0.4f);
    EXPECT_FLOAT_EQ(panel->transform().position().x, 0.0f);
    world.Step(0.5f);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(panel->transform().position().x, -1000.0f);
}

TEST(SuccessStar, TheLandingSoundPlaysAtThePlayersVolume) {
    content_test::ContentWorld w;
    PlayerModel& player = w.Boot();
    player.volume = 0.3f;
    GameObject* star = GameObject::Create("Star");
    auto* source = star->AddComponent<AudioSource>();
    auto* effects = star->AddComponent<SuccessStarEffects>();
    effects->HitSFX = source;
    star->SendMessageUpwards("PlayRestOfFXs");
    EXPECT_FLOAT_EQ(source->volume(), 0.3f);
}

}  // namespace
