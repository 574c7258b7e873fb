#pragma once
// The calls of the nitro pick-ups, hazards and props into controllers that live elsewhere: the
// audio controller's named sounds and the popup manager's time-bonus label. Each goes through
// one function here, so wiring a controller in is one edit in HazardLinks.cpp; until then the
// call is skipped. Tests install a stand-in that hears what was asked for.

#include <functional>
#include <string_view>

struct HazardAudio {
    static inline std::function<void(std::string_view sound)> standIn;
    static void ItemNitro();
    static void Breakbox();
    static void ItemClock();
};

struct HazardPanel {
    static inline std::function<void()> standIn;
    // The "+5" time-bonus label of the level scene.
    static void TimePickup();
};

void ClearHazardLinkStandIns();
