#pragma once
// What the ad stand-ins draw for a banner, through the UI layer: the mediation's standard
// banner as a strip along the bottom of the screen, the second network's medium rectangle
// (300 x 250) in the bottom-left corner. The view lives across scene loads and only changes
// when the banner's visibility does.

#include <string>
#include <string_view>

#include "engine/Object.h"

namespace platform {

class AdBannerView {
public:
    // Sorting order of the banner's canvas: over the game and its popups, under a full-screen ad.
    static constexpr int kSortingOrder = 80;

    void Sync(std::string_view network, bool mediumRectangle, bool visible);
    // The banner's root object while it exists.
    engine::GameObject* view() const { return root_.get(); }
    bool shown() const { return root_ && root_->activeSelf(); }

private:
    void Build(std::string_view network, bool mediumRectangle);
    engine::Ref<engine::GameObject> root_;
};

}  // namespace platform
