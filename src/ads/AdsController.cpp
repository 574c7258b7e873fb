/*
 * Runs the game's advertising over two networks, the mediation first and the second network as
 * fallback, for interstitials, rewarded ads, banners and app-open ads. One controller survives
 * scene changes; it reads the unit names, registers its listeners, and then requests the first
 * ads. A show call only picks a network and hands over the ad; the outcome arrives later through
 * listener events, which freeze and resume the game, start the next load and invoke the completion
 * events. The flags adOnScreen_, grantReward, showRewardAddition and showAds carry state between a
 * show call and those events, so their order matters.
 */
#include "ads/AdsController.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "audio/AudioController.h"
#include "core/GameController.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "services/LogController.h"

using namespace engine;
using platform::AdError;
using platform::AdFormat;
using platform::AdNetwork;
using platform::AdNetworks;

namespace {

// App-open ads and banners are left out on purpose: the mediation handlers use this test to decide
// which events may touch adOnScreen_ or freeze the game.
bool IsFullScreen(AdFormat f) { return f == AdFormat::Interstitial || f == AdFormat::Rewarded; }

// The second network's error codes for "no fill" and "network error", retried on the backup unit.
bool RetriesOnBackup(int code) { return code == 3 || code == 9; }

}  // namespace

// --- Life ----------------------------------------------------------------------------------------

void AdsController::Awake() {
    // The first controller to wake becomes Instance. A later one destroys its own object and
    // returns before it reads any settings, so listeners and ads stay with the first.
    if (!Instance) {
        Instance = this;
    } else if (Instance.get() != this) {
        Destroy(&gameObject());
        return;
    }
    DontDestroyOnLoad(&gameObject());
    ReadUnits();
}

void AdsController::OnEnable() {
    // Instance is checked again because a duplicate on its way out may still be enabled. started_
    // keeps a later disable and enable from registering the listeners and requesting the ads a
    // second time.
    if (Instance.get() != this || started_) return;
    started_ = true;
    StartUp();
}

void AdsController::OnDestroy() {
    // A destroyed duplicate must not clear the Instance that belongs to the living controller.
    if (Instance.get() != this) return;
    // A game frozen under an ad that can no longer close would stay frozen.
    if (muted_) Unmute();
    Instance = nullptr;
}

void AdsController::Update() {
    // Mute sets the time scale to 0 while an ad is up, so the networks are driven by unscaled
    // time; with scaled time they would get a step of 0 and stand still.
    double dt = Time::unscaledDeltaTime;
    AdNetworks::Mediation().Update(dt);
    AdNetworks::Second().Update(dt);
}

void AdsController::OnApplicationPause(bool paused) {
    // Only the return to the foreground (paused is false) offers an app-open ad. ShowAppOpenAds
    // decides whether this return counts.
    if (!paused && useAppOpen) ShowAppOpenAds();
}

// Fills the unit names that the load methods pass on, so it has to run before StartUp. Missing or
// malformed settings are logged and leave the names as they were; the controller still starts.
void AdsController::ReadUnits() {
    std::optional<std::string> text = Resources::LoadText("Ads/AdNetworks");
    if (!text) {
        Debug::LogWarning("Ad unit settings Ads/AdNetworks not found; the networks get empty unit names");
        return;
    }
    // With exceptions switched off, a syntax error gives a discarded value instead of a throw. The
    // checks that follow run in this order because "units" may only be looked up once the document
    // is known to be an object.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("units") || !doc["units"].is_object()) {
        Debug::LogError("Ad unit settings Ads/AdNetworks have no \"units\" object; the networks get empty unit names");
        return;
    }
    const nlohmann::json& units = doc["units"];
    // A key that is absent or not a string leaves its member untouched, so one bad entry does not
    // affect the others.
    auto read = [&](const char* key, std::string& out) {
        if (auto it = units.find(key); it != units.end() && it->is_string()) out = it->get<std::string>();
    };
    read("inter_android", inter_android);
    read("interbak_android", interbak_android);
    read("inter_ios", inter_ios);
    read("interbak_ios", interbak_ios);
    read("reward_android", reward_android);
    read("reward_ios", reward_ios);
    read("openad_android", openad_android);
    read("openadbak_android", openadbak_android);
    read("openad_ios", openad_ios);
    read("openadbak_ios", openadbak_ios);
    read("banner_android", banner_android);
    read("banner_ios", banner_ios);
    read("mediation_interstitial", mediationInterUnit);
    read("mediation_rewarded", mediationRewardUnit);
    read("mediation_banner", mediationBannerUnit);
}

