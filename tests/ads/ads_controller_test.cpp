// The ad controller against two scripted networks: pacing, fallback, failures, the freeze under a
// full-screen ad and the events it logs.

#include "ads/AdsController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/GameController.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsFake.h"
#include "platform/Attribution.h"
#include "platform/AttributionFake.h"
#include "platform/ScriptedAdNetwork.h"
#include "support/TestWorld.h"

using namespace engine;
using platform::AdFill;
using platform::AdFormat;
using platform::ScriptedAdNetwork;

namespace {

// Runs an AdsController against two scripted ad networks and checks what is on screen, which
// rewards are reported and which events are logged. A test edits the two scripts first, then calls
// Start, which hands them to the networks, builds the controller and waits for the loads. After
// that, requests go to the controller and Run moves frames and the wall clock on together, so
// pauses and ad lengths pass without real waiting. Results are read from the networks through
// Showing, from the fake analytics through Count and from the rewards list.
constexpr float kFrame = 1.0f / 60.0f;

class AdsTest : public ::testing::Test {
protected:
    // The clock is fixed so that it moves only when Run advances it, and the fakes replace
    // process-wide services. Only the mediation script loads its next rewarded ad by itself; the
    // two ad lengths, 1 s and 2 s, are what the waits in the tests are sized for.
    void SetUp() override {
        Clock::SetFixed(*Clock::ParseIso8601("2027-03-10T12:00:00Z"));
        platform::Analytics::Use(analytics);
        platform::Attribution::Use(attribution);
        mediationScript.autoLoadRewarded = true;
        mediationScript.interstitialSeconds = 1.0;
        mediationScript.rewardedSeconds = 2.0;
        secondScript.interstitialSeconds = 1.0;
        secondScript.rewardedSeconds = 2.0;
    }
    // Undoes each process-wide replacement so that the next test starts from the defaults. The
    // world member is destroyed only after this has run.
    void TearDown() override {
        platform::AdNetworks::Reset();
        platform::Analytics::UseDefault();
        platform::Attribution::UseDefault();
        Clock::UseSystem();
    }

    // Installs the networks with their scripts and starts the controller; loads have answered
    // once this returns.
    void Start(bool withRecord = false) {
        // The raw pointers are taken before ownership moves to AdNetworks; afterwards they are the
        // tests' only way to ask a network what it did.
        auto m = std::make_unique<ScriptedAdNetwork>("talvex", mediationScript);
        auto s = std::make_unique<ScriptedAdNetwork>("zunda", secondScript);
        mediation = m.get();
        second = s.get();
        platform::AdNetworks::InstallMediation(std::move(m));
        platform::AdNetworks::InstallSecond(std::move(s));
        // The record comes first, so that it is there when the controller is built. GameController
        // needs one frame before its _player can be used.
        if (withRecord) {
            GameObject::Create("GameController")->AddComponent<GameController>();
            world.Frame();
            ASSERT_TRUE(GameController::Instance && GameController::Instance->_player);
        }
        BuildAdsController();
        ads = AdsController::Instance.get();
        ASSERT_NE(ads, nullptr);
        // Keeps each reported result in order, so a test can tell a reward refused (one false)
        // from no report at all (an empty list).
        ads->onRewardComplete.Add([this](bool earned) { rewards.push_back(earned); });
        // One second outlasts each load delay the tests set, the longest being 0.7 s.
        Run(1.0);
    }

    // Frames of real time, with the wall clock following.
    void Run(double seconds) {
        // Rounds to the nearest frame. The float frame is slightly longer than 1/60 s, so 0.1 s
        // divides to just under 6; without the added half it would be cut to 5 frames.
        int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) {
            world.Frame(kFrame);
            Clock::Advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(kFrame)));
        }
    }

    // Which network shows what right now.
    std::string Showing() const {
        // Valid only after Start, as both pointers are null before it. The mediation network is
        // asked first; the result reads like "talvex rewarded".
        for (const ScriptedAdNetwork* n : {mediation, second})
            if (auto f = n->showingFormat()) return std::string(n->name()) + " " + std::string(platform::AdFormatName(*f));
        return "nothing";
    }

    // Counts exact names over everything logged since the fake was made or cleared, start-up loads
    // included.
    int Count(std::string_view event) const {
        auto names = analytics->names();
        return static_cast<int>(std::count(names.begin(), names.end(), event));
    }

    // Declared first, so it is built before the other members and destroyed after them.
    testing_support::TestWorld world;
    std::shared_ptr<platform::FakeAnalytics> analytics = std::make_shared<platform::FakeAnalytics>();
    std::shared_ptr<platform::FakeAttribution> attribution = std::make_shared<platform::FakeAttribution>();
    platform::AdScript mediationScript, secondScript;
    // Not owned here: AdNetworks holds both networks once Start has installed them.
    ScriptedAdNetwork* mediation = nullptr;
    ScriptedAdNetwork* second = nullptr;
    AdsController* ads = nullptr;
    std::vector<bool> rewards;
};

