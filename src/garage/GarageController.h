#pragma once
// The garage screen: one car of the catalog at a time on the turntable, its name and price,
// the player's gold; browsing that wraps round the catalog, buying the shown car with gold
// and selecting it; the entries to level selection, the daily reward and the settings, and a
// rewarded video for gold. On arrival it plays the first app-open ad of a launch and, on
// the first visit of a day, opens the daily reward.

#include <memory>
#include <string>

#include "core/record/CarModel.h"
#include "engine/Object.h"
#include "engine/Sequence.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
class LogController;

class GarageController : public engine::Behaviour {
public:
    GarageController();
    ~GarageController() override;

    // Catalog id (1-based) of the car on display.
    std::int32_t currentCar = 1;
    engine::Ref<engine::GameObject> carInstance;
    std::int32_t totalCar = 0;

    // Scene settings.
    engine::Ref<engine::Transform> carModel;
    engine::Ref<engine::GameObject> ListPurchase;
    engine::Ref<engine::Button> btnStart;
    engine::Ref<engine::Text> txtPrice;
    engine::Ref<engine::Text> txtGold;
    engine::Ref<engine::Text> txtCarName;

    // The garage of the current scene, if any.
    static inline engine::Ref<GarageController> Instance;

    void NextCar();
    void PreCar();
    void OnBuyCar();
    void OnSelectLevel();
    // The route map of level selection, a scene of its own.
    void OnRouteMap();
    void OnDailyReward();
    void OnSetting();
    // The reward wheel, a few spins a day for a video each.
    void OnSpinReward();
    void OnWatchVideo();
    void OnRewardAds(bool isDone);
    void UpdateGoldUI();
    void LoadCar();
    void PerformBuyCar();

    // Whether the player owns the catalog car with this id.
    static bool Owns(std::int32_t carId);
    // Whether the arrival sequence has run to its end (tests, the career pilot).
    bool arrived() const { return arrived_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Sequence Arrival();
    void ShowOwnership(bool owned);

    std::unique_ptr<LogController> _log;
    bool arrived_ = false;
    int rewardListener_ = 0;
};