// Sets the counters and flags to their starting values, then brings up both networks. Listen comes
// before Initialize and the first loads, so that an answer given at once already finds its
// handler.
void AdsController::StartUp() {
    adCount = 0;
    showAds = false;
    showRewardAddition = false;
    // The minimum time means that no interstitial has been shown yet; IsDuration then lets the
    // first one through without a wait.
    lastAdTime = TimePoint::min();
    // Service start-up switches logging on once analytics is there; until that start-up is part of
    // the game, the controller does it itself so that no ad goes unlogged.
    InitLog();
    Listen();

    AdNetwork& second = AdNetworks::Second();
    second.Initialize();
    if (useAppOpen) LoadAdOpen(false);
    RequestNetworkInter(false);
    LoadNetworkReward();
    if (useNetworkBanner) RequestNetworkBanner();

    AdNetwork& mediation = AdNetworks::Mediation();
    mediation.Initialize();
    LoadMediationInter();
    LoadBanner();
}

void AdsController::Listen() {
    Ref<AdsController> self(this);
    // Every handler goes through a weak reference: an answer that arrives after the controller is
    // gone is dropped.
    auto bind = [self](auto method) {
        // The returned handler takes whatever arguments the event carries and forwards them, so
        // the same helper serves events with one argument and events with two. It holds its own
        // copy of the weak reference, because the networks keep the handler after Listen has
        // returned.
        return [self, method](auto&&... args) {
            if (AdsController* c = self.get()) (c->*method)(std::forward<decltype(args)>(args)...);
        };
    };
    platform::AdListener mediation;
    mediation.initialized = [self] {
        if (AdsController* c = self.get(); c && c->_log) c->_log->InitMediationSuccess();
    };
    mediation.loaded = bind(&AdsController::OnMediationLoaded);
    mediation.loadFailed = bind(&AdsController::OnMediationLoadFailed);
    mediation.opened = bind(&AdsController::OnMediationOpened);
    mediation.impression = bind(&AdsController::OnMediationImpression);
    mediation.showFailed = bind(&AdsController::OnMediationShowFailed);
    mediation.earned = bind(&AdsController::OnMediationEarned);
    mediation.closed = bind(&AdsController::OnMediationClosed);
    AdNetworks::Mediation().SetListener(std::move(mediation));

    // No impression handler is set for this network, so OnNetworkOpened logs a successful
    // interstitial, while for the mediation OnMediationImpression does.
    platform::AdListener second;
    second.loaded = bind(&AdsController::OnNetworkLoaded);
    second.loadFailed = bind(&AdsController::OnNetworkLoadFailed);
    second.opened = bind(&AdsController::OnNetworkOpened);
    second.showFailed = bind(&AdsController::OnNetworkShowFailed);
    second.earned = bind(&AdsController::OnNetworkEarned);
    second.closed = bind(&AdsController::OnNetworkClosed);
    AdNetworks::Second().SetListener(std::move(second));
}

void AdsController::InitLog() {
    if (!_log) _log = std::make_unique<LogController>();
}

// --- Properties ----------------------------------------------------------------------------------

namespace {
// Gives null while there is no game controller or no player record. The properties below then fall
// back to level 0, mode 0, 5 seconds between ads and interstitials allowed. The pointer is fetched
// anew on each call and should not be kept.
const PlayerModel* Record() {
    auto gc = GameController::Instance;
    return gc && gc->_player ? gc->_player.get() : nullptr;
}
}  // namespace

