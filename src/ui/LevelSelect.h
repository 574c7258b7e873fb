#pragma once
// Level selection from the garage (pupSelectLevel): the levels in tabs of eight cells
// (LevelItem) with their locks, stars and the marker of the current level; the chosen
// level's number, last and best times; the stock of coin-magnet and double-coin boosts with
// a rewarded ad for one more of each; and the start button, which opens the loading popup and
// the level scene. Choosing a level saves it as the record's current level at once; a locked
// level cannot be chosen. The route map (RouteMap.h) offers the same choice along a road.

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "ui/PopupSupport.h"

namespace engine {
class Button;
class Image;
class Text;
class Template;
}  // namespace engine
class LogController;
struct LevelModel;

class pupSelectLevel;

class LevelItem : public engine::Behaviour {
public:
    // Parent of the three stars, in order.
    engine::Ref<engine::Transform> stars;
    engine::Ref<engine::Text> txtLevel;
    int levelid = 0;
    engine::Ref<engine::GameObject> _clear;
    engine::Ref<engine::GameObject> _locked;
    // The marker of the current level.
    engine::Ref<engine::GameObject> _currentMarker;
    engine::Ref<engine::Button> button;

    void LoadLevel(int _levelId);
    void SetLevelData(int id);
    void SetStars(int starCount);
    void onClickLevel();
    void SetCurrentLevel(bool isCurrent);
    bool unlocked() const { return unlocked_; }

private:
    bool unlocked_ = false;
    int listener_ = 0;
};

class pupSelectLevel : public engine::Behaviour {
public:
    pupSelectLevel();
    ~pupSelectLevel() override;

    int _amountTabView = 8;
    int _currentTab = 0;
    const engine::Template* levelItem = nullptr;
    engine::Ref<engine::Transform> Levels;
    int countTab = 0;
    int allLevel = 103;
    engine::Ref<engine::Text> LevelLabel;
    engine::Ref<engine::Text> BestTimeLabel;
    engine::Ref<engine::Text> YourTimeLabel;
    engine::Ref<engine::Text> MagnetCountLabel;
    engine::Ref<engine::Text> X2CountLabel;
    engine::Ref<engine::Text> TabLabel;
    engine::Ref<engine::Image> imgThumb;
    // Ten thumbnail colours, repeating every ten levels.
    std::vector<engine::Color> lstThumb;
    // Where the cells of a tab go: the first cell's place, the step to the next, cells per row.
    engine::Vector2 cellOrigin{0, 0};
    engine::Vector2 cellStep{200, -200};
    int cellsPerRow = 4;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void ShowLevels(int tab);
    void PreNextTab(int tab);
    void SetLevelData(int index);
    void SetItemData();
    void ChangeCurrentLevel();
    void OnClaimMagnet();
    void OnClaimX2();
    void OnRewardAds(bool isDone);
    void OnNextClick();
    void OnClose();
    // "mm:ss" of a time in seconds.
    static std::string ToTime(float value);

    // The cells of the tab shown now.
    std::vector<LevelItem*> cells() const;
    bool starting() const { return starting_; }

private:
    std::unique_ptr<LogController> _log;
    RewardListener reward_;
    bool starting_ = false;
};
