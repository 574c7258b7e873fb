/*
 * Holds the steps several popups share: reaching and saving the player record, changing scenes,
 * logging level events and selling boosts for a video. A boost takes two calls: AskBoostVideo
 * stores the purpose in the game controller and shows the ad, then PayBoostVideo reads that
 * purpose when the ad ends, pays once and clears it. RewardListener ties the ad event to its
 * owner's lifetime, and PopIn reports the end of its growth upwards so that a chain of parts can
 * continue.
 */
#include "ui/PopupSupport.h"

#include <exception>
#include <string>

#include "core/GameController.h"
#include "core/LocalConfig.h"
#include "core/Utility.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/ui/Text.h"
#include "level/LevelLinks.h"
#include "services/LogController.h"

using namespace engine;

namespace popup_support {

PlayerModel* Player() {
    GameController* controller = GameController::Instance.get();
    return controller ? controller->_player.get() : nullptr;
}

void SaveRecord() {
    // A refusal is logged and told to the player by the boot object's save.
    if (auto controller = GameController::Instance) controller->SaveRecord();
}

// The load is attempted even for an unknown name so that it gets logged; the result then tells
// callers whether to accept presses again.
bool LoadNamedScene(const std::string& name) {
    SceneManager::LoadScene(name);
    return SceneManager::Exists(name);
}

// An index outside the list throws from at(); a negative one turns into a huge unsigned value and
// throws too.
bool LoadListedScene(int index) { return LoadNamedScene(LocalConfig::sceneName.at(static_cast<size_t>(index))); }

bool ReloadActiveScene() { return LoadNamedScene(SceneManager::GetActiveScene().name()); }

void LogLevelRestart(LogController* log) {
    PlayerModel* player = Player();
    if (log && player) log->LevelRestart(1, player->currentLevel, player->currentCar);
}

void LogLevelRevive(LogController* log) {
    PlayerModel* player = Player();
    if (log && player) log->LevelRevive(1, player->currentLevel, player->currentCar);
}

std::string CleanName(std::string name) {
    const std::string clone = "(Clone)";
    // Removes the first "(Clone)" only; the loops then trim spaces, so "Cell (Clone)" gives
    // "Cell".
    if (auto at = name.find(clone); at != std::string::npos) name.erase(at, clone.size());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    return name;
}

void ShowBoostStock(Text* magnet, Text* x2) {
    PlayerModel* player = Player();
    if (!player) return;
    if (magnet) magnet->text = std::to_string(player->magnet);
    if (x2) x2->text = std::to_string(player->x2coin);
}

void AskBoostVideo(ADTYPE type) {
    // Stored before the ad is shown, because PayBoostVideo decides by it which boost to add.
    if (auto gc = GameController::Instance) gc->adType = type;
    AdsLink::ShowReward(type == ADTYPE::MAGNET_ROUTE ? "Route_magnet" : "Route_x2");
}

bool PayBoostVideo(bool isDone) {
    auto gc = GameController::Instance;
    PlayerModel* player = Player();
    if (!isDone || !gc || !player) return false;
    if (gc->adType == ADTYPE::MAGNET_ROUTE)
        player->magnet += 1;
    else if (gc->adType == ADTYPE::X2_ROUTE)
        player->x2coin += 1;
    else
        return false;
    // The purpose is spent; a second completion of the same ad pays nothing.
    gc->adType = ADTYPE::NONE;
    SaveRecord();
    return true;
}

}  // namespace popup_support

void RewardListener::Subscribe(std::function<void(bool isDone)> listener) {
    // One listener holds at most one subscription; without this the earlier id would be lost and
    // its callback would stay registered.
    Unsubscribe();
    id_ = AdsLink::SubscribeReward(std::move(listener));
}

void RewardListener::Unsubscribe() {
    if (id_ != 0) AdsLink::UnsubscribeReward(id_);
    id_ = 0;
}

void PopIn::Awake() { transform().set_localScale(Vector3::zero()); }

void PopIn::Play() {
    played_ = true;
    // Stops a growth still running, so that a replay does not leave two tweens driving the same
    // scale.
    Tweens::Kill(&transform());
    transform().set_localScale(Vector3::zero());
    Ref<PopIn> self = this;
    Tweens::Scale(transform(), 1.0f, seconds).SetEase(Ease::OutBack).OnComplete([self] {
        if (self) self->gameObject().SendMessageUpwards("NextAnimation");
    });
}
