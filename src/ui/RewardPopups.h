#pragma once
// The popups that hand out rewards:
//   pupDailyReward  a row of day cells (DailyRewardItem); today's cell is claimed once a day;
//   pupSpinReward   the reward wheel: a highlight runs round the sectors (RewardItem) and
//                   stops on a random one, claimed with or without a rewarded ad;
//   pupClaim        confirms a reward ("YOU GOT" and the amount, or "A NEW CAR") and can triple
//                   gold for a rewarded ad.
// Whoever opens the claim popup has paid the base amount already (the day cell, the wheel
// sector, the fail bonus, the rating bonus, the garage's free-gold video); the claim popup
// pays only the extra of a tripled reward, so the gold booked always matches what it shows.
// A claim that has been paid ignores further presses, so a double tap never pays twice.

#include <memory>
#include <vector>

#include "core/Enums.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Sequence.h"
#include "ui/PanelController.h"
#include "ui/PopupSupport.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine
class LogController;

// Adds the catalog car to the owned cars unless it is owned already. False when it was owned
// or is not in the catalog (logged).
bool GrantCar(int carId);

class DailyRewardItem : public engine::Behaviour {
public:
    int dayLogin = 1;
    RewardType type = RewardType::GOLD;
    int number = 0;
    engine::Ref<engine::GameObject> bgClaimed;
    engine::Ref<engine::GameObject> bgCurrent;
    engine::Ref<engine::GameObject> bgRemain;
    engine::Ref<engine::Text> txtNumber;
    engine::Ref<engine::Button> button;

    void Start() override;
    void OnDisable() override;
    void ClaimedReward();
    void CurrentReward();
    void RemainReward();
    void OnClaimReward();

    enum class Look { None, Claimed, Current, Remain };
    Look look() const { return look_; }

private:
    void Show(Look look);
    Look look_ = Look::None;
    int listener_ = 0;
};

class pupDailyReward : public engine::Behaviour {
public:
    void OnClose();
};

class RewardItem : public engine::Behaviour {
public:
    RewardType type = RewardType::GOLD;
    int quantity = 1;
    engine::Ref<engine::Text> quantity_text;
    engine::Ref<engine::GameObject> chose;
    engine::Ref<engine::Image> layout;

    void Start() override;
    void SetFocus(bool isFocus, engine::Color spr);
    // Pays quantity x multiple and opens the claim popup.
    void Claim(int multiple);
};

class pupSpinReward : public engine::Behaviour {
public:
    std::vector<engine::Ref<RewardItem>> rewardGroups;
    // The looks of a highlighted and a plain sector.
    engine::Color reward_on{1.0f, 0.62f, 0.12f, 1.0f};
    engine::Color reward_off{0.16f, 0.2f, 0.32f, 1.0f};
    engine::Ref<engine::GameObject> Claim;
    engine::Ref<engine::GameObject> Close;
    int result = 0;

    void OnEnable() override;
    void OnDisable() override;
    void StartSpin();
    void GetReward(int multiple);
    void OnClaimStart();
    void OnCloseStart();
    void OnClaimEnd();
    void OnCloseEnd();
    void OnRewardAds(bool isDone);
    void adsFinish();
    void WaitAndInvoke(float secondsToWait, std::function<void()> action);

    // Highlight steps taken so far in this spin, and whether it has landed.
    int steps() const { return steps_; }
    bool landed() const { return landed_; }
    // The wheel has paid (or been closed) and ignores its buttons.
    bool done() const { return done_; }

private:
    engine::Sequence Spin(int target, int laps);
    engine::Sequence Delayed(float seconds, std::function<void()> action);
    void Highlight(int index);

    RewardListener reward_;
    int steps_ = 0;
    bool landed_ = false;
    bool done_ = false;
    bool adRequested_ = false;
};

class pupClaim : public engine::Behaviour, public IClaimPopup {
public:
    pupClaim();
    ~pupClaim() override;

    std::string defaultTitle = "YOU GOT";
    std::string getCarTitle = "GET CAR";
    std::string getCarButton = "A NEW CAR";
    int multiplyAds = 3;
    int numberReward = 0;
    RewardType type = RewardType::GOLD;
    engine::Ref<engine::Text> txtNumber;
    std::string sprGold = "coin";
    std::string sprMagnet = "magnet";
    std::string sprX2 = "coin";
    std::string sprCar = "car";
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Text> txtTitle;
    engine::Ref<engine::Button> btnOk;
    engine::Ref<engine::Button> btnX3;
    engine::Ref<engine::Button> btnCancel;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void SetData(RewardType _type, int number, bool ads) override;
    void OnClickX3();
    void OnClose();
    void OnConfirm();
    void OnRewardAds(bool isDone);

    bool tripled() const { return tripled_; }

private:
    std::unique_ptr<LogController> _log;
    RewardListener reward_;
    bool closed_ = false;
    bool tripled_ = false;
    bool adRequested_ = false;
};
