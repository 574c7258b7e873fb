#pragma once
// What the popups' behaviours share: the player record, scene changes by the scene list,
// the level analytics calls, a listener of the rewarded-ad event that lives while its popup is
// enabled, and the entrance pop of popup parts.

#include <functional>
#include <memory>
#include <string>

#include "core/Enums.h"
#include "engine/Object.h"

class LogController;
namespace engine {
class Text;
}
struct PlayerModel;

namespace popup_support {

// The player record, or null without a boot object.
PlayerModel* Player();
// Saves the record; a failure is logged and the game goes on with the record in memory.
void SaveRecord();
// Loads the scene at this position of the scene list (0 splash, 1 garage, 2 level). False
// when the game has no such scene (the load logs it and the popup stays usable).
bool LoadListedScene(int index);
bool LoadNamedScene(const std::string& name);
bool ReloadActiveScene();
// Level events with the game mode 1 and the record's current level and car.
void LogLevelRestart(LogController* log);
void LogLevelRevive(LogController* log);
// An object's name without the "(Clone)" an instantiation adds and without edge spaces.
std::string CleanName(std::string name);

// The boost stock shown beside a level chooser's start button and the videos that add to it:
// `type` is the purpose an asked video pays for (ADTYPE::MAGNET_ROUTE or X2_ROUTE).
void ShowBoostStock(engine::Text* magnet, engine::Text* x2);
void AskBoostVideo(ADTYPE type);
// Pays the boost the finished video was asked for and saves; false when nothing was owed
// (the video was closed early, or its purpose was already paid).
bool PayBoostVideo(bool isDone);

}  // namespace popup_support

// Listens to the reward-completed event of the rewarded ads while subscribed.
class RewardListener {
public:
    RewardListener() = default;
    RewardListener(const RewardListener&) = delete;
    RewardListener& operator=(const RewardListener&) = delete;
    ~RewardListener() { Unsubscribe(); }
    void Subscribe(std::function<void(bool isDone)> listener);
    void Unsubscribe();

private:
    int id_ = 0;
};

// A part of a popup that pops in when its turn in the entrance comes: hidden (scale 0) until
// played, then it grows to its size and sends "NextAnimation" upwards.
class PopIn : public engine::Behaviour {
public:
    float seconds = 0.25f;

    void Awake() override;
    void Play();
    bool played() const { return played_; }

private:
    bool played_ = false;
};
