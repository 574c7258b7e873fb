#pragma once
// The one place where the game loads, shows and paces advertisements. It drives the ad mediation
// SDK (first choice for interstitials and rewarded videos, and the bottom banner) and the second
// network (fallback interstitial and rewarded ad, the app-open ad, a medium-rectangle banner),
// both reached through platform::AdNetworks. Game code asks for an interstitial at a placement
// (ShowInter) or for a rewarded ad (ShowReward) and hears how a rewarded ad ended through
// onRewardComplete; which reward it pays is the caller's business (GameController::adType).
//
// While a full-screen interstitial or rewarded ad is on screen the game is frozen (time scale 0)
// and its sound paused; both come back when the ad closes. The controller lives for the whole
// run and survives scene loads; a second copy destroys itself.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Clock.h"
#include "engine/Object.h"
#include "platform/AdNetwork.h"

class LogController;

// A multicast event whose handlers may name the object they belong to: once that object is
// destroyed its handler is skipped, so a listener that forgot to unsubscribe cannot be called
// after its scene ended.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    int Add(const engine::Object* owner, Handler handler) {
        entries_.push_back({++next_, owner ? owner->lifeToken() : nullptr, owner != nullptr, std::move(handler)});
        return next_;
    }
    int Add(Handler handler) { return Add(nullptr, std::move(handler)); }
    void Remove(int id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    void Invoke(Args... args) {
        std::erase_if(entries_, [](const Entry& e) { return e.owned && !(e.life && *e.life); });
        auto copy = entries_;
        for (auto& e : copy)
            if (!e.owned || (e.life && *e.life)) e.handler(args...);
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<bool> life;
        bool owned;
        Handler handler;
    };
    int next_ = 0;
    std::vector<Entry> entries_;
};

class AdsController : public engine::Behaviour {
public:
    using TimePoint = engine::Clock::TimePoint;

    static inline engine::Ref<AdsController> Instance;

    // --- Settings (the unit identifiers come from data/Ads/AdNetworks.json) -----------------
    std::string mediationTag = "talvex";  // names the mediation SDK in log events
    std::string networkTag = "zunda";     // names the second network in log events
    bool useInterBak = true;              // retry the second network's interstitial on the backup unit
    std::string inter_android, interbak_android, inter_ios, interbak_ios;
    bool additionInter = true;  // no interstitial anywhere: show a rewarded ad in its place
    int interInteval = 5;       // every n-th paced interstitial request becomes a rewarded ad; 0 turns it off
    std::string reward_android, reward_ios;
    std::string mediationInterUnit = "DefaultInterstitial";
    std::string mediationRewardUnit = "DefaultRewardedVideo";
    std::string mediationBannerUnit = "DefaultBanner";
    // App-open ad and banners.
    bool useAppOpen = true;
    bool useAppOpenBak = true;
    std::string openad_android, openadbak_android, openad_ios, openadbak_ios;
    bool useNetworkBanner = false;
    std::string banner_android, banner_ios;

    // --- Run-time state ---------------------------------------------------------------------
    // When the last paced ad closed (local clock); the minimum means none has closed yet.
    TimePoint lastAdTime = TimePoint::min();
    bool grantReward = false;  // the rewarded ad now running has earned its reward
    int adCount = 0;           // paced interstitial requests since the last rewarded ad was asked for
    TimePoint timeStart{};     // UTC, when the last mediation interstitial load was asked for
    bool showRewardAddition = false;  // the rewarded ad now running stands in for an interstitial
    std::string currentPlacement = "start";
    std::unique_ptr<LogController> _log;  // absent until InitLog
    // Skip the next app-open show once (a full-screen ad or an outside screen pauses the game).
    bool showAds = false;
    bool isShowingAppOpen = false;

    // --- Events -----------------------------------------------------------------------------
    AdEvent<bool> onRewardLoaded;
    // A rewarded ad closed; true when it ran to its end and earned the reward.
    AdEvent<bool> onRewardComplete;
    AdEvent<> onInterComplete;

    // --- Read-only properties ---------------------------------------------------------------
    int CurrentLevel() const;
    int CurrentMode() const;
    // Seconds a paced ad must wait after the previous one closed (the remote value; 5 without a record).
    double DurationBetweenAds() const;
    bool IsShowInter() const;

    // --- Operations -------------------------------------------------------------------------
    // Requests an interstitial at a placement; pacing decides whether anything is shown.
    void ShowInter(std::string_view place);
    // Shows a rewarded ad now if either network has one; the purpose is in GameController::adType.
    void ShowReward(std::string_view place);
    bool IsRewardReady() const;
    bool IsInterReady() const;
    // Enough time has passed since the last paced ad closed.
    bool IsDuration() const;
    void LoadMediationReward();
    void LoadMediationInter();
    void RequestNetworkInter(bool bak);
    void LoadNetworkReward();
    // Creates the analytics facade; until then nothing of the ads is logged.
    void InitLog();

    // App-open ad and banners.
    bool IsAppOpenAvailable() const;
    void ShowAppOpenAds();
    void LoadAdOpen(bool bak);
    void LoadBanner();
    void DisplayBanner(bool active);
    void RequestNetworkBanner();
    void ShowNetworkBanner();
    void HideNetworkBanner();

    // A full-screen ad was asked for and has not closed yet.
    bool isAdOnScreen() const { return adOnScreen_; }
    // Full-screen ads that came on screen in this run (the headless summary prints it).
    int adsShown() const { return interstitialsShown_ + rewardedShown_ + appOpenShown_; }
    int interstitialsShown() const { return interstitialsShown_; }
    int rewardedShown() const { return rewardedShown_; }
    int appOpenShown() const { return appOpenShown_; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void StartUp();
    void ReadUnits();
    void Listen();
    void Mute();
    void Unmute();
    // Marks a full-screen show as asked for; false when another is still on screen.
    void ShowOn(platform::AdNetwork& network, platform::AdFormat format);

    void OnMediationLoaded(platform::AdFormat f);
    void OnMediationLoadFailed(platform::AdFormat f, const platform::AdError& e);
    void OnMediationOpened(platform::AdFormat f);
    void OnMediationImpression(platform::AdFormat f, const platform::AdImpression& i);
    void OnMediationShowFailed(platform::AdFormat f, const platform::AdError& e);
    void OnMediationEarned(platform::AdFormat f, const platform::AdReward& r);
    void OnMediationClosed(platform::AdFormat f);
    void OnNetworkLoaded(platform::AdFormat f);
    void OnNetworkLoadFailed(platform::AdFormat f, const platform::AdError& e);
    void OnNetworkOpened(platform::AdFormat f);
    void OnNetworkShowFailed(platform::AdFormat f, const platform::AdError& e);
    void OnNetworkEarned(platform::AdFormat f, const platform::AdReward& r);
    void OnNetworkClosed(platform::AdFormat f);

    bool started_ = false;
    bool adOnScreen_ = false;
    bool muted_ = false;
    bool openAdLoaded_ = false;
    int interstitialsShown_ = 0;
    int rewardedShown_ = 0;
    int appOpenShown_ = 0;
};

// Creates the ad controller's object in the scene being built (the first scene holds it).
engine::GameObject* BuildAdsController();
