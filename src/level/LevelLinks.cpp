#include "level/LevelLinks.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ads/AdsController.h"
#include "audio/AudioController.h"
#include "ui/HUDButtonScreen.h"
#include "ui/PanelController.h"

// Each function below is the one place where the level reaches its controller. Once the
// controller is written, its call goes here next to the stand-in, for example
//     if (auto panel = PanelController::Instance) panel->LoadPopup(kind, true, true, false);

bool PopupLink::Exists() { return static_cast<bool>(standIn) || static_cast<bool>(PanelController::Instance); }

void PopupLink::LoadPopup(popup kind) {
    if (standIn) {
        standIn(kind);
        return;
    }
    if (auto panel = PanelController::Instance) panel->LoadPopup(kind, true, true, false);
}

void HudLink::PlayGetCoinAnimation() {
    if (standIn) {
        standIn();
        return;
    }
    if (auto hud = HUDButtonScreen::Instance) hud->PlayGetCoinAnimation();
}

void AdsLink::ShowInter(std::string_view place) {
    if (standIn)
        standIn(place);
    else if (auto ads = AdsController::Instance)
        ads->ShowInter(place);
}

void AdsLink::ShowReward(std::string_view place) {
    if (rewardStandIn)
        rewardStandIn(place);
    else if (auto ads = AdsController::Instance)
        ads->ShowReward(place);
}

// The most specific answer wins: interReadyStandIn may say false even while standIn is installed,
// standIn alone counts as ready, and only without both is the controller asked. No controller
// means not ready.
bool AdsLink::IsInterReady() {
    if (interReadyStandIn) return interReadyStandIn();
    if (standIn) return true;
    auto ads = AdsController::Instance;
    return ads && ads->IsInterReady();
}

void AdsLink::SkipNextAppOpen() {
    if (skipAppOpenStandIn)
        skipAppOpenStandIn();
    else if (auto ads = AdsController::Instance)
        ads->showAds = true;
}

bool AdsLink::IsAppOpenAvailable() {
    if (appOpenStandIn) return true;
    auto ads = AdsController::Instance;
    return ads && ads->IsAppOpenAvailable();
}

void AdsLink::ShowAppOpenAds() {
    if (appOpenStandIn)
        appOpenStandIn();
    else if (auto ads = AdsController::Instance)
        ads->ShowAppOpenAds();
}

void AdsLink::DisplayBanner(bool active) {
    if (auto ads = AdsController::Instance) ads->DisplayBanner(active);
}

bool AdsLink::IsRewardReady() {
    if (rewardReadyStandIn) return rewardReadyStandIn();
    if (rewardStandIn) return true;
    auto ads = AdsController::Instance;
    return ads && ads->IsRewardReady();
}

namespace {
// `next` is the last id given out, raised before use: the first listener gets 1, the second 2, and
// after 1 unsubscribes the next still gets 3. An old id therefore never removes a newer listener.
struct RewardListeners {
    int next = 0;
    std::vector<std::pair<int, std::function<void(bool)>>> list;
};
RewardListeners& Listeners() {
    static RewardListeners listeners;
    return listeners;
}
}  // namespace

int AdsLink::AdsShown() {
    auto ads = AdsController::Instance;
    return ads ? ads->adsShown() : 0;
}

int AdsLink::SubscribeReward(std::function<void(bool isDone)> listener) {
    ConnectController();
    RewardListeners& l = Listeners();
    l.list.emplace_back(++l.next, std::move(listener));
    return l.next;
}

// An id that is unknown or already removed changes nothing.
void AdsLink::UnsubscribeReward(int id) {
    std::erase_if(Listeners().list, [id](const auto& entry) { return entry.first == id; });
}

namespace {
// The ad controller lives through every scene; its reward-completed event reaches the
// listeners here once, however often the controller is asked for.
struct ControllerForwarding {
    // The controller hooked last. Comparing with it keeps a second subscription from adding a
    // second handler, which would deliver each reward twice.
    engine::Ref<AdsController> controller;
    int id = 0;
};
ControllerForwarding& Forwarding() {
    static ControllerForwarding forwarding;
    return forwarding;
}
}  // namespace

// Without a controller this returns with nothing remembered, so listeners registered early start
// hearing the controller only once a later call here finds it. A different controller instance
// gets a handler of its own.
void AdsLink::ConnectController() {
    auto ads = AdsController::Instance;
    ControllerForwarding& f = Forwarding();
    if (!ads || f.controller.get() == ads.get()) return;
    f.controller = ads;
    f.id = ads->onRewardComplete.Add([](bool isDone) { AdsLink::CompleteReward(isDone); });
}

// Walks a copy because a listener that changes the live list would invalidate the iteration. With
// listeners 1, 2 and 3, if 1 unsubscribes 2, then 2 is skipped and 3 is still called. One added
// during delivery is not in the copy and waits for the next event.
void AdsLink::CompleteReward(bool isDone) {
    // A listener may unsubscribe (or a popup close) while the event is delivered.
    auto copy = Listeners().list;
    for (auto& [id, listener] : copy) {
        const auto& live = Listeners().list;
        // Captured by a copy of its own: clang before 16 cannot capture a structured binding.
        if (std::any_of(live.begin(), live.end(), [key = id](const auto& entry) { return entry.first == key; }))
            listener(isDone);
    }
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
void AudioLink::Click() {
    PlaySound("Click");
    if (auto audio = AudioController::Instance) audio->Click();
}
void AudioLink::PopupOpen() {
    PlaySound("PopupOpen");
    if (auto audio = AudioController::Instance) audio->PopupOpen();
}
void AudioLink::PopupClose() {
    PlaySound("PopupClose");
    if (auto audio = AudioController::Instance) audio->PopupClose();
}
void AudioLink::FinishPopup() {
    PlaySound("FinishPopup");
    if (auto audio = AudioController::Instance) audio->FinishPopup();
}
void AudioLink::CountdownTick() {
    PlaySound("CountdownTick");
    if (auto audio = AudioController::Instance) audio->CountdownTick();
}
void AudioLink::CountdownGo() {
    PlaySound("CountdownGo");
    if (auto audio = AudioController::Instance) audio->CountdownGo();
}
void AudioLink::TimerTick() {
    PlaySound("TimerTick");
    if (auto audio = AudioController::Instance) audio->TimerTick();
}
void AudioLink::GetReward() {
    PlaySound("GetReward");
    if (auto audio = AudioController::Instance) audio->GetReward();
}
void AudioLink::CarUnlock() {
    PlaySound("CarUnlock");
    if (auto audio = AudioController::Instance) audio->CarUnlock();
}
void AudioLink::Background() {
    PlaySound("Background");
    if (auto audio = AudioController::Instance) audio->Background();
}
void AudioLink::SetPlayerVolume() {
    PlaySound("SetPlayerVolume");
    if (auto audio = AudioController::Instance) audio->SetPlayerVolume();
}

// An emptied function tests false, so calls fall through to the controllers again. Reward
// listeners and the controller hook are left as they are.
void ClearLevelLinkStandIns() {
    PopupLink::standIn = nullptr;
    HudLink::standIn = nullptr;
    AdsLink::standIn = nullptr;
    AdsLink::rewardStandIn = nullptr;
    AdsLink::rewardReadyStandIn = nullptr;
    AdsLink::interReadyStandIn = nullptr;
    AdsLink::skipAppOpenStandIn = nullptr;
    AdsLink::appOpenStandIn = nullptr;
    AudioLink::standIn = nullptr;
}
