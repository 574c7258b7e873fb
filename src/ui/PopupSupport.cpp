#include "ui/PopupSupport.h"

#include <exception>
#include <string>

#include "core/GameController.h"
#include "core/LocalConfig.h"
#include "core/Utility.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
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

bool LoadNamedScene(const std::string& name) {
    SceneManager::LoadScene(name);
    return SceneManager::Exists(name);
}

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

}  // namespace popup_support

void RewardListener::Subscribe(std::function<void(bool isDone)> listener) {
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
    Tweens::Kill(&transform());
    transform().set_localScale(Vector3::zero());
    Ref<PopIn> self = this;
    Tweens::Scale(transform(), 1.0f, seconds).SetEase(Ease::OutBack).OnComplete([self] {
        if (self) self->gameObject().SendMessageUpwards("NextAnimation");
    });
}
