// The window's demo ad network: its overlay, its countdown, its close button and its settings.

#include "platform/DemoAdNetwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace platform;

namespace {

// Drives a demo network by hand and turns each listener callback into one line of events, so a
// test can compare the whole sequence and its order, not just that some callback arrived.
class DemoAdTest : public ::testing::Test {
protected:
    void SetUp() override {
        AdListener l;
        l.loaded = [this](AdFormat f) { events.push_back("loaded " + std::string(AdFormatName(f))); };
        l.opened = [this](AdFormat f) { events.push_back("opened " + std::string(AdFormatName(f))); };
        l.earned = [this](AdFormat f, const AdReward&) { events.push_back("earned " + std::string(AdFormatName(f))); };
        l.closed = [this](AdFormat f) { events.push_back("closed " + std::string(AdFormatName(f))); };
        l.showFailed = [this](AdFormat f, const AdError& e) {
            events.push_back("showFailed " + std::string(AdFormatName(f)) + " " + std::to_string(e.code));
        };
        network.SetListener(l);
        // A load takes half a second here, so the Run(0.6) after each Load is enough to finish it.
        network.script.loadDelay = 0.5;
        network.script.rewardedSeconds = 3.0;
    }

    // Frames of real time, advancing the network as its owner does.
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame instead of cutting off: 0.6 s gives 36 frames
        // even if the product lands just under 36.
        int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            network.Update(1.0 / 60.0);
            world.Frame();
        }
    }

    // Gives "?" when the object or its Text is missing, so the comparison fails with a readable
    // mismatch instead of a null access. The overlay itself must exist, as it is used before any
    // check.
    std::string TextOf(const char* path) const {
        Transform* t = network.overlay()->transform().Find(path);
        return t && t->gameObject().GetComponent<Text>() ? t->gameObject().GetComponent<Text>()->text : "?";
    }

    // Members are destroyed in reverse order, so the network goes before the world it was running
    // in.
    testing_support::TestWorld world;
    DemoAdNetwork network{"talvex"};
    std::vector<std::string> events;
};

TEST_F(DemoAdTest, ARewardedAdShowsAnOverlayCountsDownAndPaysAtItsEnd) {
    network.Load(AdFormat::Rewarded, "unit");
    Run(0.6);
    ASSERT_TRUE(network.IsReady(AdFormat::Rewarded));
    network.Show(AdFormat::Rewarded);
    ASSERT_NE(network.overlay(), nullptr);
    auto* canvas = network.overlay()->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, DemoAdNetwork::kSortingOrder);
    // Compares addresses: the overlay must sit in the persistent scene itself.
    EXPECT_EQ(&network.overlay()->scene(), &SceneManager::PersistentScene());
    EXPECT_EQ(TextOf("Card/Title"), "Advertisement");
    EXPECT_EQ(TextOf("Card/Countdown"), "Reward in 3 s");
    // 1.8 s are left of the 3 and the label says 2, so the part second is not cut off.
    Run(1.2);
    EXPECT_EQ(TextOf("Card/Countdown"), "Reward in 2 s");
    // This makes 3.2 s in all, past the end of the ad. The reward has to be reported before the
    // close.
    Run(2.0);
    EXPECT_EQ(network.overlay(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded rewarded", "opened rewarded", "earned rewarded", "closed rewarded"}));
}

TEST_F(DemoAdTest, TheCloseButtonEndsTheAdAtOnceWithoutTheReward) {
    network.Load(AdFormat::Rewarded, "unit");
    Run(0.6);
    network.Show(AdFormat::Rewarded);
    // Only 0.5 s of the 3 s have passed, so no reward is due when the button is pressed.
    Run(0.5);
    Transform* close = network.overlay()->transform().Find("Close");
    ASSERT_NE(close, nullptr);
    // Invokes the button's event directly, so the test needs no pointer input or layout.
    close->gameObject().GetComponent<Button>()->onClick.Invoke();
    Run(0.1);
    EXPECT_FALSE(network.isShowing());
    EXPECT_EQ(events, (std::vector<std::string>{"loaded rewarded", "opened rewarded", "closed rewarded"}));
    Run(0.1);
    // The overlay is checked a few frames after isShowing, which leaves its removal room to come
    // later than the end of the ad.
    EXPECT_EQ(network.overlay(), nullptr);
}

TEST_F(DemoAdTest, ShowingWithNothingLoadedFailsWithoutAnOverlay) {
    // With no Load before it, the request ends in showFailed alone: neither opened nor closed is
    // reported.
    network.Show(AdFormat::Interstitial);
    Run(0.1);
    EXPECT_EQ(network.overlay(), nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"showFailed interstitial 1"});
}

TEST_F(DemoAdTest, ABannerAskedForShowsOnceLoadedAndGoesWhenHidden) {
    network.Load(AdFormat::Banner, "banner");
    // The wish to see the banner is remembered while the load is running, so it appears later
    // without a second call.
    network.SetBannerVisible(true);
    EXPECT_EQ(network.bannerView(), nullptr) << "nothing to show before it has loaded";
    Run(0.6);
    ASSERT_NE(network.bannerView(), nullptr);
    EXPECT_EQ(network.bannerView()->GetComponent<Canvas>()->sortingOrder, DemoAdNetwork::kBannerSortingOrder);
    network.SetBannerVisible(false);
    // No frame runs in between: hiding must take the view away within the call.
    EXPECT_EQ(network.bannerView(), nullptr);
}

TEST_F(DemoAdTest, SettingsOverrideTheScriptAndBadValuesAreLoggedAndIgnored) {
    AdScript script;
    LogCapture log;
    ReadAdScript(R"({"networks":{"zunda":{"fill":"nofill","loadDelay":2.5,"noFillCode":9,"rewardedSeconds":-1,
                    "failCode":"x","showFails":true}}})",
                 "zunda", script);
    EXPECT_EQ(script.fill, AdFill::NoFill);
    EXPECT_EQ(script.loadDelay, 2.5);
    EXPECT_EQ(script.noFillCode, 9);
    EXPECT_TRUE(script.showFails);
    // A refused value costs only its own setting, and the good ones beside it still apply.
    // Comparing with a fresh AdScript keeps the check right if the default changes.
    EXPECT_EQ(script.rewardedSeconds, AdScript{}.rewardedSeconds);
    EXPECT_EQ(script.failCode, AdScript{}.failCode);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Ad network settings of zunda: 'rewardedSeconds' must be a number of at least 0.5"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Ad network settings of zunda: 'failCode' must be a whole number"));

    AdScript untouched;
    // Text that does not parse leaves the script as it was passed in.
    ReadAdScript("{not json", "zunda", untouched);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Ad network settings are not a JSON object; the defaults apply"));
    EXPECT_EQ(untouched.fill, AdFill::Fill);
}

}  // namespace
