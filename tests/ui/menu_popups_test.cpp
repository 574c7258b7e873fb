// The garage's popups played through their buttons: the daily reward and the claim with its
// triple-by-video, level selection, the reward wheel, settings and control choice, and the
// rating prompt with the review stand-in and the store page.

#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "ads/AdsController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/RectTransform.h"
#include "platform/AdNetwork.h"
#include "platform/ScriptedAdNetwork.h"
#include "core/GarageHelper.h"
#include "core/LocalConfig.h"
#include "driving/HUDButton.h"
#include "driving/HUDInput.h"
#include "driving/HUDSteering.h"
#include "engine/ui/Image.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "platform/ReviewService.h"
#include "ui/LevelSelect.h"
#include "ui/RewardPopups.h"
#include "ui/SettingPopups.h"

using namespace engine;
using menu_test::MenuWorld;

namespace {

// Null when no such object is in the scene, so a test that uses the result directly relies on its
// popup having opened.
template <class T>
T* Open() {
    return FindObjectOfType<T>();
}

// An unset label reads as a marker text, which makes a comparison fail with a readable message
// instead of dereferencing null.
std::string TextOf(const Ref<Text>& t) { return t ? t->text : std::string("<none>"); }

TEST(DailyReward, OpensOnTheFirstVisitOfADayShowsTheStreakAndPaysOnce) {
    MenuWorld m;
    // With the day neither claimed nor shown, the garage opens the popup by itself on arrival.
    // Tests that need the garage free of it set dailyReward to true.
    m.OpenGarage([](PlayerModel& p) { p.dayLogin = 3; p.dailyReward = false; p.dailyRewardShow = false; p.currentGold = 100; });
    ASSERT_EQ(m.Current(), popup::DailyReward);
    EXPECT_TRUE(m.Player().dailyRewardShow);
    // Stored decodes the record from the preferences, so this proves that the mark is saved on
    // opening, before anything is claimed.
    EXPECT_TRUE(m.Stored().dailyRewardShow);
    for (DailyRewardItem* item : FindObjectsOfType<DailyRewardItem>()) {
        SCOPED_TRACE(item->dayLogin);
        // With dayLogin at 3, days 1 and 2 look claimed, day 3 is current and later days remain.
        // Only the current day's button takes a press.
        const auto expected = item->dayLogin < 3    ? DailyRewardItem::Look::Claimed
                              : item->dayLogin == 3 ? DailyRewardItem::Look::Current
                                                    : DailyRewardItem::Look::Remain;
        EXPECT_EQ(item->look(), expected);
        EXPECT_EQ(item->button->interactable, item->dayLogin == 3);
    }
    ASSERT_TRUE(m.Tap("Day3"));
    EXPECT_EQ(m.Player().currentGold, 100 + 1500);
    EXPECT_TRUE(m.Player().dailyReward);
    EXPECT_EQ(m.Stored().currentGold, 1600);
    EXPECT_TRUE(m.Stored().dailyReward);
    // The claim popup replaces it, with the triple offer of a gold day.
    ASSERT_EQ(m.Current(), popup::Claim);
    auto* claim = Open<pupClaim>();
    EXPECT_EQ(TextOf(claim->txtNumber), "1500");
    // The triple offer and the plain confirm exclude each other: OK stays hidden until the video
    // has been answered.
    EXPECT_TRUE(claim->btnX3->gameObject().activeSelf());
    EXPECT_FALSE(claim->btnOk->gameObject().activeSelf());

    // A stray second claim of the day pays nothing.
    DailyRewardItem late;
    // Day and amount match the valid claim, so the refusal cannot come from a mismatch; the record
    // already says that the day is paid.
    late.dayLogin = 3;
    late.number = 1500;
    late.OnClaimReward();
    EXPECT_EQ(m.Player().currentGold, 1600);

    // Cancel closes; the garage shows the new gold.
    ASSERT_TRUE(m.Tap("CancelButton"));
    m.w.world.Step(0.5f);
    EXPECT_EQ(m.Current(), popup::None);
    EXPECT_EQ(m.Player().currentGold, 1600);
    EXPECT_EQ(TextOf(GarageController::Instance->txtGold), "1600");

    // A second visit the same day opens nothing.
    m.w.world.Load("GarageScene");
    m.w.StepUntil([] { return GarageController::Instance && GarageController::Instance->arrived(); }, 3.0f);
    EXPECT_EQ(m.Current(), popup::None);
}

TEST(Claim, TheTripleVideoPaysTwiceTheAmountMoreOnceAndTheConfirmNothing) {
    MenuWorld m;
    m.OpenGarage([](PlayerModel& p) { p.dayLogin = 1; p.currentGold = 0; });
    ASSERT_TRUE(m.Tap("Day1"));
    // The day's gold is paid by the tap on the day itself, before the claim popup asks anything.
    // The popup can only add to it.
    ASSERT_EQ(m.Player().currentGold, 500);
    ASSERT_TRUE(m.Tap("X3Button"));
    ASSERT_EQ(m.rewardsAsked, std::vector<std::string>{"Claim_X3"});
    // The purpose of a video is kept on the game controller when it is asked for, since the
    // completion carries only success or failure.
    EXPECT_EQ(GameController::Instance->adType, ADTYPE::CLAIM_X3);
    AdsLink::CompleteReward(true);
    AdsLink::CompleteReward(true);  // a late second completion
    // The video adds 2 x 500 to the 500 already paid, so the total is three times the day's gold.
    // The second completion adds nothing.
    EXPECT_EQ(m.Player().currentGold, 1500);
    EXPECT_EQ(m.Stored().currentGold, 1500);
    auto* claim = Open<pupClaim>();
    EXPECT_EQ(TextOf(claim->txtNumber), "1500");
    EXPECT_TRUE(claim->btnOk->gameObject().activeSelf());
    ASSERT_TRUE(m.Tap("OkButton"));
    m.w.world.Step(0.5f);
    EXPECT_EQ(m.Player().currentGold, 1500);
}

TEST(Claim, AVideoClosedEarlyPaysNothingButOffersOk) {
    MenuWorld m;
    m.OpenGarage([](PlayerModel& p) { p.dayLogin = 1; p.currentGold = 0; });
    ASSERT_TRUE(m.Tap("Day1"));
    ASSERT_TRUE(m.Tap("X3Button"));
    // False means that the video was not watched to its end. The 500 of the day stays, and the
    // triple offer gives way to OK so that the popup can still be confirmed.
    AdsLink::CompleteReward(false);
    EXPECT_EQ(m.Player().currentGold, 500);
    auto* claim = Open<pupClaim>();
    EXPECT_FALSE(claim->btnX3->gameObject().activeSelf());
    EXPECT_TRUE(claim->btnOk->gameObject().activeSelf());
}

TEST(Claim, ACarClaimShowsANewCarAndIsNeverOwnedTwice) {
    MenuWorld m;
    m.OpenGarage([](PlayerModel& p) { p.dayLogin = 7; });
    ASSERT_TRUE(m.Tap("Day7"));
    // Day 7 pays the car with id 3 rather than gold, so the number label carries a text instead of
    // an amount.
    EXPECT_TRUE(GarageController::Owns(3));
    auto* claim = Open<pupClaim>();
    EXPECT_EQ(TextOf(claim->txtNumber), "A NEW CAR");
    EXPECT_EQ(claim->imgIcon->sprite, "car");
    // GrantCar returns false both for a car already in the record and for the id 99, and neither
    // call adds an entry for car 3.
    EXPECT_FALSE(GrantCar(3));
    EXPECT_FALSE(GrantCar(99));
    int count = 0;
    // Owns could not tell one entry from two, so the entries are counted.
    for (const CarModel& c : m.Player().listCar) count += c.carId == 3;
    EXPECT_EQ(count, 1);
}

TEST(GarageVideo, TheFreeGoldVideoPaysItsBonusOnceThroughTheClaimPopup) {
    MenuWorld m;
    m.OpenGarage([](PlayerModel& p) { p.dailyReward = true; p.currentGold = 10; });
    ASSERT_TRUE(m.Tap("BtnWatchVideo"));
    ASSERT_EQ(m.rewardsAsked, std::vector<std::string>{"Ads_garage"});
    // A completion while another purpose is stored pays nothing here.
    GameController::Instance->adType = ADTYPE::X2_ROUTE;
    AdsLink::CompleteReward(true);
    EXPECT_EQ(m.Player().currentGold, 10);
    // The mismatched completion did not use up the waiting video: with the matching purpose back
    // in place the next completion pays, and the one after it does not.
    GameController::Instance->adType = ADTYPE::FREE_SPIN;
    AdsLink::CompleteReward(true);
    AdsLink::CompleteReward(true);
    EXPECT_EQ(m.Player().currentGold, 10 + LocalConfig::DailyAdsBonus);
    EXPECT_EQ(m.Current(), popup::Claim);
    // OK can be tapped at once here, unlike after a daily gold claim, where it first appears once
    // the triple video is answered. Confirming adds no gold.
    ASSERT_TRUE(m.Tap("OkButton"));
    m.w.world.Step(0.5f);
    EXPECT_EQ(m.Player().currentGold, 10 + LocalConfig::DailyAdsBonus);
    EXPECT_EQ(TextOf(GarageController::Instance->txtGold), std::to_string(10 + LocalConfig::DailyAdsBonus));
}

TEST(LevelSelection, OpensOnTheTabOfTheCurrentLevelAndKeepsToItsTabs) {
    MenuWorld m;
    m.OpenGarage([](PlayerModel& p) {
        p.dailyReward = true;
        // The list counts from zero while level ids count from one: indexes 0 to 19 unlock levels
        // 1 to 20, and index 16 below is level 17.
        for (int i = 0; i < 20; ++i) p.levelData[static_cast<size_t>(i)].unlock = true;
        p.levelData[16].currentStar = 2;
        p.currentLevel = 17;
    });
    ASSERT_TRUE(m.Tap("BtnStart"));
    ASSERT_EQ(m.Current(), popup::SelectLevel);
    auto* select = Open<pupSelectLevel>();
    // Tabs hold eight levels and count from zero, so level 17 falls on tab (17 - 1) / 8 = 2, which
    // runs from 17 to 24.
    EXPECT_EQ(select->_currentTab, 2);
    std::vector<LevelItem*> cells = select->cells();
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells.front()->levelid, 17);
    EXPECT_EQ(cells.back()->levelid, 24);
    EXPECT_TRUE(cells[0]->_currentMarker->activeSelf());
    EXPECT_FALSE(cells[1]->_currentMarker->activeSelf());
    int starsShown = 0;
    // The star objects exist whatever the score, and the score shows in how many are active, so
    // active children are counted.
    for (Transform* s : cells[0]->stars->children()) starsShown += s->gameObject().activeSelf();
    EXPECT_EQ(starsShown, 2);
    // Levels 21 on are locked: no press reaches them.
    EXPECT_TRUE(cells[3]->button->interactable);
    // Cell 3 is level 20, the last unlocked one, and cell 4 is level 21, which makes this pair the
    // exact border.
    EXPECT_FALSE(cells[4]->button->interactable);
    EXPECT_EQ(TextOf(select->LevelLabel), "LEVEL 17");

