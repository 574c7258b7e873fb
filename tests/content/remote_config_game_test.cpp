// A remote configuration served over HTTP reaches the game: NumberRevive 2 and ShowInter false
// cut the revive offers of a level to two and stop interstitials, where the defaults offer ten
// and show them.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "ContentWorld.h"
#include "ads/AdsController.h"
#include "platform/MainThread.h"
#include "platform/RemoteConfigService.h"
#include "support/LocalHttpServer.h"

using namespace engine;

namespace {

struct Outcome {
    int interstitials = 0;
    int offersBeforeFail = 0;
};

// Boots the game with the remote configuration from `source` (none when empty), waits for the
// fetch, then asks for an interstitial and counts the revive offers a level makes before it fails.
Outcome Play(const std::string& source) {
    platform::MainThreadDispatcher::Clear();
    platform::RemoteConfigService::Use(std::make_shared<platform::RemoteConfigService>(source));
    content_test::ContentWorld w;
    PopupLink::standIn = [](popup) {};
    PlayerModel& player = w.Boot();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!source.empty() && player.remoteConfig.NumberRevive != 2 && std::chrono::steady_clock::now() < deadline) {
        platform::MainThreadDispatcher::Drain();
        w.world.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The ads load in the first seconds.
    w.StepUntil([] { return AdsController::Instance && AdsController::Instance->IsInterReady(); }, 10.0f);
    Outcome out;
    AdsController::Instance->ShowInter("Level_complete");
    w.world.Step(0.5f);
    out.interstitials = AdsController::Instance->interstitialsShown();
    w.StepUntil([] { return !AdsController::Instance->isAdOnScreen(); }, 60.0f);

    player.currentLevel = 1;
    w.world.Load("MainScene");
    w.world.Frame();
    LevelController& level = *LevelController::Instance;
    for (int i = 0; i < 20 && level.state() != LevelState::Failed; ++i) {
        level.ShowRevive();
        if (level.state() != LevelState::Failed) ++out.offersBeforeFail;
    }
    platform::RemoteConfigService::Use(nullptr);
    return out;
}

TEST(RemoteConfigInGame, NumberReviveAndShowInterFromTheServerChangeTheGame) {
    testing_support::LocalHttpServer server;
    ASSERT_TRUE(server.running());
    const Outcome defaults = Play("");
    EXPECT_EQ(defaults.interstitials, 1);
    EXPECT_EQ(defaults.offersBeforeFail, 10);

    const Outcome remote = Play(server.Url("/good.json"));
    EXPECT_EQ(remote.interstitials, 0);
    EXPECT_EQ(remote.offersBeforeFail, 2);
}

}  // namespace
