/*
 * Builds the level chooser: a paged grid of cells plus the details of the chosen level, both read
 * from the player record. Start picks the tab that holds the record's current level, and
 * ShowLevels fills it from a template, each cell then reading its own lock and stars. A press on
 * an unlocked cell writes and saves the current level first, then calls up to the popup, which
 * reads it back to move the marker and refresh the labels. Finished reward videos arrive through a
 * listener held between OnEnable and OnDisable.
 */
#include "ui/LevelSelect.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/GameController.h"
#include "core/LocalConfig.h"
#include "engine/Log.h"
#include "engine/Templates.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "level/LevelLinks.h"
#include "services/LogController.h"
#include "ui/PanelController.h"

using namespace engine;
using popup_support::Player;
using popup_support::CleanName;
using popup_support::SaveRecord;

// ---- Cells ----

void LevelItem::LoadLevel(int _levelId) {
    SetLevelData(_levelId);
}

void LevelItem::SetLevelData(int id) {
    // An instantiated "Cell(Clone)" given id 12 becomes "Cell_12".
    gameObject().set_name(CleanName(gameObject().name()) + "_" + std::to_string(id));
    levelid = id;
    if (Text* t = txtLevel.get()) t->text = std::to_string(id);
    PlayerModel* player = Player();
    // Without a record the cell still has its name and number, but its lock, stars and button stay
    // as the template set them.
    if (!player) return;
    const LevelModel level = player->GetLevel(id).get();
    unlocked_ = level.unlock;
    if (GameObject* g = _locked.get()) g->SetActive(!unlocked_);
    if (GameObject* g = _clear.get()) g->SetActive(unlocked_);
    if (Button* b = button.get()) {
        b->interactable = unlocked_;
        // Dropping the earlier handler first keeps a single one on the button when the cell is
        // filled again; id 0 means none is registered.
        if (listener_) b->onClick.Remove(listener_);
        listener_ = 0;
        if (unlocked_) {
            Ref<LevelItem> self = this;
            listener_ = b->onClick.Add([self] {
                if (self) self->onClickLevel();
            });
        }
    }
    SetCurrentLevel(id == player->currentLevel);
    SetStars(level.currentStar);
}

void LevelItem::SetCurrentLevel(bool isCurrent) {
    if (GameObject* g = _currentMarker.get()) g->SetActive(isCurrent);
}

void LevelItem::SetStars(int starCount) {
    Transform* parent = stars.get();
    if (!parent) return;
    // Counts outside the range are cut to it: 5 lights three stars and -1 lights none. With 2,
    // children 0 and 1 are shown and child 2 is hidden.
    const int shown = std::clamp(starCount, 0, 3);
    for (int i = 0; i < parent->childCount(); ++i) parent->GetChild(i)->gameObject().SetActive(i < shown);
}

void LevelItem::onClickLevel() {
    AudioLink::Click();
    PlayerModel* player = Player();
    // The lock is tested here as well as on the button, so a direct call cannot choose a locked
    // level either.
    if (!player || !unlocked_) return;
    // Must precede ChangeCurrentLevel, which takes the level to mark from the record and not from
    // this cell.
    player->currentLevel = levelid;
    SaveRecord();
    if (auto* popup = gameObject().GetComponentInParent<pupSelectLevel>()) popup->ChangeCurrentLevel();
}

// ---- Popup ----

pupSelectLevel::pupSelectLevel() = default;
// Defined here, where LogController is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
pupSelectLevel::~pupSelectLevel() = default;

void pupSelectLevel::OnEnable() {
    Ref<pupSelectLevel> self = this;
    reward_.Subscribe([self](bool isDone) {
        if (self) self->OnRewardAds(isDone);
    });
}

void pupSelectLevel::OnDisable() { reward_.Unsubscribe(); }

void pupSelectLevel::Start() {
    _amountTabView = 8;
    // The index of the last tab, not the number of tabs: 103 / 8 gives 12, so the tabs run from 0
    // to 12 and the last one holds levels 97 to 103.
    countTab = allLevel / _amountTabView;
    PlayerModel* player = Player();
    int current = player ? player->currentLevel : 1;
    // A record outside the list would give a tab and labels for a level that does not exist, so it
    // is set back to 1 and saved before anything is drawn.
    if (current < 1 || current > allLevel) {
        Debug::LogWarning(fmt::format("The record's current level {} is not in the level list; showing level 1", current));
        current = 1;
        if (player) {
            player->currentLevel = 1;
            SaveRecord();
        }
    }
    // Levels count from 1 and tabs from 0, hence the minus one: level 8 gives 7 / 8 = 0, level 9
    // gives 8 / 8 = 1.
    _currentTab = std::clamp((current - 1) / _amountTabView, 0, countTab);
    if (auto* rect = GetComponent<RectTransform>()) rect->set_sizeDelta(Vector2(0, 0));
    ShowLevels(_currentTab);
    _log = std::make_unique<LogController>();
    SetLevelData(current);
    SetItemData();
}

