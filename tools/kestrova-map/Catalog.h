#pragma once
// Fitting the level catalog to the maps: each level's name, environment, coin and checkpoint
// counts from its map, and its times from a measured autopilot run.

#include <filesystem>
#include <map>
#include <string>

#include "content/MapCheck.h"

struct LevelFacts {
    content::MapReport map;
    float autopilotTime = 0.0f;  // seconds on the run clock at the finish; 0: not measured
    int difficulty = 0;
    std::string name;  // empty: the catalog's name stays
};

// The good time (the HUD's countdown) and the best time (the star reference) of a level the
// autopilot finishes in `autopilot` seconds.
float GoodTimeFor(float autopilot);
float BestTimeFor(float autopilot);
// A name and an environment that fit the map of level `level`.
std::string EnvironmentFor(int level);
// `newPiece`: a hazard or prop the level is the first to use, or empty.
std::string NameFor(int level, const LevelFacts& facts, const std::string& newPiece);

// Rewrites the entries of `levels` in the catalog file in place (one step, the old file kept
// on failure). Levels 1 to 3 keep their times. False with a one-line reason.
bool UpdateCatalog(const std::filesystem::path& catalog, const std::map<int, LevelFacts>& levels, std::string& error);
