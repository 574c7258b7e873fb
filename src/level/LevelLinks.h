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

// The ad controller (AdsController).
struct AdsLink {
    static inline std::function<void(std::string_view place)> standIn;
    static void ShowInter(std::string_view place);
};

// The audio controller (AudioController). The stand-in hears the name of the sound.
struct AudioLink {
    static inline std::function<void(std::string_view sound)> standIn;
    static void BackgroundIngame();
    static void Fail();
    static void Checkpoint();
    static void ItemCoin();
    static void Finish();
};

void ClearLevelLinkStandIns();
