#pragma once
// An ad network that does what its script says: every load ends after a delay with an ad, with
// no fill or with a failure; a shown ad lasts its length and then closes by itself (a rewarded
// one pays first). Used headless (chosen with --ads fill|nofill|fail) and by tests, which can
// also close an ad early or change the script between requests. Times are real seconds, counted
// by Update, so a headless run is the same every time.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/AdBannerView.h"
#include "platform/AdNetwork.h"

namespace platform {

enum class AdFill { Fill, NoFill, Fail };
// "fill", "nofill", "fail"; nullopt for anything else.
std::optional<AdFill> ParseAdFill(std::string_view text);

struct AdScript {
    AdFill fill = AdFill::Fill;
    double loadDelay = 0.5;          // seconds from a load to its answer
    int noFillCode = 3;              // the error code of "no fill"
    int failCode = 0;                // the error code of a failed load
    std::string failMessage = "Internal error";
    bool showFails = false;          // Show answers showFailed even with an ad loaded
    int showFailCode = 1;
    double interstitialSeconds = 5.0;  // how long a shown ad stays on screen
    double rewardedSeconds = 10.0;
    double appOpenSeconds = 3.0;
    double revenue = 0.0012;           // per impression, in USD
    // The mediation SDK loads its rewarded videos by itself: at start and after each one shown.
    bool autoLoadRewarded = false;
    // This network's banner is a medium rectangle (300 x 250), not the standard strip.
    bool mediumRectangleBanner = false;
    // Per format, in place of `fill` (indexed by AdFormat).
    std::array<std::optional<AdFill>, 4> formatFill{};

    AdFill FillFor(AdFormat format) const {
        const auto& f = formatFill[static_cast<size_t>(format)];
        return f ? *f : fill;
    }
};

class ScriptedAdNetwork : public AdNetwork {
public:
    explicit ScriptedAdNetwork(std::string networkName, AdScript script = {});

    AdScript script;

    std::string_view name() const override { return name_; }
    void Initialize() override;
    void Load(AdFormat format, std::string_view unit) override;
    void Discard(AdFormat format) override;
    bool IsReady(AdFormat format) const override;
    void Show(AdFormat format) override;
    void SetBannerVisible(bool visible) override;
    // A banner asked for before it has loaded shows once it has.
    bool bannerVisible() const override;
    bool isShowing() const override { return showing_.has_value(); }
    void CloseShowing() override;
    void Update(double realSeconds) override;
    // The banner as drawn on screen (by networks that do not draw their own).
    const AdBannerView& bannerView() const { return bannerView_; }

protected:
    // A network with its own banner picture (the demo network at the window) leaves the
    // scripted one's view alone.
    virtual bool drawsOwnBanner() const { return false; }

public:

    // For tests and the overlay.
    int loadRequests(AdFormat format) const { return slot(format).loads; }
    const std::string& lastUnit(AdFormat format) const { return slot(format).unit; }
    int shows(AdFormat format) const { return slot(format).shows; }
    bool isLoading(AdFormat format) const { return slot(format).state == State::Loading; }
    std::optional<AdFormat> showingFormat() const { return showing_; }
    // Seconds left of the shown ad; 0 when none is shown.
    double showRemaining() const { return showing_ ? showRemaining_ : 0.0; }
    double showLength() const { return showing_ ? showLength_ : 0.0; }

protected:
    // Called when a full-screen ad comes on screen, every Update while it shows, and when it goes.
    virtual void OnShowStarted(AdFormat format) {}
    virtual void OnShowTick(AdFormat format) {}
    virtual void OnShowEnded(AdFormat format) {}

private:
    enum class State { Empty, Loading, Ready };
    struct Slot {
        State state = State::Empty;
        double remaining = 0.0;
        std::string unit;
        int loads = 0;
        int shows = 0;
    };
    Slot& slot(AdFormat f) { return slots_[static_cast<size_t>(f)]; }
    const Slot& slot(AdFormat f) const { return slots_[static_cast<size_t>(f)]; }
    void Finish(bool ranToEnd);
    double LengthOf(AdFormat format) const;

    std::string name_;
    std::array<Slot, 4> slots_;
    std::optional<AdFormat> showing_;
    double showRemaining_ = 0.0;
    double showLength_ = 0.0;
    bool bannerWanted_ = false;
    // What the banner looks like on screen.
    AdBannerView bannerView_;
};

}  // namespace platform
