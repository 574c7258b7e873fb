/*
 * Starts the outside services along two separate chains. The first, from Awake, starts the social
 * SDK and then the mediation SDK. The second, from Start, runs in a fixed order: dependency check,
 * default analytics instance, ad logging, remote defaults, fetch, activation, copy into the player
 * record. Its asynchronous steps continue through a post to the main thread, and a failed check or
 * fetch ends it there, leaving the record's values as they were.
 */
#include "services/Tracking.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdsController.h"
#include "core/GameController.h"
#include "core/record/RemoteConfig.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/AnalyticsApp.h"
#include "platform/MainThread.h"
#include "platform/MediationStartup.h"
#include "platform/RemoteConfigService.h"
#include "platform/SocialSdk.h"

using platform::MainThreadDispatcher;
using platform::RemoteConfigService;

namespace {

// Every key with the kind its readers take, in the order of the remote defaults; the values
// are those of a new record.
std::vector<std::pair<std::string, platform::RemoteDefault>> RemoteDefaults() {
    // The braces around the integers forbid narrowing, so a field changed to a floating type stops
    // the build instead of silently losing its fraction.
    const RemoteConfig d{};
    return {
        {"DurationBetweenAds", static_cast<double>(d.DurationBetweenAds)},
        {"StartCar", std::int64_t{d.StartCar}},
        {"ReviveFree", std::int64_t{d.ReviveFree}},
        {"ShowInterGarage", std::int64_t{d.ShowInterGarage}},
        {"ShowInterRoute", std::int64_t{d.ShowInterRoute}},
        {"InitGold", std::int64_t{d.InitGold}},
        {"BaseGold", std::int64_t{d.BaseGold}},
        {"CoinGold", std::int64_t{d.CoinGold}},
        {"NumberRevive", std::int64_t{d.NumberRevive}},
        {"DelayInter", std::int64_t{d.DelayInter}},
        {"NumberComplete", std::int64_t{d.NumberComplete}},
        {"ShowInter", d.ShowInter},
    };
}

// The cast does not clamp: a number outside the 32-bit range comes out as a different number, not
// as the nearest limit.
std::int32_t Int32(const RemoteConfigService& service, std::string_view key) {
    return static_cast<std::int32_t>(service.GetValue(key).LongValue());
}

}  // namespace

void Tracking::Awake() { InitComponent(); }

void Tracking::Start() { InitializeAnalyticsAndStart(); }

void Tracking::InitComponent() {
    // Comes first because the mediation part below can return early; missing settings or an empty
    // key must not cost the social start-up.
    InitSocial();
    auto settings = platform::MediationStartup::LoadSettings();
    if (!settings) return;
    if (settings->androidAppKey.empty()) {
        engine::Debug::LogWarning("The mediation initializer cannot initialize without an application key");
        return;
    }
    platform::MediationStartup::Init(settings->androidAppKey);
}

void Tracking::InitSocial() {
    // A Tracking object created while the SDK is already up, for example by a later scene, only
    // reports the activation and registers no second callback.
    if (platform::SocialSdk::IsInitialized()) {
        platform::SocialSdk::ActivateApp();
        return;
    }
    // The SDK may call back after the scene has gone, so the callback tests this reference on each
    // call.
    engine::Ref<Tracking> self(this);
    platform::SocialSdk::Init([] {}, [self](bool isGameShown) {
        if (auto t = self) t->OnHideGame(isGameShown);
    });
}

// False freezes scaled time at 0; true sets the scale to 1 outright, whatever it was before.
void Tracking::OnHideGame(bool isGameShown) { engine::Time::timeScale = isGameShown ? 1.0f : 0.0f; }

void Tracking::InitializeAnalyticsAndStart() {
    engine::Ref<Tracking> self(this);
    platform::AnalyticsApp::CheckAndFixDependenciesAsync([self](int status) {
        MainThreadDispatcher::Post([self, status] {
            if (status != platform::AnalyticsApp::kAvailable) {
                engine::Debug::LogError(
                    fmt::format("Could not resolve all analytics dependencies: {}", status));
                return;
            }
            platform::AnalyticsApp::GetDefaultInstance();
            // Depends on the default instance made just above, but not on this object: ad logging
            // starts even if the scene has gone by now.
            if (auto ads = AdsController::Instance) ads->InitLog();
            if (auto t = self) t->InitializeAnalytics();
        });
    });
}

