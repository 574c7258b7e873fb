/*
 * Plays ad networks from a script: Load starts a countdown, Update runs it down and reports a fill
 * or an error, and Show starts a second countdown that ends in Finish. Each format has its own
 * slot, while showing_ allows one full-screen ad at a time. Time passes only through Update, so
 * without regular calls no load or show ends. The two installed networks are kept here as well,
 * each created on first use.
 */
#include "platform/ScriptedAdNetwork.h"

#include <fmt/format.h>

namespace platform {

std::string_view AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::AppOpen: return "app-open";
        case AdFormat::Banner: return "banner";
    }
    return "unknown";
}

std::optional<AdFill> ParseAdFill(std::string_view text) {
    if (text == "fill") return AdFill::Fill;
    if (text == "nofill") return AdFill::NoFill;
    if (text == "fail") return AdFill::Fail;
    return std::nullopt;
}

// --- Installed networks ------------------------------------------------------------------------

namespace {

AdScript MediationDefaults() {
    AdScript script;
    script.autoLoadRewarded = true;
    return script;
}

std::unique_ptr<AdNetwork>& MediationSlot() {
    static std::unique_ptr<AdNetwork> network = std::make_unique<ScriptedAdNetwork>("talvex", MediationDefaults());
    return network;
}

std::unique_ptr<AdNetwork>& SecondSlot() {
    static std::unique_ptr<AdNetwork> network = std::make_unique<ScriptedAdNetwork>("zunda");
    return network;
}

// Puts in the next network, or the fallback when next is null, so the slot is not left empty. The
// old network is moved out first, since assigning over it would destroy it; the caller now owns
// it. References obtained earlier point to that old object.
std::unique_ptr<AdNetwork> Swap(std::unique_ptr<AdNetwork>& slot, std::unique_ptr<AdNetwork> next,
                                std::unique_ptr<AdNetwork> fallback) {
    std::unique_ptr<AdNetwork> previous = std::move(slot);
    slot = next ? std::move(next) : std::move(fallback);
    return previous;
}

}  // namespace

AdNetwork& AdNetworks::Mediation() { return *MediationSlot(); }
AdNetwork& AdNetworks::Second() { return *SecondSlot(); }

std::unique_ptr<AdNetwork> AdNetworks::InstallMediation(std::unique_ptr<AdNetwork> network) {
    return Swap(MediationSlot(), std::move(network), std::make_unique<ScriptedAdNetwork>("talvex", MediationDefaults()));
}

std::unique_ptr<AdNetwork> AdNetworks::InstallSecond(std::unique_ptr<AdNetwork> network) {
    return Swap(SecondSlot(), std::move(network), std::make_unique<ScriptedAdNetwork>("zunda"));
}

// The returned networks are dropped here and so destroyed. The replacements start uninitialized,
// with fresh scripts and without listeners carried over.
void AdNetworks::Reset() {
    InstallMediation(nullptr);
    InstallSecond(nullptr);
}

// --- The scripted network ----------------------------------------------------------------------

ScriptedAdNetwork::ScriptedAdNetwork(std::string networkName, AdScript adScript)
    : script(std::move(adScript)), name_(std::move(networkName)) {}

void ScriptedAdNetwork::Initialize() {
    // A repeated call does nothing, so the automatic load below starts once at most from here.
    if (initialized()) return;
    MarkInitialized();
    Send([](const AdListener& l) {
        if (l.initialized) l.initialized();
    });
    if (script.autoLoadRewarded) {
        const std::string& unit = slot(AdFormat::Rewarded).unit;
        Load(AdFormat::Rewarded, unit.empty() ? "DefaultRewardedVideo" : unit);
    }
}

// Starts the countdown afresh even if an ad was ready or loading, so a ready ad is given up. The
// result comes from a later Update, even with a delay of zero.
void ScriptedAdNetwork::Load(AdFormat format, std::string_view unit) {
    Slot& s = slot(format);
    // The ad on screen is not thrown away by a load for its successor.
    s.state = State::Loading;
    s.remaining = script.loadDelay;
    // The temporary string matters: Initialize and Finish may pass a unit taken from this same
    // slot, and the copy is complete before the slot's text is overwritten.
    s.unit = std::string(unit);
    ++s.loads;
}

void ScriptedAdNetwork::Discard(AdFormat format) { slot(format).state = State::Empty; }

bool ScriptedAdNetwork::IsReady(AdFormat format) const { return slot(format).state == State::Ready; }

double ScriptedAdNetwork::LengthOf(AdFormat format) const {
    switch (format) {
        case AdFormat::Interstitial: return script.interstitialSeconds;
        case AdFormat::Rewarded: return script.rewardedSeconds;
        case AdFormat::AppOpen: return script.appOpenSeconds;
        case AdFormat::Banner: return 0.0;
    }
    return 0.0;
}

