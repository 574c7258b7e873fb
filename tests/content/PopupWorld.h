#pragma once
// The level scene with its real popup manager and HUD for the popup and HUD tests: a finger
// that taps buttons on screen, keys, and rewarded ads from a scripted stand-in that answers a
// request kAdFrames frames later (watched to the end, or closed early).

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ContentWorld.h"
#include "content/Tapper.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "ui/PanelController.h"

namespace content_test {

using namespace engine;

inline std::string DeadEndMap() {
    std::ifstream in(testing_support::FixturesDir() / "dead_end" / "Level" / "Level3.xml");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline size_t EventCount(const platform::FakeAnalytics& analytics, const std::string& name) {
    const auto names = analytics.names();
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

// The level scene with its real popup manager, a finger for the buttons, and rewarded ads that
// complete (or are closed early) kFrames frames after they were asked for.
struct PopupWorld {
    static constexpr int kAdFrames = 30;

    explicit PopupWorld(bool adsFill = true) {
        PopupLink::standIn = nullptr;
        AdsLink::standIn = [this](std::string_view place) { inters.emplace_back(place); };
        // Without fill a request is heard and never answered, as an ad that never loads.
        AdsLink::rewardStandIn = [this, adsFill](std::string_view place) {
            rewards.emplace_back(place);
            if (adsFill) adDueIn = kAdFrames;
        };
        AdsLink::rewardReadyStandIn = [adsFill] { return adsFill; };
        AudioLink::standIn = [this](std::string_view s) { sounds.emplace_back(s); };
    }
    ~PopupWorld() { Engine::inputHook = nullptr; }

    LevelController& Play(int level, const std::function<void(PlayerModel&)>& setUp = {}) {
        PlayerModel& player = w.Boot();
        player.currentLevel = level;
        if (setUp) setUp(player);
        Utility::SaveGameData(player);
        w.world.Load("MainScene");
        w.world.Frame();
        Engine::inputHook = [this] {
            InputState& state = InputWriter::State();
            if (driving) w.pilot.WriteInput(state);
            tapper.WriteTouches(state);
            for (KeyCode key : keys) state.held.insert(key);
            keys.clear();
        };
        return *LevelController::Instance;
    }

    void Frame() {
        w.world.Frame();
        if (adDueIn > 0 && --adDueIn == 0) AdsLink::CompleteReward(adWatched);
    }
    bool StepUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) + 1; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Step(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) Frame();
    }

    PanelController& Panel() const { return *PanelController::Instance; }
    popup Top() const { return PanelController::Instance ? PanelController::Instance->current() : popup::None; }
    Button* Find(const std::string& name) const {
        GameObject* root = Panel().instance.get();
        if (!root) return nullptr;
        for (Button* b : root->GetComponentsInChildren<Button>(true))
            if (b->name() == name) return b;
        return nullptr;
    }
    // Taps a button of the popup on top; false when it cannot be tapped.
    bool Tap(const std::string& name) {
        Button* button = Find(name);
        if (!button || !tapper.Tap(*button)) return false;
        Frame();
        Frame();
        return true;
    }
    bool TapHud(const std::string& name) {
        GameObject* hud = LevelController::Instance->HUDCanvas.get();
        for (Button* b : hud->GetComponentsInChildren<Button>())
            if (b->name() == name && tapper.Tap(*b)) {
                Frame();
                Frame();
                return true;
            }
        return false;
    }
    int Gold() const { return GameController::Instance->_player->currentGold; }

    ContentWorld w;
    content::Tapper tapper;
    bool driving = false;
    bool adWatched = true;
    int adDueIn = 0;
    std::vector<KeyCode> keys;
    std::vector<std::string> inters, rewards, sounds;
};


}  // namespace content_test