int AdsController::CurrentLevel() const { return Record() ? Record()->currentLevel : 0; }
int AdsController::CurrentMode() const { return Record() ? Record()->currentMode : 0; }
double AdsController::DurationBetweenAds() const {
    return Record() ? static_cast<double>(Record()->remoteConfig.DurationBetweenAds) : 5.0;
}
bool AdsController::IsShowInter() const { return Record() ? Record()->remoteConfig.ShowInter : true; }

bool AdsController::IsRewardReady() const {
    return AdNetworks::Mediation().IsReady(AdFormat::Rewarded) || AdNetworks::Second().IsReady(AdFormat::Rewarded);
}

// With additionInter set, a ready rewarded ad counts as well, since ShowInter falls back to one
// when neither network has an interstitial.
bool AdsController::IsInterReady() const {
    if (AdNetworks::Mediation().IsReady(AdFormat::Interstitial)) return true;
    if (AdNetworks::Second().IsReady(AdFormat::Interstitial)) return true;
    return additionInter && IsRewardReady();
}

// True once more than the configured time has passed since lastAdTime. With 5 seconds configured,
// 5.0 elapsed is still too early and 5.1 is enough.
bool AdsController::IsDuration() const {
    // Handled apart from the subtraction below, which would overflow if it started from the
    // smallest time point.
    if (lastAdTime == TimePoint::min()) return true;
    double elapsed = std::chrono::duration<double>(Clock::LocalNow() - lastAdTime).count();
    return elapsed > DurationBetweenAds();
}

// --- Showing -------------------------------------------------------------------------------------

void AdsController::ShowOn(AdNetwork& network, AdFormat format) {
    // Set before Show, so that a failure reported from within the call can clear it again. Set
    // afterwards, it would stay true and block each later interstitial and rewarded ad.
    adOnScreen_ = true;
    network.Show(format);
}

// Tries the mediation, then the second network, then, if additionInter allows, a rewarded ad in
// place of the interstitial. A call dropped by the screen, remote config or interval check does
// not raise adCount.
void AdsController::ShowInter(std::string_view place) {
    if (adOnScreen_) {
        // A second press while an ad is coming up or on screen: one ad at a time.
        Debug::Log(fmt::format("------ An advertisement is already on screen; interstitial at '{}' dropped", place));
        return;
    }
    // Kept because the network events report the format but not the place; their log entries take
    // it from here.
    currentPlacement = std::string(place);
    if (!IsShowInter()) {
        Debug::Log("------ Remote config not show interstitial");
        return;
    }
    if (!IsDuration()) return;
    ++adCount;
    // Every interInteval-th interstitial is replaced by a rewarded ad if one is ready. With an
    // interval of 3, calls 1 and 2 go on to interstitials and call 3 shows the rewarded ad, after
    // which ShowReward sets the count to 0. If none is ready at 3, the next chance is at 6. The
    // test for at least 1 also keeps the remainder from dividing by zero.
    if (adCount >= 1 && interInteval >= 1 && adCount % interInteval == 0 && IsRewardReady()) {
        ShowReward(place);
        // Marks the rewarded ad as standing in for an interstitial, so that closing it restarts
        // the interval between ads. A rewarded ad the player asked for leaves lastAdTime alone.
        showRewardAddition = true;
        return;
    }
    const int level = CurrentLevel(), mode = CurrentMode();
    if (_log) _log->InterShow(mediationTag, place, level, mode);
    AdNetwork& mediation = AdNetworks::Mediation();
    if (mediation.IsReady(AdFormat::Interstitial)) {
        showAds = true;
        ShowOn(mediation, AdFormat::Interstitial);
        return;
    }
    if (_log) {
        _log->InterShowNotReady(mediationTag, place, level, mode);
        _log->InterShow(networkTag, place, level, mode);
    }
    // Asks the mediation for a new ad for a later call; this call goes on with the second network
    // without waiting for it.
    LoadMediationInter();
    AdNetwork& second = AdNetworks::Second();
    if (second.IsReady(AdFormat::Interstitial)) {
        showAds = true;
        ShowOn(second, AdFormat::Interstitial);
        return;
    }
    if (_log) _log->InterShowNotReady(networkTag, place, level, mode);
    // Neither network had an interstitial, so the main unit is requested again, even if the last
    // request went to the backup.
    RequestNetworkInter(false);
    if (additionInter) {
        showRewardAddition = true;
        ShowReward(place);
    }
}

