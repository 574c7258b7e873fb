#pragma once

#include <memory>
#include <string_view>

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

    // Saves the loaded record. A failure (a read-only store, another process holding the store
    // past the busy timeout, a full disk) is told by ReportSaveFailure; the record stays in memory,
    // so the next save, which writes it whole, retries. True when the record was stored.
    bool SaveRecord();
    // What every save site does with a save that failed: one line in the log, and the save notice
    // tells the player that their progress could not be saved. The game goes on.
    static void ReportSaveFailure(std::string_view why);

    void Awake() override;
    void Start() override;

private:
    // Loads the record and applies the start rules; picks the quality once the first frame is out.
    engine::Sequence Boot();
    // Brings the saved level list in line with the level catalog.
    void MergeLevelCatalog();
    // A current car or level the catalogs do not know falls back to the first one.
    void RepairChoices();
};
