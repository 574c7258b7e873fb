#pragma once
// The in-app review service and the opener of store pages.
//
// The desktop stand-in of the review flow is a small dialog drawn through the UI layer over
// the game ("Enjoying Kestrova?" with RATE and NOT NOW): the flow succeeds when the player
// rates, and fails when the player declines, so the game falls back to its store page.
// Store pages open through an installed opener (the window installs the desktop's URL
// handler); without one the address is only logged, so headless runs and tests never start a
// browser.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace platform {

struct ReviewInfo {
    int requestId = 0;
};

enum class ReviewErrorCode { NoError = 0, PlayStoreNotFound = 1, InvalidRequest = 2 };
std::string_view ReviewErrorName(ReviewErrorCode code);

class ReviewManager {
public:
    // Requests the review flow; `onDone(error, info)` runs in a later frame on the main thread.
    void RequestReviewFlow(std::function<void(ReviewErrorCode, ReviewInfo)> onDone);
    // Shows the review dialog; `onDone(success)` runs when the player answers it.
    void LaunchReviewFlow(ReviewInfo info, std::function<void(bool success)> onDone);

    // Tests and studio builds make the request fail with this code.
    static inline ReviewErrorCode failRequestsWith = ReviewErrorCode::NoError;
};

// The dialog of the review stand-in, on its own canvas above everything else.
class ReviewDialog : public engine::Behaviour {
public:
    static inline engine::Ref<ReviewDialog> Instance;
    std::function<void(bool)> onAnswer;

    void Awake() override;
    void OnDestroy() override;
    void Answer(bool rated);
    // Builds the dialog in the active scene.
    static ReviewDialog& Show(std::function<void(bool)> onAnswer);
};

class UrlOpener {
public:
    using Opener = std::function<bool(const std::string& url)>;
    static void Install(Opener opener);
    // Opens the address; false when no opener is installed or it failed (logged either way).
    static bool Open(const std::string& url);
    // The last address asked for (tests).
    static const std::string& lastUrl();
};

}  // namespace platform