// Tries the mediation, then the second network. If neither has an ad, a new one is requested and
// the call ends; onRewardComplete is invoked by the close handlers, not from here.
void AdsController::ShowReward(std::string_view place) {
    if (adOnScreen_) {
        Debug::Log(fmt::format("------ An advertisement is already on screen; rewarded ad at '{}' dropped", place));
        return;
    }
    currentPlacement = std::string(place);
    // Any rewarded ad request starts the interstitial count over, so the next replacement in
    // ShowInter is a full interval away.
    adCount = 0;
    const int level = CurrentLevel(), mode = CurrentMode();
    if (_log) _log->RewardShow(mediationTag, place, level, mode);
    AdNetwork& mediation = AdNetworks::Mediation();
    if (mediation.IsReady(AdFormat::Rewarded)) {
        showAds = true;
        ShowOn(mediation, AdFormat::Rewarded);
        return;
    }
    if (_log) {
        _log->RewardShowNotReady(mediationTag, place, level, mode);
        _log->RewardShow(networkTag, place, level, mode);
    }
    AdNetwork& second = AdNetworks::Second();
    if (second.IsReady(AdFormat::Rewarded)) {
        // showAds is not set on this path; OnNetworkOpened sets it once the ad is really up.
        ShowOn(second, AdFormat::Rewarded);
        return;
    }
    if (_log) _log->RewardShowNotReady(networkTag, place, level, mode);
    showAds = true;
    LoadNetworkReward();
}

// Silences the sound and stops scaled game time while a full-screen ad is up. muted_ records this
// so that OnDestroy can undo it if the ad never reports its close.
void AdsController::Mute() {
    muted_ = true;
    if (auto audio = AudioController::Instance) audio->PauseAllSound(true);
    Time::timeScale = 0.0f;
}

void AdsController::Unmute() {
    muted_ = false;
    if (auto audio = AudioController::Instance) audio->ResumeSound();
    // Time goes back to normal speed, not to a value remembered by Mute.
    Time::timeScale = 1.0f;
}

// --- Loads ---------------------------------------------------------------------------------------

void AdsController::LoadMediationInter() {
    // Taken before the request, so that OnMediationLoaded can log how long the load took.
    timeStart = Clock::UtcNow();
    AdNetworks::Mediation().Load(AdFormat::Interstitial, mediationInterUnit);
    if (_log) _log->InterCall(mediationTag);
}

void AdsController::LoadMediationReward() { AdNetworks::Mediation().Load(AdFormat::Rewarded, mediationRewardUnit); }

void AdsController::RequestNetworkInter(bool bak) {
    if (_log) _log->InterCall(networkTag);
    AdNetwork& second = AdNetworks::Second();
    // Whatever interstitial the network still holds is dropped first, so the request that follows,
    // for the main or the backup unit, replaces it.
    second.Discard(AdFormat::Interstitial);
    second.Load(AdFormat::Interstitial, bak ? interbak_android : inter_android);
}

void AdsController::LoadNetworkReward() {
    if (_log) _log->RewardCall(networkTag);
    AdNetwork& second = AdNetworks::Second();
    second.Discard(AdFormat::Rewarded);
    second.Load(AdFormat::Rewarded, reward_android);
}

// --- Mediation events ----------------------------------------------------------------------------