// Defaults go in before the fetch, and even when there is no source to fetch from, so the keys
// SetAllKeys reads are registered first.
void Tracking::InitializeAnalytics() {
    RemoteConfigService::Current()->SetDefaults(RemoteDefaults());
    FetchDataAsync();
}

void Tracking::FetchDataAsync() {
    auto service = RemoteConfigService::Current();
    // Without a source the values saved in the record by earlier launches stay in force.
    if (!service->hasSource()) return;
    // A weak pointer, so that a waiting callback does not keep the service alive; if the service
    // is gone by then, the chain simply ends.
    std::weak_ptr<RemoteConfigService> weak = service;
    service->FetchAsync([weak] {
        MainThreadDispatcher::Post([weak] {
            if (auto s = weak.lock()) FetchComplete(s);
        });
    });
}

void Tracking::FetchComplete(const std::shared_ptr<RemoteConfigService>& service) {
    const platform::FetchInfo info = service->Info();
    switch (info.status) {
        case platform::LastFetchStatus::Success: {
            std::weak_ptr<RemoteConfigService> weak = service;
            // Fetched values count only once activated, so the copy waits for this callback. Its
            // bool is ignored: the record is filled whatever activation reports.
            service->ActivateAsync([weak](bool) {
                MainThreadDispatcher::Post([weak] {
                    if (auto s = weak.lock()) SetAllKeys(*s);
                });
            });
            break;
        }
        // Failure reasons other than the two below end without a log line.
        case platform::LastFetchStatus::Failure:
            if (info.failureReason == platform::FetchFailureReason::Throttled) {
                engine::Debug::Log(fmt::format("Fetch throttled until {:%Y-%m-%dT%H:%M:%SZ}",
                                               std::chrono::floor<std::chrono::seconds>(info.throttledEndTime)));
            } else if (info.failureReason == platform::FetchFailureReason::Error) {
                // The previous values stay; the cause goes with the one line a maintainer reads.
                std::string line = "Fetch failed for unknown reason";
                if (!info.failureDetail.empty())
                    line += fmt::format(" ({}: {})", service->source(), info.failureDetail);
                engine::Debug::LogWarning(line);
            }
            break;
        case platform::LastFetchStatus::Pending:
            engine::Debug::Log("Latest Fetch call still pending.");
            break;
    }
}

// Needs a live controller with a player; without either, nothing is copied. The work is done on a
// copy of the record's settings, so fields not assigned here keep their values.
void Tracking::SetAllKeys(const RemoteConfigService& service) {
    auto gc = GameController::Instance;
    if (!gc || !gc->_player) return;
    RemoteConfig rc = gc->_player->remoteConfig;
    rc.DurationBetweenAds = static_cast<float>(service.GetValue("DurationBetweenAds").DoubleValue());
    rc.InitGold = Int32(service, "InitGold");
    rc.BaseGold = Int32(service, "BaseGold");
    rc.CoinGold = Int32(service, "CoinGold");
    rc.NumberRevive = Int32(service, "NumberRevive");
    rc.StartCar = Int32(service, "StartCar");
    rc.ReviveFree = Int32(service, "ReviveFree");
    rc.ShowInterGarage = Int32(service, "ShowInterGarage");
    rc.ShowInterRoute = Int32(service, "ShowInterRoute");
    rc.DelayInter = Int32(service, "DelayInter");
    rc.NumberComplete = Int32(service, "NumberComplete");
    const platform::ConfigValue showInter = service.GetValue("ShowInter");
    // An empty text leaves the saved choice alone. Otherwise the number decides: 1 or 2 gives
    // true, 0 or -1 gives false.
    if (!showInter.StringValue().empty()) rc.ShowInter = static_cast<std::int32_t>(showInter.LongValue()) > 0;
    gc->_player->remoteConfig = rc;
}
