// Service start-up and the remote configuration: the fetch from a file or a local HTTP
// server, each failure keeping the previous values with one log line, and the start-up of the
// social, mediation and analytics stand-ins.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "core/CoreWorld.h"
#include "engine/Time.h"
#include "platform/AnalyticsApp.h"
#include "platform/MainThread.h"
#include "platform/MediationStartup.h"
#include "platform/RemoteConfigService.h"
#include "platform/SocialSdk.h"
#include "services/ATTHelper.h"
#include "services/Tracking.h"
#include "support/LocalHttpServer.h"

namespace {

using platform::RemoteConfigService;
using testing_support::LocalHttpServer;

// Runs the real Tracking component in a small game world and watches the player's remote
// configuration and the log. A test boots a record, starts Tracking with a source, then runs
// frames until the answer has been applied or a failure logged.
class RemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These services keep static state, so answers or start-up marks left by an earlier test
        // would change what this one sees.
        platform::MainThreadDispatcher::Clear();
        platform::SocialSdk::Reset();
        platform::AnalyticsApp::Reset();
        platform::MediationStartup::Reset();
    }
    void TearDown() override {
        // Lets go of the service first, then clears the dispatcher, so answers still queued do not
        // run in the next test.
        RemoteConfigService::Use(nullptr);
        platform::MainThreadDispatcher::Clear();
        platform::AnalyticsApp::Reset();
    }

    // Boots the record and sets remote values that differ from the defaults, so a test sees
    // whether a fetch replaced them.
    PlayerModel& BootWithPreviousValues() {
        GameController& gc = core.Boot();
        // A reference, so the assignments below change the player's own record.
        RemoteConfig& rc = gc._player->remoteConfig;
        rc.NumberRevive = 7;
        rc.ShowInter = true;
        rc.DurationBetweenAds = 9.0f;
        rc.ShowInterRoute = 4;
        // A copy taken after the changes; tests compare against it to show that a failed fetch
        // altered nothing.
        previous = rc;
        return *gc._player;
    }

    void StartTracking(const std::string& source, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        // The service has to be in place before the component is added, because Tracking starts
        // the fetch from whichever service is current.
        RemoteConfigService::Use(std::make_shared<RemoteConfigService>(source, timeout));
        engine::GameObject::Create("Tracking")->AddComponent<Tracking>();
    }

    // Runs frames, draining the service answers as the game loop does, until `done` or a
    // generous deadline (a wait for another process, not a measurement).
    bool RunUntil(const std::function<bool()>& done) {
        // Uses the steady clock, so a change of the system time cannot cut the wait short or
        // stretch it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // Answers arrive through the dispatcher and take effect only when it is drained, so
            // done is asked after both the drain and the frame.
            platform::MainThreadDispatcher::Drain();
            core.world.Frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Callers wrap this in ASSERT_TRUE, so a wait that runs out ends the test.
        return false;
    }

    // Counts failed fetches since the log was last cleared, whatever their cause.
    size_t FailureLines() const {
        size_t n = 0;
        for (const engine::LogEntry& e : core.log.entries())
            if (e.message.starts_with("Fetch failed for unknown reason")) ++n;
        return n;
    }

    core_test::CoreWorld core;
    RemoteConfig previous;
};

TEST_F(RemoteConfigTest, AGoodDocumentOverHttpReplacesTheValuesAndTheRestFallBackToDefaults) {
    LocalHttpServer server;
    // Stops the test early, as the wait below could otherwise only run into its deadline.
    ASSERT_TRUE(server.running()) << "python3 could not start the test server";
    PlayerModel& player = BootWithPreviousValues();
    StartTracking(server.Url("/good.json"));

    // The record starts at 7, so reaching 2 proves that the document was applied; the other values
    // are checked after that.
    ASSERT_TRUE(RunUntil([&] { return player.remoteConfig.NumberRevive == 2; }));
    EXPECT_FALSE(player.remoteConfig.ShowInter);
    EXPECT_FLOAT_EQ(player.remoteConfig.DurationBetweenAds, 3.0f);
    // A key the document does not name takes the default, not the value from before.
    EXPECT_EQ(player.remoteConfig.ShowInterRoute, 1);
    EXPECT_EQ(FailureLines(), 0u);
    // A successful start also creates the analytics instance.
    EXPECT_TRUE(platform::AnalyticsApp::DefaultInstanceCreated());
}