// --- Pacing, as a table ---------------------------------------------------------------------

struct Step {
    // Steps must be in rising order, each at least 3.1 s after the one before.
    double at;        // seconds since the controller's loads answered
    char call;        // 'I' ShowInter, 'R' ShowReward
    const char* shows;  // what is on screen a moment later
};

// The table fills this by position, so the order of the fields is part of its format. rewardFill
// applies to both networks, while interstitials are set for each.
struct PacingCase {
    const char* name;
    int interInteval = 5;
    bool additionInter = true;
    AdFill mediationInterFill = AdFill::Fill;
    AdFill secondInterFill = AdFill::Fill;
    AdFill rewardFill = AdFill::Fill;
    std::vector<Step> steps;
    int adCountAfter;
};

// Found by the test library through the argument's namespace, so a failure prints the case name
// instead of raw bytes.
void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }

class PacingTest : public AdsTest, public ::testing::WithParamInterface<PacingCase> {};

// Plays the steps of one case on a single controller. The pause runs from the close of an ad: an
// interstitial asked for at 0 s closes at about 1 s, so with a 5 s pause a request at 3.2 s is
// dropped and one at 6.4 s passes.
TEST_P(PacingTest, ShowsWhatThePacingRulesAllow) {
    const PacingCase& c = GetParam();
    mediationScript.formatFill[static_cast<size_t>(AdFormat::Interstitial)] = c.mediationInterFill;
    secondScript.formatFill[static_cast<size_t>(AdFormat::Interstitial)] = c.secondInterFill;
    mediationScript.formatFill[static_cast<size_t>(AdFormat::Rewarded)] = c.rewardFill;
    secondScript.formatFill[static_cast<size_t>(AdFormat::Rewarded)] = c.rewardFill;
    Start();
    // These are fields of the controller, so they can be set only after Start has built it, but
    // before the first request.
    ads->interInteval = c.interInteval;
    ads->additionInter = c.additionInter;
    double now = 0.0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i << " at " << s.at);
        // Each step uses up 3.1 s. After a step at 0 s, now is 3.1, so a step at 3.2 s waits 0.1 s
        // more, while one at 3.0 s would stop the test here.
        ASSERT_GE(s.at, now);
        Run(s.at - now);
        now = s.at;
        ASSERT_EQ(Showing(), "nothing") << "the previous ad is still on screen";
        if (s.call == 'I') ads->ShowInter("Level_complete");
        else ads->ShowReward("Revive");
        Run(0.1);
        now += 0.1;
        EXPECT_EQ(Showing(), s.shows);
        // Every ad runs to its end (at most 2 s) and the networks reload (0.5 s).
        Run(3.0);
        now += 3.0;
    }
    // A request that passes the pause adds one even if no ad is found, a dropped one adds nothing,
    // and a rewarded ad shown leaves the count at 0. With interval 5, four interstitials bring it
    // to 4, the fifth request turns into a rewarded ad and clears it, and the sixth leaves 1.
    EXPECT_EQ(ads->adCount, c.adCountAfter);
}

