/*
 * Looks at the game after each frame, works out from the active scene and the topmost popup which
 * button a player would press next, and taps it. AfterFrame picks the handler for the scene, the
 * handlers hand a button to tapper_, and WriteInput turns that tap, and in a level the autopilot's
 * steering, into input. An accepted press resets waited_, which paces the next answer. An attempt
 * is tracked from the frame its LevelController is first seen until EndLevel writes its summary.
 * Once finished_ is set, by Stop or by reaching the wanted number of levels, AfterFrame does
 * nothing more.
 */
#include "content/CareerPilot.h"

#include <fmt/format.h>

#include <algorithm>

#include "ads/AdsController.h"
#include "core/GameController.h"
#include "core/GarageHelper.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "garage/GarageController.h"
#include "level/LevelController.h"
#include "ui/PanelController.h"
#include "ui/ResultPopups.h"
#include "ui/RewardPopups.h"
#include "ui/RouteMap.h"

using namespace engine;

namespace content {

namespace {

PlayerModel* Player() {
    auto gc = GameController::Instance;
    return gc ? gc->_player.get() : nullptr;
}

// The cheapest car not owned yet that the gold pays for, else 0.
int AffordableCar(const PlayerModel& player) {
    // Zero doubles as "nothing found yet", so the first car that passes the filter is taken
    // whatever its price. On equal prices the strict comparison keeps the car that comes earlier
    // in the list.
    int best = 0, bestPrice = 0;
    for (const CarModel& car : GarageHelper::GetListCar()) {
        if (GarageController::Owns(car.carId) || car.price > player.currentGold) continue;
        if (best == 0 || car.price < bestPrice) {
            best = car.carId;
            bestPrice = car.price;
        }
    }
    return best;
}

}  // namespace

CareerPilot::CareerPilot(int levels) : levels_(levels) {}

bool CareerPilot::LevelHasMap(int level) const {
    // Map resources are numbered two ahead of the level: level 1 needs Level/Level3.
    return Resources::LoadText("Level/Level" + std::to_string(level + 2)).has_value();
}

// Ends the career as a failure. finished_ is set along with failed_, so a loop that waits on
// finished() stops in this case too.
void CareerPilot::Stop(const std::string& why) {
    finished_ = true;
    failed_ = true;
    error_ = why;
    pilot_.Detach();
}

// Searches below `root`, or the whole scene when it is null, and taps the first button of that
// name which the tapper accepts. The result is false while an earlier tap is still under way, when
// the name is absent or when the tap is refused; callers then try again on a later frame.
bool CareerPilot::Press(GameObject* root, const std::string& name) {
    if (tapper_.busy()) return false;
    std::vector<Button*> buttons = root ? root->GetComponentsInChildren<Button>() : FindObjectsOfType<Button>();
    for (Button* button : buttons)
        if (button->name() == name && tapper_.Tap(*button)) {
            pressed_.push_back(name);
            waited_ = 0.0f;
            return true;
        }
    return false;
}

void CareerPilot::WriteInput(InputState& state) {
    if (pilot_.attached()) {
        pilot_.WriteInput(state);
    } else {
        // Without an attached autopilot the axes are zeroed, so no steering from the last driven
        // frame carries over into the menus.
        state.vertical = 0.0f;
        state.horizontal = 0.0f;
    }
    tapper_.WriteTouches(state);
}

// InLevel calls this on each frame it handles while the result popup stands; summarised_ lets one
// call through per attempt. Gold is the change since the attempt began, and time, stars and coins
// come from the LevelController kept in session_.
void CareerPilot::EndLevel(const char* result) {
    if (summarised_) return;
    summarised_ = true;
    auto lc = session_;
    PlayerModel* player = Player();
    const int gold = player ? player->currentGold - goldBefore_ : 0;
    std::string line = fmt::format(
        R"({{"level":{},"result":"{}","time":{:.3f},"stars":{},"gold":{},"coins":{},"totalCoins":{},"revives":{},"car":{}}})",
        level_, result, lc ? lc->timeLevel : 0.0f, lc ? lc->levelModel->currentStar : 0, gold,
        lc ? lc->collectedCoin : 0, lc ? lc->totalCoin : 0, revives_, player ? player->currentCar : 0);
    summaries_.push_back(line);
    if (onSummary) onSummary(line);
    ++levelsPlayed_;
    // With levels_ at 3, the third summary ends the career before another button is pressed. At 0
    // the test is skipped and the career goes on.
    if (levels_ > 0 && levelsPlayed_ >= levels_) {
        finished_ = true;
        pilot_.Detach();
    }
}

void CareerPilot::AfterFrame() {
    if (finished_) return;
    // A full-screen ad holds the game; the player waits for it like everyone else.
    if (auto ads = AdsController::Instance; ads && ads->isAdOnScreen()) return;
    if (tapper_.busy()) return;
    // Unscaled time keeps the wait running even when the game's time scale is zero. Frames spent
    // behind an ad or during a tap have returned above and do not count.
    waited_ += Time::unscaledDeltaTime;

    const std::string scene = SceneManager::GetActiveScene().name();
    if (scene == "MainScene") {
        InLevel();
    } else {
        if (pilot_.attached()) pilot_.Detach();
        if (scene == "GarageScene") InGarage();
        if (scene == "RouteScene") InRoute();
    }
}

void CareerPilot::InLevel() {
    auto lc = LevelController::Instance;
    if (!lc) return;
    if (session_.get() != lc.get()) {
        // A new attempt: the level scene was loaded (again).
        session_ = lc;
        summarised_ = false;
        revives_ = 0;
        wasReviving_ = false;
        PlayerModel* player = Player();
        level_ = player ? player->currentLevel : 0;
        goldBefore_ = player ? player->currentGold : 0;
        pilot_.keepPlaying = false;
        pilot_.Attach();
    }
    const bool reviving = lc->state() == LevelState::Reviving;
    // Counts the change into Reviving, not the frames spent in it.
    if (reviving && !wasReviving_) ++revives_;
    wasReviving_ = reviving;

    auto panel = PanelController::Instance;
    if (!panel) return;
    const popup top = panel->current();
    GameObject* root = panel->instance.get();
    if (top == popup::Completed) {
        auto* complete = root ? root->GetComponent<pupComplete>() : nullptr;
        if (!complete || !complete->settled()) return;
        // The summary is made as soon as the popup has settled; only the button press has to wait
        // for kReadSeconds.
        EndLevel("finished");
        if (finished_ || waited_ < kReadSeconds) return;
        PlayerModel* player = Player();
        // The level is read again from the player, since level_ keeps the number the attempt began
        // with.
        if (player && !LevelHasMap(player->currentLevel)) {
            Stop(fmt::format("The career ends: level {} has no map (Level/Level{})", player->currentLevel,
                             player->currentLevel + 2));
            return;
        }
        Press(root, "NextButton");
    } else if (top == popup::Failed || top == popup::TimeUp) {
        EndLevel("failed");
        if (finished_ || waited_ < kReadSeconds) return;
        Press(root, "RetryButton");
    } else if (top != popup::None && top != popup::ReviveAds && top != popup::Pause && waited_ >= kReadSeconds) {
        // Over the result: the rating prompt, a claim.
        AnswerPopup();
    }
}

void CareerPilot::AnswerPopup() {
    auto panel = PanelController::Instance;
    if (!panel) return;
    GameObject* root = panel->instance.get();
    PlayerModel* player = Player();
    switch (panel->current()) {
        case popup::DailyReward:
            // An unclaimed reward is tried first. If it is already claimed, or the day's button
            // takes no tap, the popup is closed instead.
            if (player && !player->dailyReward && Press(root, "Day" + std::to_string(player->dayLogin))) return;
            Press(root, "CloseButton");
            break;
        case popup::Claim:
            if (!Press(root, "CancelButton")) Press(root, "OkButton");
            break;
        case popup::Rate:
            Press(root, "NoButton");
            break;
        case popup::SelectLevel: {
            const int level = player ? player->currentLevel : 1;
            if (!LevelHasMap(level)) {
                Stop(fmt::format("The career ends: level {} has no map (Level/Level{})", level, level + 2));
                return;
            }
            Press(root, "StartButton");
            break;
        }
        case popup::Loading:
            break;
        default:
            Press(root, "CloseButton");
            break;
    }
}

std::string CareerPilot::Where() const {
    auto panel = PanelController::Instance;
    return fmt::format("in {}, popup {}, last pressed {}", SceneManager::GetActiveScene().name(),
                       panel ? PopupName(panel->current()) : std::string_view("None"),
                       pressed_.empty() ? std::string("nothing") : pressed_.back());
}

void CareerPilot::InGarage() {
    auto garage = GarageController::Instance;
    if (!garage || !garage->arrived() || waited_ < kReadSeconds) return;
    auto panel = PanelController::Instance;
    if (panel && panel->current() != popup::None) {
        AnswerPopup();
        return;
    }
    // Wait for a closing popup to be gone before touching the garage.
    if (panel && panel->openCount() > 0) return;
    PlayerModel* player = Player();
    if (!player) return;
    GameObject* canvas = panel ? panel->GarageCanvas.get() : nullptr;

    // Buying comes before playing. Each pass makes at most one press, so the turntable advances
    // car by car until the wanted one shows, and a later pass buys it.
    if (const int car = AffordableCar(*player)) {
        if (garage->currentCar != car) {
            Press(canvas, "BtnNextCar");
            return;
        }
        Press(canvas, "BtnBuy");
        return;
    }
    // The car on the turntable must be one the player drives before PLAY takes a press.
    if (garage->currentCar != player->currentCar || !GarageController::Owns(garage->currentCar)) {
        Press(canvas, "BtnNextCar");
        return;
    }
    Press(canvas, useRouteMap ? "BtnRouteMap" : "BtnStart");
}

void CareerPilot::InRoute() {
    auto* markers = FindObjectOfType<MarkerController>();
    if (!markers || !markers->placed() || waited_ < kReadSeconds) return;
    auto panel = PanelController::Instance;
    if (panel && panel->current() != popup::None) {
        AnswerPopup();
        return;
    }
    PlayerModel* player = Player();
    if (!player) return;
    const int level = player->currentLevel;
    LevelButton* marker = markers->MarkerOf(level);
    if (!marker || !LevelHasMap(level)) {
        Stop(fmt::format("The career ends: level {} has no map (Level/Level{})", level, level + 2));
        return;
    }
    // The player's finger on the level's marker first, once the route has brought it on screen.
    if (!marker->_selected) {
        // The button is known from its marker here, so the tap goes straight to the tapper and the
        // bookkeeping that Press does is repeated.
        if (Button* b = marker->button.get(); b && !tapper_.busy() && tapper_.Tap(*b)) {
            pressed_.push_back(marker->gameObject().name());
            waited_ = 0.0f;
        }
        return;
    }
    auto* canvas = markers->GetComponentInParent<Canvas>();
    // Without a canvas above the markers, Press gets null and searches the whole scene.
    Press(canvas ? &canvas->gameObject() : nullptr, "StartButton");
}

}  // namespace content