    // Choosing level 18 saves it and moves the marker.
    ASSERT_TRUE(m.tapper.Tap(*cells[1]->button));
    // The cell is tapped through its own button rather than by name, so the frames that
    // MenuWorld::Tap would run have to be run here.
    m.w.world.Frames(3);
    EXPECT_EQ(m.Player().currentLevel, 18);
    EXPECT_EQ(m.Stored().currentLevel, 18);
    EXPECT_TRUE(cells[1]->_currentMarker->activeSelf());
    EXPECT_FALSE(cells[0]->_currentMarker->activeSelf());
    EXPECT_EQ(TextOf(select->LevelLabel), "LEVEL 18");

    // Twenty steps from tab 2 would reach 22, but the tab stops at 12, the last one. It starts at
    // 12 x 8 + 1 = 97 and holds the seven levels up to 103. Going back stops at 0 in the same way,
    // without wrapping.
    for (int i = 0; i < 20; ++i) select->PreNextTab(1);
    EXPECT_EQ(select->_currentTab, 12);
    m.w.world.Frame();
    cells = select->cells();
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(cells.front()->levelid, 97);
    EXPECT_EQ(cells.back()->levelid, 103);
    for (int i = 0; i < 20; ++i) select->PreNextTab(-1);
    EXPECT_EQ(select->_currentTab, 0);
}

