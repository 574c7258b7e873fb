// The end of a level and the pause, played through the real level scene and its popups: every
// button is tapped on screen the way a finger does. The rewarded ads come from a scripted
// stand-in that answers a request a few frames later.

#include <gtest/gtest.h>

#include "PopupWorld.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "physics/Rigidbody.h"
#include "ui/PanelController.h"
#include "ui/ResultPopups.h"
#include "ui/ScoreText.h"

using namespace engine;
using content_test::ContentWorld;

using content_test::PopupWorld;
using content_test::DeadEndMap;
using content_test::EventCount;

TEST(CompletePopup, CountsUpTheBookedResultInOrderThenTripleGoldPaysTwoMoreOnce) {
    PopupWorld p;
    LevelController& level = p.Play(1);
    // FinishLevel is called once the level has reached Ready. The car never drives here, so the
    // run's time and coins are written straight into the controller.
    ASSERT_TRUE(p.StepUntil([&] { return level.state() == LevelState::Ready; }, 3.0f));
    // A run two stars long with 7 of the coins.
    level.timeLevel = 28.0f;
    level.collectedCoin = 7;
    // Read before FinishLevel, because the pay is added inside that call and not when the popup
    // counts it up. Later checks use the difference, so the starting balance doesn't matter.
    const int goldBefore = p.Gold();
    level.FinishLevel();
    const int booked = p.Gold() - goldBefore;
    EXPECT_EQ(level.finishStars(), 2);
    // 400 for the level and 70 for seven coins make 470. The later amounts derive from it: the ad
    // label reads +1410, and the balance ends 1410 above goldBefore.
    EXPECT_EQ(booked, 4 * 100 + 7 * 10);
    EXPECT_EQ(level.finishGold(), booked);
    ASSERT_TRUE(p.StepUntil([&] { return p.Top() == popup::Completed; }, 2.1f));

    auto* complete = p.Panel().instance->GetComponent<pupComplete>();
    ASSERT_TRUE(complete);
    p.Frame();
    // Star 1, star 2, title, coin icon, coin count, gold icon, gold count.
    const std::vector<std::string> order{"Star1", "Star2", "TitleLabel", "CollectedCoinIcon", "CollectedCoinLabel",
                                         "TotalCoinIcon", "TotalCoinLabel"};
    std::vector<std::string> names;
    // An empty entry is listed as "?", so a missing object shows up as a readable mismatch in the
    // order instead of a null dereference.
    for (const auto& go : complete->animObjects()) names.push_back(go ? go->name() : "?");
    EXPECT_EQ(names, order);
    // Must come before the wait for settled(), since it checks that a tap during the count has no
    // effect.
    EXPECT_FALSE(p.Tap("NextButton")) << "the buttons wait for the count";
    ASSERT_TRUE(p.StepUntil([&] { return complete->settled(); }, 6.0f));
    EXPECT_EQ(complete->TitleLabel->text, "Level 1");
    EXPECT_EQ(complete->TimeLabel->text, "00:28.000");
    // The label field is not the Text itself, so the drawn string is read from the Text on the
    // same object.
    EXPECT_EQ(complete->CollectedCoinLabel->gameObject().GetComponent<Text>()->text,
              "7/" + std::to_string(level.totalCoin));
    EXPECT_EQ(complete->TotalCoinLabel->gameObject().GetComponent<Text>()->text, std::to_string(booked));
    // The label shows the tripled total, not the extra pay: with 470 booked it reads +1410, while
    // the ad adds the missing 940.
    EXPECT_EQ(complete->txtAdsCoin->text, "+" + std::to_string(3 * booked));
    EXPECT_EQ(std::count(p.sounds.begin(), p.sounds.end(), "FinishPopup"), 1);

    ASSERT_TRUE(p.Tap("AdsButton"));
    EXPECT_EQ(p.rewards, std::vector<std::string>{"Complete_bonus"});
    EXPECT_FALSE(complete->adsButton->interactable) << "a ready ad locks the button at once";
    // Both conditions are needed: settled() already held before the tap, so on its own it could
    // end the wait before the ad has answered and the total has counted up again.
    ASSERT_TRUE(p.StepUntil([&] { return complete->adComplete && complete->settled(); }, 6.0f));
    EXPECT_EQ(p.Gold() - goldBefore, 3 * booked);
    EXPECT_EQ(complete->TotalCoinLabel->gameObject().GetComponent<Text>()->text, std::to_string(3 * booked));
    EXPECT_FALSE(complete->adsButton->interactable);
    // A second answer of the same ad pays nothing more.
    AdsLink::CompleteReward(true);
    p.Step(0.5f);
    EXPECT_EQ(p.Gold() - goldBefore, 3 * booked);
    // The balance in memory is compared with one loaded afresh from the saved data, so a bonus
    // that was paid but not stored fails here.
    EXPECT_EQ(Utility::LoadGameData().currentGold, p.Gold()) << "the bonus is saved";
}

