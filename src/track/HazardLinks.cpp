#include "track/HazardLinks.h"

namespace {
void PlaySound(std::string_view name) {
    if (HazardAudio::standIn) HazardAudio::standIn(name);
}
}  // namespace

void HazardAudio::ItemNitro() { PlaySound("ItemNitro"); }
void HazardAudio::Breakbox() { PlaySound("Breakbox"); }
void HazardAudio::ItemClock() { PlaySound("ItemClock"); }

void HazardPanel::TimePickup() {
    if (standIn) standIn();
}

void ClearHazardLinkStandIns() {
    HazardAudio::standIn = nullptr;
    HazardPanel::standIn = nullptr;
}
