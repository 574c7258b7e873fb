// The in-game HUD of the level scene: the coin-gold counter, the boost buttons and their
// rewarded ads, the hurry clip once the allowed time is used up, and the clock's tick.

#include <gtest/gtest.h>

#include "PopupWorld.h"
#include "core/LocalConfig.h"
#include "engine/Animation.h"
#include "ui/HUDButtonScreen.h"

using namespace engine;
using content_test::PopupWorld;

namespace {

// Waits up to three seconds for the level to become ready. A function that returns a value cannot
// use ASSERT_TRUE, so a timeout is recorded as a failure and the test still runs on.
LevelController& Ready(PopupWorld& p) {
    LevelController& level = p.Play(1);
    EXPECT_TRUE(p.StepUntil([&] { return level.state() == LevelState::Ready; }, 3.0f));
    return level;
}

}  // namespace

TEST(LevelHud, ACoinWithDoubleCoinsRaisesTheCounterByTwiceTheCoinGoldInSteps) {
    PopupWorld p;
    LevelController& level = Ready(p);
    HUDButtonScreen& hud = *HUDButtonScreen::Instance;
    level.levelModel->x2Coin = true;
    hud.PlayGetCoinAnimation();
    // The new target is expected only once the delay has passed; the extra 0.02 s is just over one
    // frame at 60 a second.
    p.Step(HUDButtonScreen::kCoinDelay + 0.02f);
    EXPECT_EQ(hud.coinTargetValue, 2.0f * LocalConfig::CoinBonus);
    int frames = 0;
    // The cap ends the loop if the counter never reports that it is done.
    while (hud.getCoin && frames < 100) {
        p.Frame();
        ++frames;
    }
    // Sixteen steps of 1.2 make 19.2 and a seventeenth would make 20.4, so the last step has to be
    // cut to land on 20.
    EXPECT_EQ(hud.coinCurrentValue, 20.0f) << "stops exactly on the target";
    EXPECT_EQ(hud.CollectedCoinLabel->text, "20");
    // 20 / 1.2 per frame: 17 frames, the first one in the frame that raised the target.
    EXPECT_NEAR(frames, 16, 1);
}

struct BoostCase {
    const char* name;
    const char* button;
    bool watched;
    const char* placement;
};

class BoostButton : public ::testing::TestWithParam<BoostCase> {};

TEST_P(BoostButton, AnAdWatchedToTheEndSwitchesTheBoostOnForThisRunOnly) {
    PopupWorld p;
    p.adWatched = GetParam().watched;
    LevelController& level = Ready(p);
    HUDButtonScreen& hud = *HUDButtonScreen::Instance;
    const bool magnet = std::string(GetParam().button) == "MagnetButton";
    // The second child of either button is its indicator, shown only once the boost is on.
    GameObject& indicator = (magnet ? hud.btnMagnet : hud.btnX2)->transform().GetChild(1)->gameObject();
    EXPECT_FALSE(indicator.activeSelf());
    ASSERT_TRUE(p.TapHud(GetParam().button));
    // Comparing the whole list also checks that one tap asks for a single ad.
    EXPECT_EQ(p.rewards, std::vector<std::string>{GetParam().placement});
    // Turns the ad's length in frames into seconds at 60 frames a second, with three more frames
    // for the result to arrive.
    p.Step(PopupWorld::kAdFrames / 60.0f + 0.05f);
    const bool on = magnet ? level.levelModel->magnet : level.levelModel->x2Coin;
    EXPECT_EQ(on, GetParam().watched);
    EXPECT_EQ(indicator.activeSelf(), GetParam().watched);
    // Not saved: the stored record knows nothing of it.
    const PlayerModel stored = Utility::LoadGameData();
    for (const LevelModel& entry : stored.levelData) EXPECT_FALSE(magnet ? entry.magnet : entry.x2Coin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoostButton,
    ::testing::Values(BoostCase{"MagnetWatched", "MagnetButton", true, "Ingame_magnet"},
                      BoostCase{"MagnetClosedEarly", "MagnetButton", false, "Ingame_magnet"},
                      BoostCase{"DoubleWatched", "X2Button", true, "Ingame_x2"},
                      BoostCase{"DoubleClosedEarly", "X2Button", false, "Ingame_x2"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(LevelHud, PastTheAllowedTimeTheClockPulsesTicksOverItsLastSecondsAndTheLevelGoesOn) {
    PopupWorld p;
    LevelController& level = Ready(p);
    HUDButtonScreen& hud = *HUDButtonScreen::Instance;
    // The clock is started by hand, since nothing drives the car over the start line here.
    level.countTime = true;
    // From 3.5 s before the limit, four seconds of stepping end about 0.5 s past it, so both the
    // last seconds and the overrun are covered.
    level.timeLevel = level.levelModel->goodTime - 3.5f;
    p.sounds.clear();
    p.Step(4.0f);
    EXPECT_EQ(std::count(p.sounds.begin(), p.sounds.end(), "TimerTick"), 3);
    // Past the limit the labels stay at zero and do not go negative.
    EXPECT_EQ(hud.TimeLabelSeconds->text, "00");
    EXPECT_EQ(hud.TimeLabelMiliseconds->text, "000");
    auto* minutes = hud.TimeLabelMinutes->GetComponent<Animation>();
    ASSERT_TRUE(minutes);
    EXPECT_TRUE(minutes->IsPlaying("TimerHurry"));
    EXPECT_TRUE(hud.TimeLabelMiliseconds->GetComponent<Animation>()->IsPlaying("TimerHurry"));
    EXPECT_TRUE(level.isCheckingCrash());
    // A clock pickup gives time back: the pulse ends.
    level.timeLevel -= LocalConfig::TimeBonus;
    p.Frame();
    EXPECT_FALSE(minutes->IsPlaying("TimerHurry"));
}