TEST(CompletePopup, RetryPlaysTheFinishedLevelAgain) {
    PopupWorld p;
    LevelController& level = p.Play(2);
    ASSERT_TRUE(p.StepUntil([&] { return level.state() == LevelState::Ready; }, 3.0f));
    level.FinishLevel();
    ASSERT_TRUE(p.StepUntil([&] { return p.Top() == popup::Completed; }, 2.1f));
    auto* complete = p.Panel().instance->GetComponent<pupComplete>();
    ASSERT_TRUE(p.StepUntil([&] { return complete->settled(); }, 6.0f));
    // Finishing level 2 has already moved the player on to level 3, so Retry has to set the number
    // back before the scene loads again.
    EXPECT_EQ(GameController::Instance->_player->currentLevel, 3);
    ASSERT_TRUE(p.Tap("RetryButton"));
    EXPECT_EQ(GameController::Instance->_player->currentLevel, 2);
    EXPECT_EQ(p.inters.back(), "Complete_retry");
    EXPECT_FALSE(p.Tap("RetryButton")) << "the scene is changing; the popup takes no second press";
    p.Frame();
    ASSERT_TRUE(LevelController::Instance);
    // The reference belongs to the scene that was just replaced, so its address is compared and
    // nothing is read through it.
    EXPECT_NE(LevelController::Instance.get(), &level);
}

struct PauseCase {
    // Becomes the suffix of the generated test's name, so it must be unique among the cases and
    // hold only characters GoogleTest accepts there.
    const char* name;
    KeyCode key;  // None: the HUD's pause button
};

class Pause : public ::testing::TestWithParam<PauseCase> {};

TEST_P(Pause, FreezesTheLevelAndResumeCountsThreeTwoOneBeforeTheCarMoves) {
    PopupWorld p;
    LevelController& level = p.Play(1);
    p.w.pilot.Attach();
    p.driving = true;
    // Two seconds of driving give a running clock and a moving car, so that a pause which failed
    // to hold either would show.
    ASSERT_TRUE(p.StepUntil([&] { return level.state() == LevelState::Driving && level.timeLevel > 2.0f; }, 8.0f));

    if (GetParam().key == KeyCode::None) {
        ASSERT_TRUE(p.TapHud("PauseButton"));
        // The popup freezes the game as it starts, in the frame after the tap.
        p.Frame();
    } else {
        // The key needs one frame more than the tap: it is read in the first frame, and the popup
        // it opens starts and freezes the game in the second.
        p.keys.push_back(GetParam().key);
        p.Frame();
        p.Frame();
    }
    EXPECT_EQ(p.Top(), popup::Pause);
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_FALSE(level.HUDCanvas->activeSelf());
    EXPECT_FALSE(level.countTime);
    auto* body = level.car->GetComponent<Rigidbody>();
    EXPECT_TRUE(body->isKinematic());
    // Clock and position are taken while paused and serve as the baseline both for the frozen
    // second and for the countdown after Resume.
    const float clock = level.timeLevel;
    const Vector3 at = level.car->transform().position();
    p.Step(1.0f);
    EXPECT_EQ(level.timeLevel, clock);

    ASSERT_TRUE(p.Tap("ResumeButton"));
    // Time runs again as soon as Resume is tapped, so during the count the car is held by the
    // level's Paused state and no longer by the time scale.
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_TRUE(level.HUDCanvas->activeSelf());
    // The digits belong to the panel controller, not to the pause popup, so they can be read after
    // the popup has been dismissed.
    Text* digit = p.Panel().countdown->GetComponent<Text>();
    EXPECT_EQ(digit->text, "3");
    // The car waits out the count: it has not moved and the clock stands until 1.5 s.
    p.Step(1.3f);
    // Three digits share 1.5 s, half a second for each, so at 1.3 s the last one is showing. The
    // next 0.5 s step reaches 1.8 s, past the end of the count.
    EXPECT_EQ(digit->text, "1");
    EXPECT_EQ(level.state(), LevelState::Paused);
    EXPECT_LT((level.car->transform().position() - at).magnitude(), 0.05f);
    EXPECT_EQ(level.timeLevel, clock);
    p.Step(0.5f);
    EXPECT_EQ(level.state(), LevelState::Driving);
    p.Step(1.0f);
    EXPECT_GT(level.timeLevel, clock + 0.5f);
    EXPECT_GT((level.car->transform().position() - at).magnitude(), 1.0f) << "the car drives on";
}

