#pragma once
// The social network SDK. The desktop game has no social network, so this stand-in only
// keeps the state the start-up reads (initialised, app activations) and the hide-game
// callback the SDK would call when its own screens cover the game.

#include <functional>

namespace platform {

class SocialSdk {
public:
    static bool IsInitialized();
    // Initialises the SDK; `onInitComplete` runs at once, `onHideGame(isGameShown)` whenever
    // the SDK's screens cover (false) or uncover (true) the game.
    static void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame);
    // Reports that the game was opened (counted only).
    static void ActivateApp();
    static int activations();

    // What the SDK does when its screens come and go (tests and a future real SDK).
    static void NotifyGameShown(bool isGameShown);
    // Back to a never-initialised SDK (tests).
    static void Reset();
};

}  // namespace platform