TEST(LevelSelection, TimesThumbnailsAndARecordLevelOutsideTheList) {
    // The time is rounded before it is split into minutes and seconds. 59.9996 becomes 60 and
    // shows as 01:00; splitting first could give 00:60. The HUD clock cuts its values instead.
    EXPECT_EQ(pupSelectLevel::ToTime(125.0f), "02:05");
    EXPECT_EQ(pupSelectLevel::ToTime(59.9996f), "01:00");
    MenuWorld m;
    // A level outside the list must not be used as an index: the popup warns and falls back to
    // level 1, which is on tab 0.
    m.OpenGarage([](PlayerModel& p) { p.dailyReward = true; p.currentLevel = 999; });
    ASSERT_TRUE(m.Tap("BtnStart"));
    auto* select = Open<pupSelectLevel>();
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(m.w.log.Contains(LogLevel::Warning, "The record's current level 999 is not in the level list; showing level 1"));
    EXPECT_EQ(select->_currentTab, 0);
    select->SetLevelData(10);
    // The colour is copied, because the next SetLevelData changes the same image.
    const Color tenth = select->imgThumb->color;
    select->SetLevelData(20);
    EXPECT_EQ(select->imgThumb->color, tenth);
    // The thumbnails repeat: levels 10 and 20 share one, and level 11 starts again at the first
    // entry.
    select->SetLevelData(11);
    EXPECT_EQ(select->imgThumb->color, select->lstThumb[0]);
}

