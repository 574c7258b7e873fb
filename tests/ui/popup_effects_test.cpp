// The small behaviours the popups are built with: a stretched popup follows the screen's shape,
// the opening panel slides away after its delay, the star sound plays at the player's volume.

#include <gtest/gtest.h>

#include <string>

#include "MenuWorld.h"
#include "content/ContentWorld.h"
#include "content/PopupWorld.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/ResultPopups.h"
#include "ui/SettingPopups.h"

using namespace engine;

namespace {

// Checks the popup behaviours twice over: first on bare objects built by hand, then inside the
// game's own popups reached through the menu or a finished level. Both stretch suites take the
// same StretchCase, so a changed size or scale has to be changed in both value lists.
// Input::screenWidth and Input::screenHeight are globals that outlive a test, so whatever sets
// them also puts 1920 by 1080 back. The tests move time on themselves and place their checks just
// before and just after the moment a behaviour is due.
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
    // The screen and mainContent are both set before this frame, and one frame has to be enough
    // for the popup to size itself and scale its content.
    world.Frame();
    // The expected size is the screen's own width and height plus 20: 1440 x 1080 gives 1460 x
    // 1100.
    EXPECT_EQ(popup->GetComponent<RectTransform>()->sizeDelta(), c.size);
    EXPECT_FLOAT_EQ(content->transform().localScale().x, c.contentScale);
    // A failed EXPECT does not leave the test, so this reset is still reached. An ASSERT added
    // above it would return early and leave the narrow screen to the tests that follow.
    Input::screenWidth = 1920;
    Input::screenHeight = 1080;
}

// 1920 x 1080 is 16:9 and keeps the content at full size, while 1440 x 1080 is 4:3 and shrinks it
// to 0.7. The names, such as 1440x1080, use letters and digits alone because gtest accepts no
// other punctuation there.
INSTANTIATE_TEST_SUITE_P(Screens, Stretch,
                         ::testing::Values(StretchCase{1920, 1080, {1940, 1100}, 1.0f},
                                           StretchCase{1440, 1080, {1460, 1100}, 0.7f}),
                         [](const auto& c) { return std::to_string(c.param.width) + "x" + std::to_string(c.param.height); });

TEST(OpeningEffect, SlidesAwayAfterItsDelayAndHides) {
    testing_support::TestWorld world;
    GameObject* panel = GameObject::Create("Opening");
    panel->AddComponent<OpeningEffectView>()->time = 0.5f;
    // 0.4 s lies inside the 0.5 s delay, so the panel must not have moved yet.
    world.Step(0.4f);
    EXPECT_FLOAT_EQ(panel->transform().position().x, 0.0f);
    // This makes 0.9 s in all: the delay is over and the 0.4 s left must be enough for the whole
    // slide and for switching the panel off.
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
    // SendMessageUpwards begins at the star itself, so the effects component on the same object
    // hears it and no clip is needed to trigger the sound.
    star->SendMessageUpwards("PlayRestOfFXs");
    // The test leaves the source's own volume alone, so 0.3 has to have been carried over from the
    // player.
    EXPECT_FLOAT_EQ(source->volume(), 0.3f);
}

// ---- The same behaviours in the game's own popups ----

struct ScreenGuard {
    ScreenGuard(int w, int h) {
        Input::screenWidth = w;
        Input::screenHeight = h;
    }
    // A destructor also runs when a failed ASSERT returns from the test, which the tests below do
    // from several places.
    ~ScreenGuard() {
        Input::screenWidth = 1920;
        Input::screenHeight = 1080;
    }
};

// Returns the rectangle of the popup's Stretch child, or null when the root is null, the child is
// not found or it has no rectangle. Callers assert on the result before using it.
RectTransform* LayerOf(GameObject* popupRoot) {
    Transform* layer = popupRoot ? popupRoot->transform().Find("Stretch") : nullptr;
    return layer ? layer->gameObject().GetComponent<RectTransform>() : nullptr;
}

class StretchedPopups : public ::testing::TestWithParam<StretchCase> {};

// Level selection is wider than a 4:3 screen: there its window shrinks to fit; so does the
// loading screen's title, over a backdrop reaching past the edges.
TEST_P(StretchedPopups, LevelSelectionAndTheLoadingScreenFollowTheScreensShape) {
    const StretchCase c = GetParam();
    // Declared before the menu world and so destroyed after it: the world is both built and torn
    // down on the case's screen.
    ScreenGuard screen(c.width, c.height);
    menu_test::MenuWorld m;
    m.OpenGarage([](PlayerModel& p) { p.dailyReward = true; });
    ASSERT_TRUE(m.Tap("BtnStart"));
    ASSERT_EQ(m.Current(), popup::SelectLevel);
    RectTransform* layer = LayerOf(PanelController::Instance->instance.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->sizeDelta(), c.size);
    Transform* window = layer->transform().Find("Window");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->localScale().x, c.contentScale);
    // The shrunk window still fits the screen.
    const Rect r = window->gameObject().GetComponent<RectTransform>()->screenRect();
    EXPECT_GE(r.x, 0.0f);
    EXPECT_LE(r.x + r.width, static_cast<float>(c.width));

    // The opening hint slides off along its own row, however the window was scaled.
    Transform* hint = window->Find("Face/OpeningHint");
    ASSERT_NE(hint, nullptr);
    // A copy taken before the step, since the hint's position changes while it slides.
    const Vector3 rest = hint->position();
    // Just past the hint's two-second delay, so it is caught on its way: x must have dropped, but
    // need not have reached the end.
    m.w.world.Step(2.1f);
    EXPECT_NEAR(hint->position().y, rest.y, 0.01f);
    EXPECT_LT(hint->position().x, rest.x);

    // As the start button opens it; the level scene would replace it within the frame.
    PanelController::Instance->LoadPopup(popup::Loading, true, true, false);
    m.w.world.Frame();
    ASSERT_EQ(m.Current(), popup::Loading);
    // Looked up again because instance now refers to the loading popup; layer and window belonged
    // to the level selection.
    RectTransform* loading = LayerOf(PanelController::Instance->instance.get());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->sizeDelta(), c.size);
    EXPECT_FLOAT_EQ(loading->transform().Find("Content")->localScale().x, c.contentScale);
}