void pupSelectLevel::ShowLevels(int tab) {
    Transform* parent = Levels.get();
    if (!parent || !levelItem) return;
    // Iterates over a copy, because detaching a child changes the parent's own list.
    for (Transform* child : std::vector<Transform*>(parent->children())) {
        // Gone from the tab at once, destroyed at the end of the frame.
        child->gameObject().SetActive(false);
        // Destruction waits for the end of the frame, so the old cell is detached now; otherwise
        // cells() would still return it beside the new ones.
        child->SetParent(nullptr, false);
        Destroy(&child->gameObject());
    }
    // The second condition cuts the last tab short: on tab 12, i = 7 is level 103 and i = 8 would
    // be 104.
    for (int i = 1; i <= _amountTabView && i + tab * _amountTabView <= allLevel; ++i) {
        GameObject* cell = Instantiate(*levelItem, parent);
        if (auto* rect = cell->GetComponent<RectTransform>()) {
            // Places cells row by row. With four per row and a step of (200, -200), the sixth cell
            // has at = 5, so column 1 and row 1, which is 200 right of and 200 below the origin.
            // The minimum of 1 prevents a division by zero.
            const int at = i - 1, perRow = std::max(1, cellsPerRow);
            rect->set_anchoredPosition({cellOrigin.x + cellStep.x * static_cast<float>(at % perRow),
                                        cellOrigin.y + cellStep.y * static_cast<float>(at / perRow)});
        }
        if (auto* item = cell->GetComponent<LevelItem>()) item->LoadLevel(i + tab * _amountTabView);
    }
    if (Text* t = TabLabel.get()) t->text = fmt::format("{} / {}", tab + 1, countTab + 1);
}

std::vector<LevelItem*> pupSelectLevel::cells() const {
    std::vector<LevelItem*> out;
    if (Transform* parent = Levels.get())
        for (Transform* child : parent->children())
            if (auto* item = child->gameObject().GetComponent<LevelItem>()) out.push_back(item);
    return out;
}

void pupSelectLevel::PreNextTab(int tab) {
    AudioLink::Click();
    // Each guard looks only at the edge in the direction of travel, so callers need to pass -1 or
    // 1 for the tab to stay between 0 and countTab.
    if (tab < 0 && _currentTab <= 0) return;
    if (tab > 0 && _currentTab >= countTab) return;
    _currentTab += tab;
    ShowLevels(_currentTab);
}

void pupSelectLevel::ChangeCurrentLevel() {
    PlayerModel* player = Player();
    if (!player) return;
    for (LevelItem* item : cells()) item->SetCurrentLevel(item->levelid == player->currentLevel);
    SetLevelData(player->currentLevel);
}

std::string pupSelectLevel::ToTime(float value) {
    // Rounds to milliseconds before cutting to whole seconds, so 59.9996 becomes 60000 ms and
    // reads "01:00", while 59.9 still reads "00:59".
    const long long ms = std::llround(static_cast<double>(value) * 1000.0);
    const long long totalSeconds = ms / 1000;
    // Minutes wrap at the hour: 3725 seconds reads "02:05".
    return fmt::format("{:02d}:{:02d}", (totalSeconds / 60) % 60, totalSeconds % 60);
}

void pupSelectLevel::SetLevelData(int index) {
    PlayerModel* player = Player();
    if (!player) return;
    const LevelModel level = player->GetLevel(index).get();
    if (Text* t = LevelLabel.get()) t->text = "LEVEL " + std::to_string(index);
    if (Text* t = YourTimeLabel.get()) t->text = ToTime(static_cast<float>(level.currentTime));
    if (Text* t = BestTimeLabel.get()) t->text = ToTime(level.bestTime);
    if (Image* thumb = imgThumb.get(); thumb && !lstThumb.empty()) {
        const int n = static_cast<int>(lstThumb.size());
        // The double remainder keeps the index valid for levels below 1 too. With ten colours,
        // level 11 gives 0 again, and index 0 gives (-1 + 10) % 10 = 9.
        thumb->color = lstThumb[static_cast<size_t>(((index - 1) % n + n) % n)];
    }
}

void pupSelectLevel::SetItemData() { popup_support::ShowBoostStock(MagnetCountLabel.get(), X2CountLabel.get()); }

void pupSelectLevel::OnClaimMagnet() { popup_support::AskBoostVideo(ADTYPE::MAGNET_ROUTE); }

void pupSelectLevel::OnClaimX2() { popup_support::AskBoostVideo(ADTYPE::X2_ROUTE); }

void pupSelectLevel::OnRewardAds(bool isDone) {
    // The stock labels are redrawn only when a boost was really paid; an event meant for another
    // purpose returns false.
    if (popup_support::PayBoostVideo(isDone)) SetItemData();
}

void pupSelectLevel::OnNextClick() {
    if (starting_) return;
    AudioLink::Click();
    PlayerModel* player = Player();
    // Tested before starting_ is set, so a refused start leaves the button usable.
    if (player && !player->GetLevel(player->currentLevel).get().unlock) {
        Debug::LogWarning(fmt::format("Level {} is locked; it cannot be started", player->currentLevel));
        return;
    }
    starting_ = true;
    // With keepCurrent false the loading popup replaces the open ones. They are destroyed at the
    // end of the frame, so the rest of this method still runs on a live object.
    if (auto panel = PanelController::Instance) panel->LoadPopup(popup::Loading, true, true, false);
    Tweens::KillAll();
    popup_support::LoadListedScene(2);
    // The interstitial needs both a positive ShowInterRoute in the remote settings and an ad that
    // is ready; otherwise the scene change goes on without one.
    if (player && player->remoteConfig.ShowInterRoute > 0 && AdsLink::IsInterReady()) AdsLink::ShowInter("");
}

void pupSelectLevel::OnClose() {
    AudioLink::Click();
    if (auto panel = PanelController::Instance) panel->ClosePopup(true);
}