TEST(LevelSelection, RouteVideosStockOneBoostEachAndStartLoadsTheLevel) {
    MenuWorld m;
    m.OpenGarage([](PlayerModel& p) { p.dailyReward = true; p.currentLevel = 1; });
    ASSERT_TRUE(m.Tap("BtnStart"));
    auto* select = Open<pupSelectLevel>();
    ASSERT_TRUE(m.Tap("ClaimX2"));
    ASSERT_EQ(m.rewardsAsked.back(), "Route_x2");
    AdsLink::CompleteReward(true);
    // A second completion of the same video stocks nothing, so the count stays at 1.
    AdsLink::CompleteReward(true);
    EXPECT_EQ(m.Player().x2coin, 1);
    EXPECT_EQ(m.Stored().x2coin, 1);
    EXPECT_EQ(TextOf(select->X2CountLabel), "1");
    ASSERT_TRUE(m.Tap("ClaimMagnet"));
    // The failed video leaves the magnets at zero, although the x2 video before it succeeded: each
    // request is judged by its own answer.
    AdsLink::CompleteReward(false);
    EXPECT_EQ(m.Player().magnet, 0);

    // With an interstitial ready and ShowInterRoute on, the start asks for one.
    AdsLink::interReadyStandIn = [] { return true; };
    ASSERT_TRUE(m.Tap("StartButton"));
    EXPECT_EQ(m.intersAsked, std::vector<std::string>{""});
    // The active scene is read after a frame, which gives the requested load time to take effect.
    m.w.world.Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "MainScene");
}

TEST(LevelSelection, ShowInterRouteOffStartsWithoutAnInterstitial) {
    MenuWorld m;
    m.OpenGarage([](PlayerModel& p) { p.dailyReward = true; p.remoteConfig.ShowInterRoute = 0; });
    // An interstitial is ready, so only the ShowInterRoute switch can be what keeps it away.
    AdsLink::interReadyStandIn = [] { return true; };
    ASSERT_TRUE(m.Tap("BtnStart"));
    ASSERT_TRUE(m.Tap("StartButton"));
    EXPECT_TRUE(m.intersAsked.empty());
}

