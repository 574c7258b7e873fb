#include "level/LevelLinks.h"

#include "ads/AdsController.h"
#include "audio/AudioController.h"

// Each function below is the one place where the level reaches its controller. Once the
// controller is written, its call goes here next to the stand-in, for example
//     if (auto panel = PanelController::Instance) panel->LoadPopup(kind, true, true, false);

bool PopupLink::Exists() { return static_cast<bool>(standIn); }

void PopupLink::LoadPopup(popup kind) {
    if (standIn) standIn(kind);
}

void HudLink::PlayGetCoinAnimation() {
    if (standIn) standIn();
}

void AdsLink::ShowInter(std::string_view place) {
    if (standIn)
        standIn(place);
    else if (auto ads = AdsController::Instance)
        ads->ShowInter(place);
}

namespace {
void PlaySound(std::string_view name) {
    if (AudioLink::standIn) AudioLink::standIn(name);
}
}  // namespace

void AudioLink::BackgroundIngame() {
    PlaySound("BackgroundIngame");
    if (auto audio = AudioController::Instance) audio->BackgroundIngame();
}
void AudioLink::Fail() {
    PlaySound("Fail");
    if (auto audio = AudioController::Instance) audio->Fail();
}
void AudioLink::Checkpoint() {
    PlaySound("Checkpoint");
    if (auto audio = AudioController::Instance) audio->Checkpoint();
}
void AudioLink::ItemCoin() {
    PlaySound("ItemCoin");
    if (auto audio = AudioController::Instance) audio->ItemCoin();
}
void AudioLink::Finish() {
    PlaySound("Finish");
    if (auto audio = AudioController::Instance) audio->Finish();
}

void ClearLevelLinkStandIns() {
    PopupLink::standIn = nullptr;
    HudLink::standIn = nullptr;
    AdsLink::standIn = nullptr;
    AudioLink::standIn = nullptr;
}
