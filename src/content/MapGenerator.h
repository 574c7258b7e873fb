#pragma once
// Lays out a level map from a seed and a difficulty. The difficulty is the level the map is
// meant for (1 to 103; beyond that it stays at the hardest), and it sets the recipe: how long
// the road is, how often it turns and how tight, how many jumps and obstacles it has, how far
// apart the checkpoints stand, and which hazards it uses. The same seed and difficulty always
// give the same map.
//
//   LevelData map = content::GenerateMap(content::RecipeFor(12), 12);

#include <cstdint>
#include <string>
#include <vector>

#include "level/LevelData.h"

namespace content {

struct MapRecipe {
    int difficulty = 1;
    float length = 500.0f;        // at least this much road from the start line to the end of the finish, metres
    int turns = 2;                // quarter turns (or S-bends) the road is built around
    float curveShare = 0.3f;      // chance that a stretch of road between the features turns
    float sBendShare = 0.0f;      // chance that a turn is followed at once by one the other way
    int jumps = 1;
    int obstacles = 1;            // obstacles to steer round, besides the opening one
    bool openingObstacle = false; // one in the middle of the first straight: throttle alone crashes
    bool slaloms = false;         // obstacles in pairs, one either side
    float checkpointEvery = 250.0f;
    int coinRows = 4;
    // Hazard and prop pieces the map uses, with how many of each.
    struct Use {
        std::string piece;
        int count = 1;
    };
    std::vector<Use> hazards;
};

// The recipe of a difficulty: longer, twistier and more crowded as it rises; hazards come in
// one kind at a time and are mixed later.
MapRecipe RecipeFor(int difficulty);

// Throws std::runtime_error when no layout fits the recipe (a recipe asking for far more than
// a track can hold).
LevelData GenerateMap(std::uint64_t seed, const MapRecipe& recipe);

// The hazard and prop pieces the generator knows how to place, in the order levels meet them.
const std::vector<std::string>& HazardPieces();

}  // namespace content
