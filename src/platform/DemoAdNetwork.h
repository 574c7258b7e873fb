#pragma once
// The ad network a player meets at the window: a scripted network whose full-screen ads are an
// overlay drawn with the game's own UI widgets on a canvas above everything else — the word
// "Advertisement", the network and the kind of ad, a countdown, a progress bar and a close button.
// A loaded banner asked to show is a strip at the bottom centre of the screen, below the overlay.
// A rewarded ad earns its reward only when its countdown has run out; the close button ends any
// ad at once. The overlay survives scene loads and is gone when the ad ends.
//
// Its behaviour (load delays, fill, failure codes, ad lengths) comes from a JSON settings file,
// so the no-fill, failure and fallback paths can be played by hand:
//
//   { "networks": { "talvex": { "fill": "fill", "loadDelay": 1.0, "noFillCode": 509, ... },
//                   "zunda":  { "fill": "nofill", ... } } }

#include <memory>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "platform/ScriptedAdNetwork.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace platform {

// Reads the script of one network from the settings text; keys that are absent keep the values
// `script` already holds. A broken text or wrong value is logged and leaves those values.
void ReadAdScript(std::string_view settingsJson, std::string_view networkName, AdScript& script);

class DemoAdNetwork final : public ScriptedAdNetwork {
public:
    using ScriptedAdNetwork::ScriptedAdNetwork;
    ~DemoAdNetwork() override;

    // The overlay of the ad on screen, or null.
    engine::GameObject* overlay() const { return overlay_.get(); }
    // The banner strip while one shows, or null.
    engine::GameObject* bannerView() const { return banner_.get(); }
    // Sorting order of the overlay's canvas: above every game canvas; the banner just below it.
    static constexpr int kSortingOrder = 30000;
    static constexpr int kBannerSortingOrder = 29000;

    void SetBannerVisible(bool visible) override;
    void Update(double realSeconds) override;

protected:
    void OnShowStarted(AdFormat format) override;
    void OnShowTick(AdFormat format) override;
    void OnShowEnded(AdFormat format) override;
    bool drawsOwnBanner() const override { return true; }

private:
    void Refresh(AdFormat format);
    // Builds or removes the banner strip to match bannerVisible().
    void RefreshBanner();

    engine::Ref<engine::GameObject> overlay_;
    engine::Ref<engine::GameObject> banner_;
    engine::Ref<engine::Text> countdown_;
    engine::Ref<engine::Image> progress_;
    int shownSeconds_ = -1;
    std::shared_ptr<bool> aliveToken_ = std::make_shared<bool>(true);
};

}  // namespace platform
