#include "track/HazardLinks.h"

#include "audio/AudioController.h"
#include "ui/PanelController.h"

namespace {
void PlaySound(std::string_view name, void (AudioController::*play)()) {
    if (HazardAudio::standIn) HazardAudio::standIn(name);
    if (auto audio = AudioController::Instance) (audio.get()->*play)();
}
}  // namespace

void HazardAudio::ItemNitro() { PlaySound("ItemNitro", &AudioController::ItemNitro); }
void HazardAudio::Breakbox() { PlaySound("Breakbox", &AudioController::Breakbox); }
void HazardAudio::ItemClock() { PlaySound("ItemClock", &AudioController::ItemClock); }

// The clock's "+5" label is the popup manager's.
void HazardPanel::TimePickup() {
    if (standIn) standIn();
    if (auto panel = PanelController::Instance) panel->TimePickup();
}

void ClearHazardLinkStandIns() {
    HazardAudio::standIn = nullptr;
    HazardPanel::standIn = nullptr;
}