// DurationBetweenAds is 5 s without a record; ads last 1 s (interstitial) and 2 s (rewarded);
// after each request the table waits 3.1 s, so the next step is at least that much later.
INSTANTIATE_TEST_SUITE_P(
    Ads, PacingTest,
    ::testing::Values(
        PacingCase{"FirstPassesSecondTooSoonIsDroppedAndNotCounted", 5, true, AdFill::Fill, AdFill::Fill, AdFill::Fill,
                   {{0, 'I', "talvex interstitial"}, {3.2, 'I', "nothing"}, {6.4, 'I', "talvex interstitial"}},
                   2},
        PacingCase{"EveryFifthPassingRequestIsARewardedAd", 5, true, AdFill::Fill, AdFill::Fill, AdFill::Fill,
                   {{0, 'I', "talvex interstitial"}, {6.2, 'I', "talvex interstitial"},
                    {12.4, 'I', "talvex interstitial"}, {18.6, 'I', "talvex interstitial"},
                    {24.8, 'I', "talvex rewarded"}, {32.0, 'I', "talvex interstitial"}},
                   1},
        PacingCase{"ASubstitutedRewardRestartsThePauseADirectOneDoesNot", 1, true, AdFill::Fill, AdFill::Fill,
                   AdFill::Fill,
                   // interInteval 1: every passing request becomes a rewarded ad. The first closes
                   // at ~2 s, so 3.2 s is too soon; the one at 7.2 s closes at ~9.2 s; the direct
                   // reward at 10.4 s closes at ~12.4 s without restarting the pause, so 14.4 s passes.
                   {{0, 'I', "talvex rewarded"}, {3.2, 'I', "nothing"}, {7.2, 'I', "talvex rewarded"},
                    {10.4, 'R', "talvex rewarded"}, {14.4, 'I', "talvex rewarded"}},
                   0},
        PacingCase{"IntervalZeroNeverSubstitutes", 0, true, AdFill::Fill, AdFill::Fill, AdFill::Fill,
                   {{0, 'I', "talvex interstitial"}, {6.2, 'I', "talvex interstitial"},
                    {12.4, 'I', "talvex interstitial"}, {18.6, 'I', "talvex interstitial"},
                    {24.8, 'I', "talvex interstitial"}, {31.0, 'I', "talvex interstitial"}},
                   6},
        PacingCase{"FallsBackToTheSecondNetworksInterstitial", 5, true, AdFill::NoFill, AdFill::Fill, AdFill::Fill,
                   {{0, 'I', "zunda interstitial"}}, 1},
        PacingCase{"NoInterstitialAnywhereShowsARewardedAdInstead", 5, true, AdFill::NoFill, AdFill::NoFill,
                   AdFill::Fill, {{0, 'I', "talvex rewarded"}}, 0},
        PacingCase{"WithoutAdditionNoInterstitialMeansNothing", 5, false, AdFill::NoFill, AdFill::Fail, AdFill::Fill,
                   {{0, 'I', "nothing"}}, 1},
        PacingCase{"ADirectRewardResetsTheCount", 5, true, AdFill::Fill, AdFill::Fill, AdFill::Fill,
                   {{0, 'I', "talvex interstitial"}, {6.2, 'I', "talvex interstitial"}, {12.4, 'R', "talvex rewarded"},
                    {18.6, 'I', "talvex interstitial"}},
                   1},
        PacingCase{"NoRewardedAdAnywhereMeansNothingForARewardRequest", 5, true, AdFill::Fill, AdFill::Fill,
                   AdFill::NoFill, {{0, 'R', "nothing"}, {3.2, 'I', "talvex interstitial"}}, 1}),
    [](const ::testing::TestParamInfo<PacingCase>& p) { return std::string(p.param.name); });

// --- Single behaviours -------------------------------------------------------------------------

TEST_F(AdsTest, TheRemoteSwitchBlocksInterstitialsButNotRewardedAds) {
    // The switch lives in the record's remoteConfig, so this test needs the record.
    Start(true);
    GameController::Instance->_player->remoteConfig.ShowInter = false;
    LogCapture log;
    ads->ShowInter("Level_fail");
    Run(0.2);
    EXPECT_EQ(Showing(), "nothing");
    // A request stopped by the switch is not counted, unlike one that passes and finds no ad.
    EXPECT_EQ(ads->adCount, 0);
    EXPECT_TRUE(log.Contains("------ Remote config not show interstitial"));
    ads->ShowReward("Revive");
    Run(0.2);
    EXPECT_EQ(Showing(), "talvex rewarded");
}

TEST_F(AdsTest, TheRecordsDurationBetweenAdsPacesAndTheRecordsLevelIsLogged) {
    Start(true);
    PlayerModel& player = *GameController::Instance->_player;
    player.remoteConfig.DurationBetweenAds = 20.0f;
    player.currentLevel = 7;
    ads->ShowInter("Level_complete");
    Run(3.0);
    EXPECT_FALSE(ads->IsDuration());
    // Brings the total to 21.5 s. The ad ends at about 1 s and the 20 s pause at about 21 s.
    Run(18.5);
    EXPECT_TRUE(ads->IsDuration());
    auto it = std::find_if(analytics->events().begin(), analytics->events().end(),
                           [](const auto& e) { return e.name == "Ad_inters_show_Success"; });
    ASSERT_NE(it, analytics->events().end());
    auto level = std::find_if(it->parameters.begin(), it->parameters.end(), [](const auto& p) { return p.name == "Level"; });
    ASSERT_NE(level, it->parameters.end());
    // The level is logged as text; std::get would throw if the parameter held another type.
    EXPECT_EQ(std::get<std::string>(level->value), "7");
}

