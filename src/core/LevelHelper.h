#pragma once

#include <cstdint>
#include <string_view>

#include "core/record/LevelModel.h"
#include "core/record/RecordList.h"

// What the level catalog resource holds.
struct LevelInfoData {
    RecordList<LevelModel> LevelInfoElements;
};

// The level catalog (the resource "Level/LevelInfo") and the rules that turn a finished run into
// stars, gold and unlocks. Every catalog call parses the resource again and hands out fresh
// objects, so callers use it at scene starts and on button presses, never per frame.
class LevelHelper {
public:
    // The catalog in catalog order. A missing or unreadable resource is logged and gives an empty
    // list.
    static RecordList<LevelModel> GetListLevel();
    // The first catalog entry with that id, else the first catalog entry.
    static LevelModel GetLevel(int _levelId);

    // Reads a catalog document. Elements that are absent keep the LevelModel defaults; a value that
    // is not a number (or true/false) of its member's kind is logged and keeps the default too.
    // A document that is not a level catalog is logged and gives no entries.
    static LevelInfoData ParseLevelInfo(std::string_view xml);

    // 3 stars within 10 % of the level's best time, 2 within 30 %, else 1.
    static int CalculateStar(const LevelModel& levelModel, float timeLevel);
    // The level's gold for a run: its base (100, plus 15 per level after the first) times 6, 4 or 1
    // by the stars.
    static int collectGold(const LevelModel& levelModel, float timeLevel);
    // Books a finished run into the loaded player record and saves it: gold, time, stars, and the
    // unlocking of the next level. `levelModel` is the record's own entry for the level. Does
    // nothing without a loaded record; a failure while saving is passed to the caller.
    static void SetLevelData(LevelModel& levelModel, int currentLevel, float timeLevel);
};