void ScriptedAdNetwork::Show(AdFormat format) {
    Slot& s = slot(format);
    auto fail = [this, format](int code, std::string message) {
        Send([format, e = AdError{code, std::move(message)}](const AdListener& l) {
            if (l.showFailed) l.showFailed(format, e);
        });
    };
    // A banner has no length and does not occupy showing_, so it needs no loaded ad here and can
    // stay up beside a full-screen ad.
    if (format == AdFormat::Banner) {
        SetBannerVisible(true);
        return;
    }
    if (s.state != State::Ready) return fail(script.showFailCode, "No ad loaded");
    // This refusal leaves the slot Ready, so the ad can be shown once the current one ends. The
    // scripted failure below uses the ad up instead.
    if (showing_) return fail(script.showFailCode, "Another ad is showing");
    if (script.showFails) {
        s.state = State::Empty;
        return fail(script.showFailCode, "The ad could not be shown");
    }
    // Emptied at the start of the show, so a successor can be loaded into the slot while this ad
    // is still on screen.
    s.state = State::Empty;
    ++s.shows;
    showing_ = format;
    showLength_ = showRemaining_ = LengthOf(format);
    AdImpression impression{std::string(name_), s.unit, fmt::format("{}_{}", name_, AdFormatName(format)),
                            script.revenue};
    Send([format, impression](const AdListener& l) {
        if (l.opened) l.opened(format);
        if (l.impression) l.impression(format, impression);
    });
    OnShowStarted(format);
}

void ScriptedAdNetwork::SetBannerVisible(bool visible) { bannerWanted_ = visible; }

// The wish and the load are kept apart: a banner shown before it has loaded appears once filled,
// and it is hidden while a new load is running.
bool ScriptedAdNetwork::bannerVisible() const { return bannerWanted_ && IsReady(AdFormat::Banner); }

void ScriptedAdNetwork::CloseShowing() {
    if (showing_) Finish(false);
}

// Needs an ad in showing_, which both callers check first. Only a rewarded ad that ran to its end
// pays; CloseShowing passes false, so an early close gives no reward.
void ScriptedAdNetwork::Finish(bool ranToEnd) {
    AdFormat format = *showing_;
    // Cleared before the listeners hear of it, so a closed handler can show the next ad without
    // being refused. The reward is reported before the close.
    showing_.reset();
    showRemaining_ = 0.0;
    bool pays = ranToEnd && format == AdFormat::Rewarded;
    Send([format, pays](const AdListener& l) {
        if (pays && l.earned) l.earned(format, AdReward{});
        if (l.closed) l.closed(format);
    });
    OnShowEnded(format);
    if (format == AdFormat::Rewarded && script.autoLoadRewarded) Load(AdFormat::Rewarded, slot(format).unit);
}

void ScriptedAdNetwork::Update(double realSeconds) {
    // Runs before the loads are advanced, so a banner that fills in this step is drawn from the
    // next Update on.
    if (!drawsOwnBanner()) bannerView_.Sync(name(), script.mediumRectangleBanner, bannerVisible());
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (s.state != State::Loading) continue;
        s.remaining -= realSeconds;
        // The small margin absorbs rounding: taking 0.1 from 1.0 ten times leaves about 1.4e-16
        // instead of 0, which would otherwise cost one more step.
        if (s.remaining > 1e-9) continue;
        // The slot's index doubles as the format's number, so the order of slots_ must match the
        // enum.
        AdFormat format = static_cast<AdFormat>(i);
        AdFill fill = script.FillFor(format);
        if (fill == AdFill::Fill) {
            s.state = State::Ready;
            Send([format](const AdListener& l) {
                if (l.loaded) l.loaded(format);
            });
            continue;
        }
        // A failed load leaves the slot empty and is not tried again here; it takes another Load.
        s.state = State::Empty;
        AdError e = fill == AdFill::NoFill ? AdError{script.noFillCode, "No fill"}
                                                  : AdError{script.failCode, script.failMessage};
        Send([format, e](const AdListener& l) {
            if (l.loadFailed) l.loadFailed(format, e);
        });
    }
    // Loads above advance whether or not an ad is on screen; the rest concerns only the ad being
    // shown.
    if (!showing_) return;
    showRemaining_ -= realSeconds;
    if (showRemaining_ <= 1e-9) {
        Finish(true);
        // Finish has cleared showing_, so going on to the tick below would read an empty optional.
        return;
    }
    OnShowTick(*showing_);
}

}  // namespace platform