INSTANTIATE_TEST_SUITE_P(Screens, StretchedPopups,
                         ::testing::Values(StretchCase{1920, 1080, {1940, 1100}, 1.0f},
                                           StretchCase{1440, 1080, {1460, 1100}, 0.7f}),
                         [](const auto& c) { return std::to_string(c.param.width) + "x" + std::to_string(c.param.height); });

TEST(OpeningEffect, LevelSelectionsHintSlidesAwayAfterTwoSecondsWithoutHoldingUpThePlayer) {
    menu_test::MenuWorld m;
    m.OpenGarage([](PlayerModel& p) { p.dailyReward = true; });
    ASSERT_TRUE(m.Tap("BtnStart"));
    Transform* hint = PanelController::Instance->instance->transform().Find("Stretch/Window/Face/OpeningHint");
    ASSERT_NE(hint, nullptr);
    const float x = hint->position().x;
    // The three steps add up to 1.8, 2.15 and 2.45 s around a delay of two seconds, so the hint is
    // seen resting, then moving, then gone.
    m.w.world.Step(1.8f);
    EXPECT_TRUE(hint->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(hint->position().x, x);
    m.w.world.Step(0.35f);
    EXPECT_LT(hint->position().x, x) << "on its way out";
    m.w.world.Step(0.3f);
    EXPECT_FALSE(hint->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(hint->position().x, -1000.0f);
}

TEST(SuccessStar, EachEarnedStarLandsWithItsSoundBeforeTheNextPartOfTheCompletePopup) {
    content_test::PopupWorld p;
    LevelController& level = p.Play(1, [](PlayerModel& player) { player.volume = 0.4f; });
    ASSERT_TRUE(p.StepUntil([&] { return level.state() == LevelState::Ready; }, 3.0f));
    // The level time is set before the finish, and the result is asserted to be three stars
    // because the rest of the test follows three of them.
    level.timeLevel = 1.0f;
    level.FinishLevel();
    ASSERT_EQ(level.finishStars(), 3);
    ASSERT_TRUE(p.StepUntil([&] { return p.Top() == popup::Completed; }, 2.1f));
    auto* complete = p.Panel().instance->GetComponent<pupComplete>();
    ASSERT_NE(complete, nullptr);
    p.Frame();

    // Reads the container at each call through the captured popup pointer, so it may be used only
    // while the complete popup lives.
    auto star = [&](int i) { return complete->StarContainer[static_cast<size_t>(i)].get(); };
    auto* clip = star(0)->GetComponent<Animation>();
    auto* sound = star(0)->GetComponent<SuccessStarEffects>()->HitSFX.get();
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(clip->IsPlaying("StarIn"));
    EXPECT_FALSE(sound->isPlaying()) << "still falling";
    EXPECT_FALSE(star(1)->GetComponent<Animation>()->isPlaying());
    EXPECT_FLOAT_EQ(star(1)->transform().localScale().x, 0.0f) << "the next star waits out of sight";

    // The wait ends on the first frame that has the sound playing, so the clip time read next is
    // the moment of landing to within a frame; 0.05 leaves room for that.
    ASSERT_TRUE(p.StepUntil([&] { return sound->isPlaying(); }, 0.5f));
    EXPECT_NEAR(clip->time(), 0.28f, 0.05f) << "the sound comes as the star lands";
    EXPECT_FLOAT_EQ(sound->volume(), 0.4f);
    EXPECT_TRUE(star(0)->transform().Find("Sparkles")->gameObject().activeSelf());
    EXPECT_FALSE(star(1)->GetComponent<Animation>()->isPlaying());

    // The first star's clip ends and hands the turn to the second, then the third.
    ASSERT_TRUE(p.StepUntil([&] { return star(1)->GetComponent<Animation>()->isPlaying(); }, 0.6f));
    EXPECT_FALSE(clip->isPlaying());
    // Checked after the clip has ended: the star must keep its full size and not drop back to the
    // 0 it would wait with.
    EXPECT_FLOAT_EQ(star(0)->transform().localScale().x, 1.0f);
    EXPECT_FALSE(star(0)->transform().Find("Sparkles")->gameObject().activeSelf());
    ASSERT_TRUE(p.StepUntil([&] { return star(2)->GetComponent<SuccessStarEffects>()->HitSFX->isPlaying(); }, 1.5f));
    ASSERT_TRUE(p.StepUntil([&] { return complete->settled(); }, 6.0f));
    // Read once more after the popup has settled, since its later parts must leave the stars at
    // full size.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(star(i)->transform().localScale().x, 1.0f);
}

}  // namespace
