#pragma once
// The level's calls into the subsystems that come later: the popup manager, the in-game HUD,
// the ad controller and the audio controller. Every such call of the level goes through one
// function here, so wiring a controller in is one edit in LevelLinks.cpp.
//
// Until a controller exists its calls are skipped, as every call into an absent controller is.
// A stand-in, when installed, takes the controller's place: the headless tools and the tests
// use it to see what the level asked for. Stand-ins are cleared by ClearStandIns.

#include <functional>
#include <string>
#include <string_view>

#include "core/Enums.h"

// The popup manager (PanelController).
struct PopupLink {
    static inline std::function<void(popup)> standIn;
    // Whether popups can be opened at all; the revive, fail and complete steps do nothing without.
    static bool Exists();
    // Opens a result popup the way the level always does: hide the HUD, with the popup sound,
    // replacing the popup that is open.
    static void LoadPopup(popup kind);
};

// The in-game HUD (HUDButtonScreen).
struct HudLink {
    static inline std::function<void()> standIn;
    static void PlayGetCoinAnimation();
};

// The ad controller (AdsController). `standIn` hears interstitial requests; `rewardStandIn`
// hears rewarded ones and answers them later through CompleteReward, as the controller's
// reward-completed event would.
struct AdsLink {
    static inline std::function<void(std::string_view place)> standIn;
    static inline std::function<void(std::string_view place)> rewardStandIn;
    static inline std::function<bool()> rewardReadyStandIn;
    static void ShowInter(std::string_view place);
    static void ShowReward(std::string_view place);
    // A rewarded ad is loaded and can be shown now.
    static bool IsRewardReady();
    // An interstitial (or, in its place, a rewarded ad) can be shown now.
    static inline std::function<bool()> interReadyStandIn;
    static bool IsInterReady();
    // The player leaves the game for a moment (the store page): coming back shows no app-open ad.
    static inline std::function<void()> skipAppOpenStandIn;
    static void SkipNextAppOpen();
    // App-open ads and the bottom banner.
    static inline std::function<void()> appOpenStandIn;
    static bool IsAppOpenAvailable();
    static void ShowAppOpenAds();
    static void DisplayBanner(bool active);
    // Listeners of the reward-completed event: true when the ad ran to its end.
    static int SubscribeReward(std::function<void(bool isDone)> listener);
    static void UnsubscribeReward(int id);
    static void CompleteReward(bool isDone);
    // Hands the ad controller's reward-completed event to the listeners above (done by the
    // first subscription after a controller appears).
    static void ConnectController();
    // Full-screen ads shown so far in this run of the game.
    static int AdsShown();
};

// The audio controller (AudioController). The stand-in hears the name of the sound.
struct AudioLink {
    static inline std::function<void(std::string_view sound)> standIn;
    static void BackgroundIngame();
    static void Fail();
    static void Checkpoint();
    static void ItemCoin();
    static void Finish();
    // The popups' sounds.
    static void Click();
    static void PopupOpen();
    static void PopupClose();
    static void FinishPopup();
    // The menus' sounds and music.
    static void GetReward();
    static void CarUnlock();
    static void Background();
    // The player's volume setting changed: applied to what plays at once.
    static void SetPlayerVolume();
    // The level clock's tick over its last seconds, and the resume countdown's.
    static void TimerTick();
    static void CountdownTick();
    static void CountdownGo();
};

void ClearLevelLinkStandIns();