TEST_F(AdsTest, AFullScreenAdFreezesTheGameAndCountsAsShown) {
    Start();
    EXPECT_EQ(ads->adsShown(), 0);
    ads->ShowReward("Ingame_magnet");
    Run(0.1);
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_TRUE(ads->isAdOnScreen());
    // The ad lasts 2 s and must end although timeScale is 0, so its length cannot depend on scaled
    // game time.
    Run(2.5);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FALSE(ads->isAdOnScreen());
    EXPECT_EQ(rewards, std::vector<bool>{true});
    EXPECT_EQ(ads->adsShown(), 1);
    EXPECT_EQ(ads->rewardedShown(), 1);
}

TEST_F(AdsTest, ARewardedAdClosedEarlyPaysNothing) {
    Start();
    ads->ShowReward("Revive");
    Run(0.5);
    // Closes the ad at about 0.5 s of its 2 s, before the reward is earned.
    mediation->CloseShowing();
    Run(0.1);
    // An early close is still reported, as false, so a listener waiting for the answer hears one.
    EXPECT_EQ(rewards, std::vector<bool>{false});
    EXPECT_EQ(Time::timeScale, 1.0f);
    // The mediation SDK loads its successor by itself.
    Run(1.0);
    EXPECT_TRUE(ads->IsRewardReady());
}

TEST_F(AdsTest, TheSecondNetworksRewardedAdCompletesEveryTimeAndReloads) {
    // With no rewarded ad from the mediation network, each request has to fall through to the
    // second one.
    mediationScript.formatFill[static_cast<size_t>(AdFormat::Rewarded)] = AdFill::NoFill;
    Start();
    for (int i = 0; i < 2; ++i) {
        ads->ShowReward("Claim_X3");
        Run(0.1);
        EXPECT_EQ(Showing(), "zunda rewarded");
        Run(3.0);
    }
    EXPECT_EQ(rewards, (std::vector<bool>{true, true}));
    // One load at start-up and one after each of the two ads.
    EXPECT_EQ(second->loadRequests(AdFormat::Rewarded), 3);
    EXPECT_EQ(Count("Ad_reward_show_Success"), 2);
    EXPECT_EQ(Count("Ad_reward_show_unavailable"), 2);  // the mediation SDK had none, twice
}

TEST_F(AdsTest, RewardWithNothingLoadedLeavesShowAdsSetReloadsAndReportsNothing) {
    // Sets the answer for the whole network rather than for one format.
    mediationScript.fill = AdFill::NoFill;
    secondScript.fill = AdFill::Fail;
    Start();
    EXPECT_FALSE(ads->IsRewardReady());
    // Read after Start, so the start-up load is left out and only the reload caused by the request
    // is measured below.
    int loads = second->loadRequests(AdFormat::Rewarded);
    ads->ShowReward("Revive");
    Run(1.0);
    EXPECT_TRUE(ads->showAds);
    // Nothing is reported here, not even false, unlike an ad closed early.
    EXPECT_TRUE(rewards.empty());
    EXPECT_FALSE(ads->isAdOnScreen());
    EXPECT_EQ(second->loadRequests(AdFormat::Rewarded), loads + 1);
    EXPECT_EQ(Count("Ad_reward_call_failed"), 3);  // talvex availability false, two zunda loads
    // The resume that follows shows no app-open ad: the flag is consumed.
    ads->ShowAppOpenAds();
    EXPECT_FALSE(ads->showAds);
    EXPECT_EQ(Count("Openad_show"), 0);
}

TEST_F(AdsTest, SecondNetworkLoadFailuresRetryOnTheBackupUnitOnlyForCodesThreeAndNine) {
    struct Case {
        int code;
        bool retries;
    };
    for (Case c : {Case{3, true}, Case{9, true}, Case{0, false}, Case{2, false}}) {
        SCOPED_TRACE(c.code);
        secondScript.fill = AdFill::Fail;
        secondScript.failCode = c.code;
        // The first answer comes at 0.7 s and a retry would be answered at 1.4 s, after Start's 1
        // s wait. The counts therefore show exactly one round of retrying.
        secondScript.loadDelay = 0.7;
        Start();
        // The start-up load, its answer at 0.7 s, then the backup request (not yet answered).
        EXPECT_EQ(second->loadRequests(AdFormat::Interstitial), c.retries ? 2 : 1);
        EXPECT_EQ(second->lastUnit(AdFormat::Interstitial), c.retries ? ads->interbak_android : ads->inter_android);
        // Each turn needs a controller of its own. One left alive would make the next one remove
        // itself as a duplicate, so the destruction gets a few frames and is checked before going
        // on.
        Destroy(&ads->gameObject());
        Run(0.1);
        ASSERT_FALSE(AdsController::Instance);
    }
}

