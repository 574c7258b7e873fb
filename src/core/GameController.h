#pragma once

#include <memory>

#include "core/Enums.h"
#include "core/record/PlayerModel.h"
#include "engine/Object.h"
#include "engine/Sequence.h"

// The boot object. It lives for the whole run of the game, survives scene loads and owns the loaded
// player record that every other subsystem reaches as GameController::Instance->_player.
class GameController : public engine::Behaviour {
public:
    // The one live boot object; null before the first scene is built.
    static inline engine::Ref<GameController> Instance;

    // The player record; null until the first step of the start sequence has run.
    std::unique_ptr<PlayerModel> _player;
    // True until the first app-open advertisement of this run has been shown. Not saved.
    bool firstLogin = true;
    // The purpose of the rewarded advertisement in flight. Not saved.
    ADTYPE adType = ADTYPE::NONE;

    // Applies a quality level 1, 2 or 3 to the renderer (also from the settings).
    void SetQuality(int quality);
    // Picks the quality for this device's memory into the record.
    void AutoCheckQuality();
    // The daily-reward streak and the per-day and per-run counters, then a save.
    void checkDailyLogin();

    void Awake() override;
    void Start() override;

private:
    // Loads the record and applies the start rules; picks the quality once the first frame is out.
    engine::Sequence Boot();
    // Brings the saved level list in line with the level catalog.
    void MergeLevelCatalog();
    // The boot's own saves: a failure is logged and the run goes on, the record staying in memory
    // so that the next save writes it whole.
    void SaveRecord();
};
