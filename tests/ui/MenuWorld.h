#pragma once
// The real game headless from the garage on, with a finger that taps buttons by name the way
// a player does, and stand-ins for the ads that answer when the test says so.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentWorld.h"
#include "content/Tapper.h"
#include "core/record/RecordCodec.h"
#include "engine/Prefs.h"
#include "engine/ui/Button.h"
#include "garage/GarageController.h"
#include "level/LevelLinks.h"
#include "ui/PanelController.h"

namespace menu_test {

class MenuWorld {
public:
    MenuWorld() {
        // The real popups, not the recorder the level tests use.
        PopupLink::standIn = nullptr;
        engine::Engine::inputHook = [this] { tapper.WriteTouches(engine::InputWriter::State()); };
        AdsLink::rewardStandIn = [this](std::string_view place) { rewardsAsked.emplace_back(place); };
        AdsLink::rewardReadyStandIn = [] { return true; };
        AdsLink::standIn = [this](std::string_view place) { intersAsked.emplace_back(place); };
    }

    // Boots, lets `edit` change the record, opens the garage and lets it arrive.
    GarageController& OpenGarage(const std::function<void(PlayerModel&)>& edit = {}) {
        PlayerModel& player = w.Boot();
        if (edit) edit(player);
        Utility::SaveGameData(player);
        w.world.Load("GarageScene");
        w.StepUntil([] { return GarageController::Instance && GarageController::Instance->arrived(); }, 3.0f);
        w.world.Frames(2);
        return *GarageController::Instance;
    }

    PlayerModel& Player() { return *GameController::Instance->_player; }

    PlayerModel Stored() {
        auto decoded = record::DecodeRecord(engine::Prefs::GetString(Utility::RecordKey()));
        if (!decoded) throw std::runtime_error(decoded.message);
        return std::move(*decoded.record);
    }

    // The active button of that name, or null.
    static engine::Button* FindButton(std::string_view name) {
        for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
            if (b->gameObject().name() == name && b->isActiveAndEnabled()) return b;
        return nullptr;
    }

    // Taps the button like a finger and runs the frames of the tap. False when it cannot be reached.
    bool Tap(std::string_view name) {
        engine::Button* b = FindButton(name);
        if (!b || !tapper.Tap(*b)) return false;
        w.world.Frames(3);
        return true;
    }

    popup Current() const {
        auto panel = PanelController::Instance;
        return panel ? panel->current() : popup::None;
    }

    content_test::ContentWorld w;
    content::Tapper tapper;
    std::vector<std::string> rewardsAsked;
    std::vector<std::string> intersAsked;
};

}  // namespace menu_test