void AdsController::OnMediationLoaded(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial: {
            // The log shows only the seconds within the minute: a load that took 75 seconds is
            // printed as 15.
            auto since = std::chrono::duration_cast<std::chrono::seconds>(Clock::UtcNow() - timeStart).count();
            Debug::Log(fmt::format("------------------ {} inter ready: {}", mediationTag, since % 60));
            if (_log) _log->InterReady(mediationTag);
            break;
        }
        case AdFormat::Rewarded:
            Debug::Log("RewardedVideoAvailabilityChangedEvent...:True");
            if (_log) _log->RewardReady(mediationTag);
            onRewardLoaded.Invoke(true);
            break;
        case AdFormat::Banner:
            if (_log) _log->BannerReady(mediationTag);
            Debug::Log("banner loaded successful");
            break;
        case AdFormat::AppOpen: break;
    }
}

void AdsController::OnMediationLoadFailed(AdFormat f, const AdError& e) {
    switch (f) {
        case AdFormat::Interstitial:
            if (_log) _log->InterCallFail(mediationTag, e.code);
            break;
        case AdFormat::Rewarded:
            Debug::Log("RewardedVideoAvailabilityChangedEvent...:False");
            if (_log) _log->RewardCallFail(mediationTag, -1);
            onRewardLoaded.Invoke(false);
            break;
        case AdFormat::Banner:
            if (_log) _log->BannerCallFail(mediationTag, e.code);
            Debug::Log(fmt::format("banner load fail: {}, message:{}", e.code, e.message));
            break;
        case AdFormat::AppOpen: break;
    }
}

void AdsController::OnMediationOpened(AdFormat f) {
    // Banners and app-open ads must not freeze the game, so they leave before Mute.
    if (!IsFullScreen(f)) return;
    if (f == AdFormat::Interstitial) {
        ++interstitialsShown_;
    } else {
        ++rewardedShown_;
        if (_log) _log->RewardShowSuccess(mediationTag, currentPlacement, CurrentLevel(), CurrentMode());
        // Cleared at each opening, so a reward left over from an earlier ad cannot pay for this
        // one.
        grantReward = false;
    }
    Mute();
}

void AdsController::OnMediationImpression(AdFormat f, const platform::AdImpression& i) {
    // The interstitial counts as shown here rather than at its opening. The impression data, with
    // its revenue, is passed on for every format.
    if (f == AdFormat::Interstitial && _log)
        _log->InterShowSuccess(mediationTag, currentPlacement, CurrentLevel(), CurrentMode());
    if (_log) _log->OnImpressAds(ImpressionData{i.adNetwork, i.adUnit, i.instanceName, i.revenue});
}

void AdsController::OnMediationShowFailed(AdFormat f, const AdError& e) {
    if (!IsFullScreen(f)) return;
    // No close is awaited after a failed show, so the screen is released here; otherwise later
    // calls to ShowInter and ShowReward would be dropped.
    adOnScreen_ = false;
    if (f == AdFormat::Interstitial) {
        if (_log) _log->InterShowFail(mediationTag, currentPlacement, CurrentLevel(), CurrentMode(), e.code);
        return;
    }
    Debug::Log("onRewardedVideoAdShow Failed Event...");
    grantReward = false;
    if (_log) _log->RewardShowFail(mediationTag, currentPlacement, CurrentLevel(), CurrentMode(), e.code);
}

void AdsController::OnMediationEarned(AdFormat f, const platform::AdReward&) {
    // Only notes the reward. It is paid when the ad closes, through the argument of
    // onRewardComplete.
    if (f == AdFormat::Rewarded) grantReward = true;
}

void AdsController::OnMediationClosed(AdFormat f) {
    if (!IsFullScreen(f)) return;
    adOnScreen_ = false;
    if (f == AdFormat::Interstitial) {
        // The interval between ads runs from the close, so the time spent watching does not count
        // towards it.
        lastAdTime = Clock::LocalNow();
        onInterComplete.Invoke();
        LoadMediationInter();
        Unmute();
        return;
    }
    // Copied and cleared before the listeners run, because a listener may start another ad that
    // uses the same flag.
    bool earned = grantReward;
    grantReward = false;
    if (showRewardAddition) {
        showRewardAddition = false;
        lastAdTime = Clock::LocalNow();
    }
    // The game runs again before the listeners pay, so what they start is not frozen.
    Unmute();
    onRewardComplete.Invoke(earned);
}