INSTANTIATE_TEST_SUITE_P(ByButtonOrKey, Pause,
                         ::testing::Values(PauseCase{"PauseButton", KeyCode::None},
                                           PauseCase{"Escape", KeyCode::Escape},
                                           PauseCase{"PadStart", KeyCode::JoystickStart}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(ReviveOffer, CountsDownFromTenShowsSkipAfterFiveAndFailsTheLevelAtZero) {
    // False gives a world whose ads are not filled, so the tap on the watch button further down
    // brings no revive.
    PopupWorld p(false);
    p.Play(1);
    // The dead-end map replaces the first level's for the next attempt.
    Resources::SetTextOverride("Level/Level3", DeadEndMap());
    // Level 1 reads the map numbered two higher, Level3, so loading the scene again picks up the
    // override. The controller is fetched after this load, because the one Play returned belongs
    // to the scene being replaced.
    p.w.world.Load("MainScene");
    p.w.world.Frame();
    LevelController& dead = *LevelController::Instance;
    p.w.pilot.Attach();
    p.driving = true;
    ASSERT_TRUE(p.StepUntil([&] { return p.Top() == popup::ReviveAds; }, 30.0f)) << LevelStateName(dead.state());
    auto* offer = p.Panel().instance->GetComponent<pupReviveAds>();
    // The popup gets a frame to start and write its first number before the text is read.
    p.Frame();
    EXPECT_EQ(offer->txtTime->text, "10");
    EXPECT_FALSE(offer->btnClose->activeSelf());
    p.Step(5.1f);
    EXPECT_TRUE(offer->btnClose->activeSelf());
    // Without a filled ad the watch button asks in vain, and the count runs on.
    ASSERT_TRUE(p.Tap("WatchButton"));
    // About 4.9 s of the ten remain after the step above, so the 6 s limit is enough only if the
    // vain request did not restart or stop the count.
    ASSERT_TRUE(p.StepUntil([&] { return offer->txtTime->text == "00"; }, 6.0f));
    ASSERT_TRUE(p.StepUntil([&] { return dead.state() == LevelState::Failed; }, 1.0f));
    ASSERT_TRUE(p.StepUntil([&] { return p.Top() == popup::Failed; }, 2.0f));
    EXPECT_EQ(dead.reviveOffers(), 1);
}

TEST(ReviveOffer, EachWatchedAdRevivesAtTheCheckpointUntilTheAllowedNumberThenTheLevelFails) {
    PopupWorld p;
    // The limit is set on the player's configuration before the dead-end attempt is loaded, so
    // that attempt runs with two revives allowed.
    p.Play(1, [](PlayerModel& player) { player.remoteConfig.NumberRevive = 2; });
    Resources::SetTextOverride("Level/Level3", DeadEndMap());
    p.w.world.Load("MainScene");
    p.w.world.Frame();
    LevelController& level = *LevelController::Instance;
    p.w.pilot.Attach();
    p.driving = true;
    int revives = 0;
    bool wasReviving = false;
    // Remembers which popup instance has had its tap. The condition below runs again and again
    // while one offer is open, and this keeps it from asking for a second ad for the same offer.
    Ref<GameObject> answered;
    ASSERT_TRUE(p.StepUntil(
        [&] {
            // The instance is stored only when the tap succeeds, so a popup whose button can't be
            // pressed yet is tried again on the next pass.
            if (p.Top() == popup::ReviveAds && answered != p.Panel().instance && p.Tap("WatchButton"))
                answered = p.Panel().instance;
            const bool reviving = level.state() == LevelState::Reviving;
            // Reviving can last for several passes, so a revive is counted on the change into it.
            // The car's place is checked at that moment too, before it can drive away from the
            // checkpoint.
            if (reviving && !wasReviving) {
                ++revives;
                EXPECT_LT((level.car->transform().position() - level.lastCheckpoint->position()).magnitude(), 0.1f);
            }
            wasReviving = reviving;
            return p.Top() == popup::Failed;
        },
        90.0f));
    EXPECT_EQ(revives, 2);
    // The count includes the refused request: two crashes are revived, and the third raises it to
    // 3, above the limit of 2, and fails the level without another ad.
    EXPECT_EQ(level.reviveOffers(), 3);
    EXPECT_EQ(p.rewards, (std::vector<std::string>{"Revive", "Revive"}));
    EXPECT_EQ(EventCount(*p.w.analytics, "LevelRevive"), 2u);
}

TEST(FailPopup, TheBonusPaysExactlyOneThousandOnceAndRetryStartsAgain) {
    PopupWorld p;
    LevelController& level = p.Play(1);
    ASSERT_TRUE(p.StepUntil([&] { return level.state() == LevelState::Ready; }, 3.0f));
    level.FailLevel(FAIL_TYPE::OUT_OF_ROAD);
    ASSERT_TRUE(p.StepUntil([&] { return p.Top() == popup::Failed; }, 1.6f));
    EXPECT_EQ(p.Panel().instance->GetComponent<pupFail>()->TitleLabel->text, "Out of Street");
    // Read with the fail popup already open, so the difference holds the bonus alone and nothing
    // the failed run may have booked.
    const int before = p.Gold();
    ASSERT_TRUE(p.Tap("BonusButton"));
    EXPECT_EQ(p.rewards, std::vector<std::string>{"Fail_bonus"});
    p.Step(1.0f);
    EXPECT_EQ(p.Gold() - before, 1000);
    AdsLink::CompleteReward(true);
    EXPECT_EQ(p.Gold() - before, 1000);
    // The claim popup shows the bonus over the fail popup; closing it brings the fail popup back.
    ASSERT_EQ(p.Top(), popup::Claim);
    ASSERT_TRUE(p.Tap("OkButton"));
    // The gold was added when the ad ended. The claim popup only displays it, so confirming must
    // leave the balance alone.
    EXPECT_EQ(p.Gold() - before, 1000);
    ASSERT_EQ(p.Top(), popup::Failed);
    ASSERT_TRUE(p.Tap("RetryButton"));
    EXPECT_EQ(p.inters.back(), "Fail_retry");
    EXPECT_EQ(EventCount(*p.w.analytics, "LevelRestart"), 1u);
}

TEST(ReviveOffer, WithAFreeReviveTheFirstCrashRevivesWithoutAnAdAndLaterOnesAskForOne) {
    PopupWorld p;
    p.Play(1, [](PlayerModel& player) { player.remoteConfig.ReviveFree = 1; });
    Resources::SetTextOverride("Level/Level3", DeadEndMap());
    p.w.world.Load("MainScene");
    p.w.world.Frame();
    LevelController& level = *LevelController::Instance;
    p.w.pilot.Attach();
    p.driving = true;
    ASSERT_TRUE(p.StepUntil([&] { return p.Top() == popup::Revive; }, 30.0f));
    // The free and the paid offer share one popup class, and this flag tells them apart.
    EXPECT_TRUE(p.Panel().instance->GetComponent<pupReviveAds>()->free);
    p.Frame();
    ASSERT_TRUE(p.Tap("WatchButton"));
    EXPECT_TRUE(p.rewards.empty());
    // Checked straight after the tap with no stepping between, since a free revive has no ad
    // answer to wait for.
    EXPECT_EQ(level.state(), LevelState::Reviving);
    // The same dead end causes a second crash, and with the single free revive spent the paid
    // offer opens instead.
    ASSERT_TRUE(p.StepUntil([&] { return p.Top() == popup::ReviveAds; }, 30.0f));
}

TEST(FailPopup, AnAdThatEndsAfterItsSceneHasGonePaysNothing) {
    PopupWorld p;
    LevelController& level = p.Play(1);
    ASSERT_TRUE(p.StepUntil([&] { return level.state() == LevelState::Ready; }, 3.0f));
    level.FailLevel(FAIL_TYPE::OUT_OF_ROAD);
    ASSERT_TRUE(p.StepUntil([&] { return p.Top() == popup::Failed; }, 1.6f));
    const int before = p.Gold();
    ASSERT_TRUE(p.Tap("BonusButton"));
    // Clears the scripted answer, so the ad ends when the test says so, after the scene has
    // changed.
    p.adDueIn = 0;  // the ad is still running...
    ASSERT_TRUE(p.Tap("RetryButton"));
    p.Frame();
    // ...and ends in the next attempt's scene.
    AdsLink::CompleteReward(true);
    p.Step(0.5f);
    EXPECT_EQ(p.Gold(), before);
}

TEST(PausePopup, TheBackKeyAfterTheFinishOrAFailPausesNothing) {
    for (const bool finished : {true, false}) {
        // A fresh world for both outcomes, so no popup, key or time scale carries over from the
        // first round.
        PopupWorld p;
        LevelController& level = p.Play(1);
        ASSERT_TRUE(p.StepUntil([&] { return level.state() == LevelState::Ready; }, 3.0f));
        if (finished)
            level.FinishLevel();
        else
            level.FailLevel(FAIL_TYPE::OUT_OF_ROAD);
        p.keys.push_back(KeyCode::Escape);
        p.Frame();
        // Two frames are what the key takes to open the pause popup while driving, so finding no
        // popup after them shows the key was ignored and not merely late.
        p.Frame();
        EXPECT_EQ(p.Top(), popup::None) << (finished ? "finished" : "failed");
        EXPECT_EQ(Time::timeScale, 1.0f);
        // Waits for whichever popup comes first, so a pause popup that opened late would be caught
        // by the comparison that follows.
        ASSERT_TRUE(p.StepUntil([&] { return p.Top() != popup::None; }, 2.5f));
        EXPECT_EQ(p.Top(), finished ? popup::Completed : popup::Failed);
    }
}