TEST(RewardWheel, RunsThreeLapsToItsTargetAndPaysTheSectorOnceForAVideo) {
    MenuWorld m;
    m.OpenGarage([](PlayerModel& p) { p.dailyReward = true; p.currentGold = 0; });
    ASSERT_TRUE(m.Tap("BtnSpin"));
    ASSERT_EQ(m.Current(), popup::SpinReward);
    auto* wheel = Open<pupSpinReward>();
    m.w.StepUntil([&] { return wheel->landed(); }, 8.0f);
    // StepUntil also ends at its time limit, so the landing is checked again before the result is
    // read.
    ASSERT_TRUE(wheel->landed());
    const int n = static_cast<int>(wheel->rewardGroups.size());
    const int r = wheel->result;
    // The wheel makes three full laps and then goes on to its target. With eight sectors, a result
    // of 3 would take 27 steps. A result of 0 takes a fourth full lap, 32 steps, instead of
    // stopping after 24.
    EXPECT_EQ(wheel->steps(), r > 0 ? 3 * n + r : 4 * n);
    // Exactly the winning sector is highlighted; a mark left on a passed sector would fail here.
    for (int i = 0; i < n; ++i) EXPECT_EQ(wheel->rewardGroups[static_cast<size_t>(i)]->chose->activeSelf(), i == r);
    EXPECT_TRUE(wheel->Claim->activeSelf());

    RewardItem& won = *wheel->rewardGroups[static_cast<size_t>(r)];
    // This has to be a copy: Player returns a reference to the live record, which the payout
    // changes, so a reference would compare the record with itself.
    const PlayerModel before = m.Player();
    ASSERT_TRUE(m.Tap("ClaimButton"));
    ASSERT_EQ(m.rewardsAsked.back(), "Spin_start_game");
    AdsLink::CompleteReward(true);
    AdsLink::CompleteReward(true);
    const PlayerModel& after = m.Player();
    // One video counts as one spin, although its completion came twice.
    EXPECT_EQ(after.adsSpin, before.adsSpin + 1);
    switch (won.type) {
        case RewardType::GOLD: EXPECT_EQ(after.currentGold, before.currentGold + won.quantity); break;
        case RewardType::MAGNET: EXPECT_EQ(after.magnet, before.magnet + won.quantity); break;
        case RewardType::DOUBLE: EXPECT_EQ(after.x2coin, before.x2coin + won.quantity); break;
        // A car has no quantity to compare, so for it only the spin count and the claim popup are
        // checked.
        case RewardType::CAR: break;
    }
    EXPECT_EQ(m.Current(), popup::Claim);
}

TEST(RewardWheel, ASectorClaimedAtALevelsEndWithAVideoPaysThreeTimes) {
    MenuWorld m;
    m.OpenGarage([](PlayerModel& p) { p.dailyReward = true; });
    PanelController::Instance->LoadPopup(popup::SpinReward, true, false, false);
    auto* wheel = Open<pupSpinReward>();
    m.w.StepUntil([&] { return wheel->landed(); }, 8.0f);
    // The sector is overwritten after the landing, so the payout is known whichever sector the
    // wheel stopped on.
    wheel->rewardGroups[static_cast<size_t>(wheel->result)]->type = RewardType::MAGNET;
    wheel->rewardGroups[static_cast<size_t>(wheel->result)]->quantity = 2;
    const int magnets = m.Player().magnet;
    // This is the claim at a level's end, which pays threefold after a video: 2 magnets become 6.
    // The ClaimButton path in the test above pays the plain quantity.
    wheel->OnClaimEnd();
    AdsLink::CompleteReward(true);
    EXPECT_EQ(m.Player().magnet, magnets + 6);
    EXPECT_EQ(TextOf(Open<pupClaim>()->txtNumber), "6");
}

TEST(Settings, QualityWrapsEachStepIsSavedAndChangesTheResolutionScale) {
    MenuWorld m;
    m.OpenGarage([](PlayerModel& p) { p.dailyReward = true; p.quality = 3; });
    ASSERT_TRUE(m.Tap("BtnSetting"));
    auto* settings = Open<pupSetting>();
    EXPECT_EQ(TextOf(settings->txtQuality), "HIGH");
    EXPECT_FLOAT_EQ(RenderSettings::resolutionScale, 1.0f);
    // Quality runs from 1 to 3 and wraps both ways: next from HIGH gives LOW, and previous from
    // LOW gives HIGH again.
    ASSERT_TRUE(m.Tap("NextQuality"));
    EXPECT_EQ(TextOf(settings->txtQuality), "LOW");
    EXPECT_EQ(m.Stored().quality, 1);
    EXPECT_FLOAT_EQ(RenderSettings::resolutionScale, 0.6f);
    ASSERT_TRUE(m.Tap("PreQuality"));
    EXPECT_EQ(TextOf(settings->txtQuality), "HIGH");
    EXPECT_EQ(m.Stored().quality, 3);

    // Setting the slider from code runs its change listener as well, so the new volume reaches
    // both the player and the saved record without closing the popup.
    settings->volumeSlider->set_value(0.25f);
    EXPECT_FLOAT_EQ(m.Player().volume, 0.25f);
    EXPECT_FLOAT_EQ(m.Stored().volume, 0.25f);
}

