#pragma once
// The four popups that steer the end of a level and the pause in the middle of one:
//   pupComplete   the level is finished: level, time, stars and gold counted up; next, retry,
//                 garage, and triple gold for a rewarded ad;
//   pupFail       the level failed: retry, garage, and a gold bonus for a rewarded ad;
//   pupReviveAds  a crash past a checkpoint: revive there for a rewarded ad, or let the
//                 10-second countdown (or the skip button) fail the level;
//   pupPause      freezes the game; resume through the 3-2-1 countdown, retry, settings, garage.
// Each is the behaviour on its popup template; the template binds the buttons to the On...
// operations. Once a popup has asked for a scene change or decided the level's fate, further
// presses on it are ignored, so a double tap never pays or acts twice.

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "ui/PopupSupport.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
class LogController;
class ScoreText;
struct PlayerModel;

class pupComplete : public engine::Behaviour {
public:
    pupComplete();
    ~pupComplete() override;

    std::vector<engine::Ref<engine::GameObject>> StarContainer;
    engine::Ref<engine::GameObject> CollectedCoinIcon;
    engine::Ref<engine::GameObject> TotalCoinIcon;
    // Every child is a button of the popup.
    engine::Ref<engine::GameObject> Buttons;
    engine::Ref<engine::Button> NextLevelButton;
    engine::Ref<engine::Text> TitleLabel;
    engine::Ref<engine::Text> TimeLabel;
    engine::Ref<ScoreText> CollectedCoinLabel;
    engine::Ref<ScoreText> TotalCoinLabel;
    engine::Ref<engine::Text> txtAdsCoin;
    engine::Ref<engine::Button> adsButton;
    bool adComplete = false;
    int coinReward = 0;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnMessage(std::string_view message) override;

    void NextAnimation();
    void OnNextClick();
    void OnRetryClick();
    void OnMainMenu();
    void OnClickX3();
    void OnRewardAds(bool isDone);

    // The entrance has played to its end and the buttons take presses.
    bool settled() const { return settled_; }
    int animIndex() const { return _animIndex; }
    const std::vector<engine::Ref<engine::GameObject>>& animObjects() const { return _animObjectList; }

private:
    void SetButtonsInteractable(bool value);

    std::vector<engine::Ref<engine::GameObject>> _animObjectList;
    int _animIndex = -1;
    std::unique_ptr<LogController> _log;
    PlayerModel* _player = nullptr;
    RewardListener reward_;
    bool settled_ = false;
    bool leaving_ = false;
    bool bonusRequested_ = false;
};

class pupFail : public engine::Behaviour {
public:
    pupFail();
    ~pupFail() override;

    static constexpr int kBonusGold = 1000;

    engine::Ref<engine::Text> TitleLabel;
    engine::Ref<engine::Button> btnAds;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnRetryClick();
    void OnGarageClick();
    void OnBonusClick();
    void OnRewardAds(bool isDone);

private:
    std::unique_ptr<LogController> _log;
    RewardListener reward_;
    bool leaving_ = false;
    bool bonusRequested_ = false;
};

class pupReviveAds : public engine::Behaviour {
public:
    pupReviveAds();
    ~pupReviveAds() override;

    // Seconds before the skip button shows.
    static constexpr float kSkipAfter = 5.0f;

    engine::Ref<engine::Text> txtTime;
    bool running = false;
    float timeRemain = 10.0f;
    engine::Ref<engine::GameObject> btnClose;
    // The first revive of a level when the remote value ReviveFree allows it: no ad needed.
    bool free = false;

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    void WatchAds();
    void OnClose();
    void OnRewardAds(bool isDone);

    // The offer has been answered: revived or failed.
    bool decided() const { return decided_; }

private:
    void ShowTime();

    std::unique_ptr<LogController> _log;
    RewardListener reward_;
    bool decided_ = false;
    bool adRequested_ = false;
};

class pupPause : public engine::Behaviour {
public:
    pupPause();
    ~pupPause() override;

    void Start() override;

    void OnResumeClick();
    void OnRetryClick();
    void OnSettingsClick();
    void OnMenuMenuClick();

private:
    std::unique_ptr<LogController> _log;
    bool leaving_ = false;
};
