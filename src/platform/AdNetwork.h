#pragma once
// The advertising SDKs as the ad controller sees them. The game drives two networks side by side
// (the ad mediation SDK and a second network); both stand-ins here have the same shape: load an
// ad of a format for an ad unit, ask whether one is ready, show it, and learn what happened
// through the listener's events.
//
// Every event reaches the listener on the main thread, through MainThreadDispatcher: a real SDK
// answers on its own threads, and the stand-ins keep to the same road so that the game is tested
// the way it will run. An event therefore arrives at the start of a later frame, never inside the
// call that caused it.
//
// The networks have no clock of their own: their owner (the ad controller) advances them every
// frame by real time (load delays and a shown ad run on while the game is frozen under the ad).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class AdFormat : int32_t { Interstitial = 0, Rewarded = 1, AppOpen = 2, Banner = 3 };
std::string_view AdFormatName(AdFormat format);

// A failure reported by a network: its own integer code and a text.
struct AdError {
    int code = 0;
    std::string message;
};

// One paid impression, as the mediation SDK reports it.
struct AdImpression {
    std::string adNetwork;
    std::string adUnit;
    std::string instanceName;
    std::optional<double> revenue;
};

// What a rewarded ad paid out when it ran to its end.
struct AdReward {
    double amount = 1.0;
    std::string type = "Reward";
};

// The events of a network. Any of them may be left empty. The format says which ad they concern.
struct AdListener {
    std::function<void()> initialized;
    std::function<void(AdFormat)> loaded;
    std::function<void(AdFormat, const AdError&)> loadFailed;
    // A full-screen ad is on screen (interstitial, rewarded, app-open); a banner is displayed.
    std::function<void(AdFormat)> opened;
    // The impression counted: the ad was really seen.
    std::function<void(AdFormat, const AdImpression&)> impression;
    std::function<void(AdFormat, const AdError&)> showFailed;
    // A rewarded ad ran to its end; always before its `closed`.
    std::function<void(AdFormat, const AdReward&)> earned;
    std::function<void(AdFormat)> closed;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    virtual std::string_view name() const = 0;
    // Starts the SDK; `initialized` follows. Repeated calls do nothing.
    virtual void Initialize() = 0;
    bool initialized() const { return initialized_; }
    // Replaces the listener. Events already on their way go to the listener they were sent to.
    void SetListener(AdListener listener) { listener_ = std::make_shared<const AdListener>(std::move(listener)); }

    // Asks for one ad of the format from the unit; `loaded` or `loadFailed` follows. A load
    // while one of the same format is loading starts it again; a loaded ad is replaced.
    virtual void Load(AdFormat format, std::string_view unit) = 0;
    // Throws the loaded (or loading) ad of that format away without a word.
    virtual void Discard(AdFormat format) = 0;
    virtual bool IsReady(AdFormat format) const = 0;
    // Shows the loaded ad: `opened` and `impression`, then (`earned` and) `closed` when it ends;
    // `showFailed` when there is nothing to show or the network cannot show it.
    virtual void Show(AdFormat format) = 0;
    // Banners only: shown (true) or hidden (false) once loaded.
    virtual void SetBannerVisible(bool visible) = 0;
    virtual bool bannerVisible() const = 0;
    // A full-screen ad of this network is on screen.
    virtual bool isShowing() const = 0;
    // The player closes the full-screen ad now (the close button). A rewarded ad closed before
    // its end pays nothing.
    virtual void CloseShowing() = 0;

    // Advances load delays and the shown ad by this many seconds of real time.
    virtual void Update(double realSeconds) = 0;

protected:
    void MarkInitialized() { initialized_ = true; }
    // Hands an event to the main thread. The listener of the moment goes with it.
    template <class Fn>
    void Send(Fn&& deliver) const;

    std::shared_ptr<const AdListener> listener_ = std::make_shared<const AdListener>();

private:
    bool initialized_ = false;
};

// The two networks of the game. Until something is installed each slot holds a scripted network
// that fills every request, so the game and its tests always have networks to talk to.
class AdNetworks {
public:
    static AdNetwork& Mediation();
    static AdNetwork& Second();
    // Installs new networks (null puts a filling scripted network back) and returns the old ones.
    static std::unique_ptr<AdNetwork> InstallMediation(std::unique_ptr<AdNetwork> network);
    static std::unique_ptr<AdNetwork> InstallSecond(std::unique_ptr<AdNetwork> network);
    // Both slots back to new filling scripted networks.
    static void Reset();
};

}  // namespace platform

#include "platform/MainThread.h"

namespace platform {

template <class Fn>
void AdNetwork::Send(Fn&& deliver) const {
    MainThreadDispatcher::Post([listener = listener_, fn = std::forward<Fn>(deliver)]() { fn(*listener); });
}

}  // namespace platform