// --- Second network events -----------------------------------------------------------------------

void AdsController::OnNetworkLoaded(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            Debug::Log("HandleAdLoaded event received");
            if (_log) _log->InterReady(networkTag);
            break;
        case AdFormat::Rewarded:
            Debug::Log("HandleRewardedAdLoaded event received");
            onRewardLoaded.Invoke(true);
            if (_log) _log->RewardReady(networkTag);
            break;
        case AdFormat::AppOpen:
            if (_log) _log->OpenadsReady();
            break;
        case AdFormat::Banner:
            if (_log) _log->BannerReady(networkTag);
            Debug::Log("HandleAdLoaded event received");
            break;
    }
}

// Failures are logged, and interstitials and app-open ads may be retried at once on their backup
// unit. With useInterBak set, code 3 requests the backup interstitial, while code 2 is only
// logged. Rewarded ads have no backup here; ShowReward requests again when it finds none ready.
void AdsController::OnNetworkLoadFailed(AdFormat f, const AdError& e) {
    switch (f) {
        case AdFormat::Interstitial:
            Debug::Log("HandleFailedToReceiveAd event received with message: " + e.message);
            if (_log) _log->InterCallFail(networkTag, e.code);
            if (useInterBak && RetriesOnBackup(e.code)) RequestNetworkInter(true);
            break;
        case AdFormat::Rewarded:
            Debug::Log("HandleRewardedAdFailedToLoad event received with message: " + e.message);
            if (_log) _log->RewardCallFail(networkTag, e.code);
            break;
        case AdFormat::AppOpen:
            Debug::Log(fmt::format("Failed to load the ad. (reason: {})", e.message));
            if (_log) _log->OpenadsFail(e.code);
            if (useAppOpenBak && RetriesOnBackup(e.code)) LoadAdOpen(true);
            break;
        case AdFormat::Banner:
            if (_log) _log->BannerCallFail(networkTag, e.code);
            Debug::Log("HandleFailedToReceiveAd event received with message: " + e.message);
            break;
    }
}

// Interstitials and rewarded ads freeze the game and set showAds, so the return from them does not
// bring up an app-open ad. An app-open ad does neither; it only marks itself as showing.
void AdsController::OnNetworkOpened(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            ++interstitialsShown_;
            if (_log) _log->InterShowSuccess(networkTag, currentPlacement, CurrentLevel(), CurrentMode());
            Debug::Log("HandleAdOpened event received");
            showAds = true;
            Mute();
            break;
        case AdFormat::Rewarded:
            ++rewardedShown_;
            if (_log) _log->RewardShowSuccess(networkTag, currentPlacement, CurrentLevel(), CurrentMode());
            Debug::Log("HandleRewardedAdOpening event received");
            grantReward = false;
            showAds = true;
            Mute();
            break;
        case AdFormat::AppOpen:
            ++appOpenShown_;
            isShowingAppOpen = true;
            if (_log) _log->OpenadsShowSuccess();
            break;
        case AdFormat::Banner: break;
    }
}

// Interstitials and rewarded ads release adOnScreen_ for the next show. App-open ads never took
// it, since ShowAppOpenAds calls Show directly, so they only request a replacement.
void AdsController::OnNetworkShowFailed(AdFormat f, const AdError& e) {
    switch (f) {
        case AdFormat::Interstitial:
            adOnScreen_ = false;
            if (_log) _log->InterShowFail(networkTag, currentPlacement, CurrentLevel(), CurrentMode(), e.code);
            break;
        case AdFormat::Rewarded:
            adOnScreen_ = false;
            Debug::Log("HandleRewardedAdFailedToShow event received with message: " + e.message);
            grantReward = false;
            if (_log) _log->RewardShowFail(networkTag, currentPlacement, CurrentLevel(), CurrentMode(), e.code);
            break;
        case AdFormat::AppOpen:
            if (_log) _log->OpenadsShowFail(e.code);
            LoadAdOpen(false);
            break;
        case AdFormat::Banner: break;
    }
}