TEST(Settings, TheControlChooserSavesEachSchemeAtOnce) {
    MenuWorld m;
    m.OpenGarage([](PlayerModel& p) {
        p.dailyReward = true;
        p.driveType = DriveType::Button;
        p.driveDirect = DriveDirect::Right;
    });
    ASSERT_TRUE(m.Tap("BtnSetting"));
    EXPECT_EQ(TextOf(Open<pupSetting>()->txtControl), "Button D");
    ASSERT_TRUE(m.Tap("ControlButton"));
    ASSERT_EQ(m.Current(), popup::SelectControl);
    auto* chooser = Open<pupSelectControl>();
    // Schemes count from one and the list's children from zero, so scheme 4, buttons with the
    // right direction, is child 3.
    EXPECT_EQ(chooser->currentControl, 4);
    EXPECT_TRUE(chooser->ListControl->GetChild(3)->gameObject().activeSelf());
    // Stepping on from the fourth scheme wraps to the first, steering with the left direction. It
    // is saved by the step itself, before the chooser is closed.
    ASSERT_TRUE(m.Tap("NextControl"));
    EXPECT_EQ(m.Stored().driveType, DriveType::Steering);
    EXPECT_EQ(m.Stored().driveDirect, DriveDirect::Left);
    EXPECT_TRUE(chooser->ListControl->GetChild(0)->gameObject().activeSelf());
    // Back in the settings, which show the new scheme.
    ASSERT_TRUE(m.Tap("CloseButton"));
    EXPECT_EQ(m.Current(), popup::Setting);
    EXPECT_EQ(TextOf(Open<pupSetting>()->txtControl), "Steering A");
}

TEST(Settings, AControlChangeReachesARunningLevelAtOnce) {
    MenuWorld m;
    LevelController& level = m.w.Play(1);
    (void)level;
    m.Player().driveType = DriveType::Button;
    m.w.world.Step(2.0f);
    // True includes inactive objects, so the input is found even if its HUD is hidden at this
    // moment.
    auto* input = FindObjectOfType<HUDInput>(true);
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(PanelController::Instance);
    PanelController::Instance->LoadPopup(popup::SelectControl, true, false, true);
    auto* chooser = Open<pupSelectControl>();
    m.w.world.Frame();
    // No frame runs between this call and the checks, so the running HUD must switch from buttons
    // to the steering wheel inside the call.
    chooser->LoadControl(2, true);
    EXPECT_EQ(input->HUDType, static_cast<int>(DriveType::Steering));
    EXPECT_TRUE(input->steeringWheel->gameObject().activeSelf());
    EXPECT_FALSE(input->leftButton->gameObject().activeSelf());
}

TEST(RatePrompt, YesPaysTheBonusThroughTheClaimPopupAndDecliningTheReviewOpensTheStore) {
    MenuWorld m;
    m.OpenGarage([](PlayerModel& p) { p.dailyReward = true; p.currentGold = 0; });
    PanelController::Instance->LoadPopup(popup::Rate, true, false, true);
    m.w.world.Frame();
    // Showing the prompt is enough to store that it was shown, whichever answer follows.
    EXPECT_TRUE(m.Stored().showRate);
    ASSERT_TRUE(m.Tap("YesButton"));
    // The first tap has already brought up the claim popup, so the button can no longer be reached
    // and the bonus cannot be paid twice.
    ASSERT_TRUE(m.Tap("YesButton") == false);
    EXPECT_EQ(m.Player().currentGold, LocalConfig::bonusRate);
    EXPECT_EQ(m.Stored().currentGold, LocalConfig::bonusRate);
    EXPECT_EQ(m.Current(), popup::Claim);
    EXPECT_EQ(TextOf(Open<pupClaim>()->txtNumber), "5000");
    // The review stand-in's dialog comes up over the game; declining it opens the store page.
    m.w.StepUntil([] { return static_cast<bool>(platform::ReviewDialog::Instance); }, 1.0f);
    ASSERT_TRUE(platform::ReviewDialog::Instance);
    ASSERT_TRUE(m.Tap("NotNowButton"));
    EXPECT_EQ(platform::UrlOpener::lastUrl(), "https://play.google.com/store/apps/details?id=" +
                                                   std::string(LocalConfig::APPID_ANDROID));
    EXPECT_TRUE(m.w.log.Contains("LaunchReviewFlow: False True NoError"));
    // The bonus belongs to the tap on Yes, so declining the review takes nothing back.
    EXPECT_EQ(m.Player().currentGold, LocalConfig::bonusRate);
}