TEST_F(RemoteConfigTest, EachBadAnswerKeepsThePreviousValuesAndLogsOneLine) {
    LocalHttpServer server;
    ASSERT_TRUE(server.running());
    struct Case {
        const char* path;
        const char* cause;
    };
    // Covers an answer that comes too late, two HTTP errors, a value of the wrong type and a body
    // that is not JSON. The cause text is compared word for word inside the log line.
    const Case cases[] = {
        {"/slow.json", "timed out after 300 ms"},
        {"/error.json", "HTTP 500"},
        {"/wrong.json", "\"NumberRevive\" is not a 32-bit integer"},
        {"/notjson", "the document is not JSON"},
        {"/missing.json", "HTTP 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Without this the line of the case before would end the wait at once and raise the count
        // to 2.
        core.log.Clear();
        // Boots again for each case, so every one starts from the same changed values.
        PlayerModel& player = BootWithPreviousValues();
        // The short timeout keeps the slow case quick, and its 300 ms appears in the expected
        // message.
        StartTracking(server.Url(c.path), std::chrono::milliseconds(300));
        ASSERT_TRUE(RunUntil([&] { return FailureLines() > 0; }));
        // A few more frames give a second line for the same failure the chance to appear before
        // the count is checked.
        core.world.Frames(3);
        EXPECT_EQ(FailureLines(), 1u);
        const std::string expected =
            "Fetch failed for unknown reason (" + server.Url(c.path) + ": " + c.cause + ")";
        EXPECT_TRUE(core.log.Contains(engine::LogLevel::Warning, expected)) << expected;
        EXPECT_EQ(player.remoteConfig, previous);
        // The record in the store still loads.
        EXPECT_NO_THROW(core_test::StoredRecord());
    }
}

TEST_F(RemoteConfigTest, AnUnreachableServerAndAMissingFileEachLogOneLine) {
    PlayerModel& player = BootWithPreviousValues();
    // Nothing listens on port 1 of the loopback address.
    StartTracking("http://127.0.0.1:1/config.json", std::chrono::milliseconds(500));
    ASSERT_TRUE(RunUntil([&] { return FailureLines() > 0; }));
    EXPECT_EQ(player.remoteConfig, previous);

    // The first failure is already in the log, so the next wait would end before the second fetch
    // had answered.
    core.log.Clear();
    // A source without an HTTP address is read as a file path.
    StartTracking((core.world.saveDir() / "none.json").string());
    ASSERT_TRUE(RunUntil([&] { return FailureLines() > 0; }));
    EXPECT_TRUE(core.log.Contains(engine::LogLevel::Warning, "Fetch failed for unknown reason (" +
                                                                 (core.world.saveDir() / "none.json").string() +
                                                                 ": no such file)"));
    EXPECT_EQ(player.remoteConfig, previous);
}

TEST_F(RemoteConfigTest, AFileDocumentAcceptsTextValuesAndAnEmptyShowInterLeavesItAlone) {
    PlayerModel& player = BootWithPreviousValues();
    // The boot helper left this true. Turning it off makes the check below tell an untouched value
    // from one switched on by the empty text.
    player.remoteConfig.ShowInter = false;
    const auto file = core.world.saveDir() / "remote.json";
    // The stream is a temporary, closed at the end of this statement, so the whole document is on
    // disk before the fetch starts. The numbers are given as text, and the unknown key with an
    // array must not cause a refusal.
    std::ofstream(file) << R"({"NumberRevive": "3", "ShowInter": "", "DurationBetweenAds": "2.5", "Unknown": [1]})";
    StartTracking(file.string());

    ASSERT_TRUE(RunUntil([&] { return player.remoteConfig.NumberRevive == 3; }));
    EXPECT_FALSE(player.remoteConfig.ShowInter);
    EXPECT_FLOAT_EQ(player.remoteConfig.DurationBetweenAds, 2.5f);
}

TEST_F(RemoteConfigTest, ValuesBeyondThirtyTwoBitsAndNonObjectsAreRefused) {
    RemoteConfigService service;
    // The parser is tried directly, without a fetch. The defaults name the keys with an integer, a
    // boolean and a floating-point value, matching the three kinds of error text below.
    service.SetDefaults({{"NumberRevive", std::int64_t{10}}, {"ShowInter", true}, {"DurationBetweenAds", 0.0}});
    std::map<std::string, std::string> values;
    // 4294967298 is 2 to the power of 32 plus 2, so cutting it to 32 bits would quietly give 2. It
    // has to be refused instead.
    EXPECT_EQ(service.ParseDocument(R"({"NumberRevive": 4294967298})", values),
              std::optional<std::string>("\"NumberRevive\" is not a 32-bit integer"));
    EXPECT_EQ(service.ParseDocument(R"([1, 2])", values),
              std::optional<std::string>("the document is not a JSON object"));
    EXPECT_EQ(service.ParseDocument(R"({"ShowInter": "maybe"})", values),
              std::optional<std::string>("\"ShowInter\" is not true, false or an integer"));
    // A JSON null counts as a wrong type, not as a key left out.
    EXPECT_EQ(service.ParseDocument(R"({"DurationBetweenAds": null})", values),
              std::optional<std::string>("\"DurationBetweenAds\" is not a number"));
    // No error text means the document was accepted. The whole number 2.0 passes as an integer and
    // is stored as "2", and 0 is allowed for a boolean.
    EXPECT_EQ(service.ParseDocument(R"({"NumberRevive": 2.0, "ShowInter": 0})", values), std::nullopt);
    EXPECT_EQ(values["NumberRevive"], "2");
    EXPECT_EQ(values["ShowInter"], "0");
}

TEST_F(RemoteConfigTest, WithoutASourceNothingIsFetchedAndTheRecordKeepsItsValues) {
    PlayerModel& player = BootWithPreviousValues();
    StartTracking("");
    // There is no answer to wait for, so a fixed number of frames and one drain stand in for
    // RunUntil.
    core.world.Frames(5);
    platform::MainThreadDispatcher::Drain();
    EXPECT_EQ(player.remoteConfig, previous);
    EXPECT_EQ(FailureLines(), 0u);
    EXPECT_FALSE(RemoteConfigService::Current()->Info().fetched);
}

TEST_F(RemoteConfigTest, UnavailableAnalyticsStopsTheStartUpWithOneError) {
    BootWithPreviousValues();
    // Has to be set before Tracking starts, since the start-up asks for this status.
    platform::AnalyticsApp::SetDependencyStatus(2);
    StartTracking((core.world.saveDir() / "never.json").string());
    // Frames and drains alternate because the start-up may need both: a frame to run the component
    // and a drain to deliver an answer, which can lead to more work.
    core.world.Frame();
    platform::MainThreadDispatcher::Drain();
    core.world.Frames(3);
    platform::MainThreadDispatcher::Drain();
    EXPECT_TRUE(core.log.Contains(engine::LogLevel::Error, "Could not resolve all analytics dependencies: 2"));
    // The start-up stops before the fetch, so the service has nothing and the default instance is
    // not created.
    EXPECT_FALSE(RemoteConfigService::Current()->Info().fetched);
    EXPECT_FALSE(platform::AnalyticsApp::DefaultInstanceCreated());
}

TEST_F(RemoteConfigTest, StartUpInitialisesTheSocialAndMediationSdksOnce) {
    core.Boot();
    // Set before the component is added, because the key is read during its start-up.
    engine::Resources::SetTextOverride("Ads/MediationSettings", R"({"androidAppKey": "studio-key"})");
    engine::GameObject::Create("Tracking")->AddComponent<Tracking>();
    EXPECT_TRUE(platform::SocialSdk::IsInitialized());
    EXPECT_EQ(platform::MediationStartup::appKey(), "studio-key");
    // The first start initialises the SDK and does not count as an activation.
    EXPECT_EQ(platform::SocialSdk::activations(), 0);

    // The next start finds the social SDK up and reports an activation; the SDK's own screens
    // freeze and release the game.
    engine::GameObject::Create("Tracking")->AddComponent<Tracking>();
    EXPECT_EQ(platform::SocialSdk::activations(), 1);
    platform::SocialSdk::NotifyGameShown(false);
    // A time scale of 0 freezes the game while it is hidden; showing it again brings back 1.
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    platform::SocialSdk::NotifyGameShown(true);
    EXPECT_EQ(engine::Time::timeScale, 1.0f);

    // Makes mediation count as not started, so the next Tracking tries again, this time with an
    // empty key. That leaves it uninitialised with a warning.
    platform::MediationStartup::Reset();
    engine::Resources::SetTextOverride("Ads/MediationSettings", R"({"androidAppKey": ""})");
    engine::GameObject::Create("Tracking")->AddComponent<Tracking>();
    EXPECT_FALSE(platform::MediationStartup::IsInitialized());
    EXPECT_TRUE(core.log.Contains(engine::LogLevel::Warning,
                                  "The mediation initializer cannot initialize without an application key"));
}

TEST_F(RemoteConfigTest, TheTrackingAuthorisationCheckEndsAfterOneFrame) {
    auto* att = engine::GameObject::Create("ATT")->AddComponent<ATTHelper>();
    // Adding the component does not finish the check by itself; frames have to run first.
    EXPECT_FALSE(att->checked());
    core.world.Frames(2);
    EXPECT_TRUE(att->checked());
}

}  // namespace