void AdsController::OnNetworkEarned(AdFormat f, const platform::AdReward& r) {
    if (f != AdFormat::Rewarded) return;
    Debug::Log(fmt::format("HandleRewardedAdRewarded event received for {} {}", r.amount, r.type));
    // Read and cleared by OnNetworkClosed; an ad closed without this event reports false to the
    // listeners.
    grantReward = true;
}

void AdsController::OnNetworkClosed(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            adOnScreen_ = false;
            Unmute();
            onInterComplete.Invoke();
            Debug::Log("HandleAdClosed event received");
            lastAdTime = Clock::LocalNow();
            RequestNetworkInter(false);
            break;
        case AdFormat::Rewarded: {
            adOnScreen_ = false;
            Debug::Log("HandleRewardedAdClosed event received");
            // Saved before the reload and the listeners, either of which may lead to new ad events
            // that change grantReward.
            bool earned = grantReward;
            grantReward = false;
            LoadNetworkReward();
            Unmute();
            // This ad stood in for an interstitial, so its close starts the waiting time that an
            // interstitial's close would have started.
            if (showRewardAddition) {
                showRewardAddition = false;
                lastAdTime = Clock::LocalNow();
            }
            onRewardComplete.Invoke(earned);
            break;
        }
        case AdFormat::AppOpen:
            isShowingAppOpen = false;
            // The ad has been used up, so the next one is requested now, from the main unit, to be
            // ready for a later return to the game.
            LoadAdOpen(false);
            break;
        case AdFormat::Banner: break;
    }
}

// --- App-open ad and banners ---------------------------------------------------------------------

bool AdsController::IsAppOpenAvailable() const { return AdNetworks::Second().IsReady(AdFormat::AppOpen); }

void AdsController::LoadAdOpen(bool bak) {
    if (_log) _log->OpenadsCall();
    AdNetworks::Second().Load(AdFormat::AppOpen, bak ? openadbak_android : openad_android);
}

// Called when the game comes back to the foreground. It shows an app-open ad if one is ready and
// otherwise only logs that none was; the next load is not started here but by the close and
// failure handlers.
void AdsController::ShowAppOpenAds() {
    // Works once per setting: after a full-screen ad the first return clears the flag and shows
    // nothing, and the second return may show an app-open ad again.
    if (showAds) {
        showAds = false;
        return;
    }
    if (isShowingAppOpen) return;
    if (_log) _log->OpenadsShow();
    if (IsAppOpenAvailable()) {
        AdNetworks::Second().Show(AdFormat::AppOpen);
    } else if (_log) {
        _log->OpenadsNotReady();
    }
}

void AdsController::LoadBanner() {
    Debug::Log("load banner");
    if (_log) _log->BannerCall(mediationTag);
    AdNetworks::Mediation().Load(AdFormat::Banner, mediationBannerUnit);
    // Visibility is set right after the request, without waiting for OnMediationLoaded.
    DisplayBanner(true);
}

void AdsController::DisplayBanner(bool active) { AdNetworks::Mediation().SetBannerVisible(active); }

void AdsController::RequestNetworkBanner() {
    if (_log) _log->BannerCall(networkTag);
    AdNetwork& second = AdNetworks::Second();
    second.Discard(AdFormat::Banner);
    second.Load(AdFormat::Banner, banner_android);
    // Loaded but kept hidden until ShowNetworkBanner, as the mediation's banner is the one
    // displayed from the start.
    second.SetBannerVisible(false);
}

void AdsController::ShowNetworkBanner() { AdNetworks::Second().SetBannerVisible(true); }
void AdsController::HideNetworkBanner() { AdNetworks::Second().SetBannerVisible(false); }

// If a controller already lives, Awake destroys the object made here, so reach the controller
// through Instance rather than by keeping the returned pointer.
engine::GameObject* BuildAdsController() {
    engine::GameObject* go = engine::GameObject::Create("AdsController");
    go->AddComponent<AdsController>();
    return go;
}