TEST(RatePrompt, AFailedReviewRequestOpensTheStoreAndNoPaysNothing) {
    MenuWorld m;
    m.OpenGarage([](PlayerModel& p) { p.dailyReward = true; p.currentGold = 0; });
    // The failure must be in place before Yes sends the request. It is static and outlives this
    // test's world, which is why it is set back to NoError below.
    platform::ReviewManager::failRequestsWith = platform::ReviewErrorCode::PlayStoreNotFound;
    PanelController::Instance->LoadPopup(popup::Rate, true, false, true);
    m.w.world.Frame();
    Open<pupRate>()->OnClickYes();
    m.w.world.Frames(4);
    platform::ReviewManager::failRequestsWith = platform::ReviewErrorCode::NoError;
    EXPECT_TRUE(m.w.log.Contains(LogLevel::Error, "Handle error when loading review prompt"));
    EXPECT_FALSE(platform::ReviewDialog::Instance);

    PanelController::Instance->LoadPopup(popup::Rate, true, false, false);
    m.w.world.Frame();
    // Yes has already paid its bonus in this test, so the gold is read here instead of being taken
    // as zero.
    const int gold = m.Player().currentGold;
    ASSERT_TRUE(m.Tap("NoButton"));
    EXPECT_EQ(m.Player().currentGold, gold);
}

}  // namespace

namespace {

// The first app-open ad of a launch comes once, at the splash or the garage; the banner of the
// mediation stands at the bottom of the garage, drawn by the ad stand-in; coming back to the
// window shows another app-open ad.
TEST(AppOpenAndBanner, OneAppOpenAdPerLaunchTheBannerInTheGarageAndAnotherOnResume) {
    MenuWorld m;
    PlayerModel& player = m.w.Boot();
    // The day counts as claimed, so no reward popup comes up over the garage. The test boots and
    // lets the splash run instead of using OpenGarage, because the launch itself is under test.
    player.dailyReward = true;
    m.w.StepUntil([] { return SceneManager::GetActiveScene().name() == "GarageScene"; }, 20.0f);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "GarageScene");
    auto ads = AdsController::Instance;
    ASSERT_TRUE(ads);
    // The ad may come at the splash or in the garage, so the wait ends only when no ad is on
    // screen and the garage has arrived.
    m.w.StepUntil([&] { return !ads->isAdOnScreen() && GarageController::Instance && GarageController::Instance->arrived(); },
                  20.0f);
    EXPECT_EQ(ads->appOpenShown(), 1);
    EXPECT_FALSE(GameController::Instance->firstLogin);
    // Two more seconds in the garage must not bring a second ad for the same launch.
    m.w.world.Step(2.0f);
    EXPECT_EQ(ads->appOpenShown(), 1);

    auto* mediation = dynamic_cast<platform::ScriptedAdNetwork*>(&platform::AdNetworks::Mediation());
    ASSERT_NE(mediation, nullptr);
    ASSERT_TRUE(mediation->bannerView().shown());
    auto* banner = mediation->bannerView().view()->transform().Find("Banner");
    ASSERT_NE(banner, nullptr);
    const Rect r = banner->gameObject().GetComponent<RectTransform>()->screenRect();
    // Screen y starts at the bottom edge, so zero means that the banner rests on it; the next
    // check compares its middle with half the screen width.
    EXPECT_NEAR(r.y, 0.0f, 1.0f) << "the banner stands on the bottom edge";
    EXPECT_NEAR(r.x + r.width * 0.5f, static_cast<float>(Input::screenWidth) * 0.5f, 1.0f);

    Engine::ApplicationPause(true);
    m.w.world.Step(0.5f);
    EXPECT_EQ(ads->appOpenShown(), 1) << "leaving never shows one";
    // Only the return counts: the number stays at 1 through the pause and goes to 2 after the
    // resume.
    Engine::ApplicationPause(false);
    m.w.world.Step(0.5f);
    EXPECT_EQ(ads->appOpenShown(), 2);
}

}  // namespace