TEST_F(AdsTest, UnitsComeFromTheSettingsFile) {
    Start();
    EXPECT_EQ(ads->inter_android, "zunda-demo/interstitial");
    EXPECT_EQ(ads->interbak_android, "zunda-demo/interstitial-backup");
    // Read from the network's side, which shows that the configured unit reaches the load request.
    EXPECT_EQ(second->lastUnit(AdFormat::Rewarded), "zunda-demo/rewarded");
}

TEST_F(AdsTest, ASecondRequestWhileAnAdIsUpShowsNoSecondAdAndPaysOnce) {
    Start();
    ads->ShowReward("Revive");
    ads->ShowReward("Revive");  // a second tap before the ad came up
    Run(0.1);
    // The first two requests came in one frame, before the ad was up; this one and the
    // interstitial arrive while it is showing.
    ads->ShowReward("Revive");
    ads->ShowInter("Fail_retry");
    Run(3.0);
    EXPECT_EQ(rewards, std::vector<bool>{true});
    // Summed over both networks, since a repeated request could otherwise slip through to the
    // second one unnoticed.
    EXPECT_EQ(mediation->shows(AdFormat::Rewarded) + second->shows(AdFormat::Rewarded), 1);
    EXPECT_EQ(second->shows(AdFormat::Interstitial) + mediation->shows(AdFormat::Interstitial), 0);
}

TEST_F(AdsTest, AnswersAfterTheListenersSceneOrTheControllerEndedAreHarmless) {
    Start();
    GameObject* popup = GameObject::Create("pupReviveAds");
    int paid = 0;
    // This listener is bound to the popup and must go silent with it, while the fixture's unbound
    // listener still gets its answer.
    ads->onRewardComplete.Add(popup, [&paid](bool) { ++paid; });
    ads->ShowReward("Revive");
    Run(0.1);
    Destroy(popup);  // the scene of the popup ends while the ad plays
    Run(3.0);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(rewards, std::vector<bool>{true});

    ads->ShowReward("Revive");
    Run(0.1);
    // Ends the controller in the middle of an ad, which must also undo the freeze.
    Destroy(&ads->gameObject());
    Run(0.1);
    EXPECT_FALSE(AdsController::Instance);
    // Nobody drives the networks any more; the game was let go when the controller went.
    EXPECT_EQ(Time::timeScale, 1.0f);
    // Closes the ad when its controller is gone; the list must keep the single entry from the
    // first ad.
    mediation->CloseShowing();
    Run(0.1);
    EXPECT_EQ(rewards.size(), 1u);
}

TEST_F(AdsTest, ASecondControllerRemovesItself) {
    Start();
    GameObject* copy = BuildAdsController();
    // The reference turns false once the object is destroyed, which the raw pointer could not
    // show.
    Ref<GameObject> ref(copy);
    Run(0.1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(AdsController::Instance.get(), ads);
}

TEST_F(AdsTest, TheFallbackPathLogsItsEventsInOrder) {
    mediationScript.formatFill[static_cast<size_t>(AdFormat::Interstitial)] = AdFill::NoFill;
    Start(true);
    // Drops the events of the start-up loads, so the list begins with the request.
    analytics->Clear();
    ads->ShowInter("");
    Run(2.0);
    std::vector<std::string> names = analytics->names();
    std::vector<std::string> expected = {"Ad_inters_show_Active", "Ad_inters_show_unavailable", "Ad_inters_show_Active",
                                         "Ad_inters_call", "Ad_inters_show_Success"};
    ASSERT_GE(names.size(), expected.size());
    // Only the first five are compared, as later reloads may add more. The first pair is the
    // mediation network without an ad, the second Active is the fallback, the call is the
    // mediation network's new load, and Success is the fallback's ad.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), expected);
    // The mediation SDK is asked for a new one at once, the second network once its ad closed.
    EXPECT_EQ(Count("Ad_inters_call"), 2);
}

}  // namespace
