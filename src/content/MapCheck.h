#pragma once
// What a level map holds and whether a car can drive it: the road pieces in driving order from
// the start line (each one starting where the one before ends), the pieces by kind, the road's
// length, and every fault that makes the map unplayable, one line each.
//
// The driving order does not depend on the order of the map's list: a map written by the
// authoring scene lists its pieces by distance from the start line, which on a track that
// turns back is not the order they are driven in.

#include <map>
#include <string>
#include <vector>

#include "content/TrackBuilder.h"
#include "level/LevelData.h"

namespace content {

struct PieceShape;

// A road piece of the map, where it stands.
struct RoadStep {
    size_t index = 0;  // in the map's list
    const PieceShape* shape = nullptr;
    TrackPose pose;
};

// The road pieces from the start line on, each one joined to the one before, as far as the
// road goes; empty without a start line. Pieces not joined to it are left out.
std::vector<RoadStep> DrivingOrder(const LevelData& map);

struct MapReport {
    std::map<std::string, int> pieces;  // count by template name
    int roadPieces = 0;
    float length = 0.0f;                // along the driven road, metres
    int curves = 0;
    int jumps = 0;
    int coins = 0;
    int checkpoints = 0;
    bool hasStart = false;
    bool hasFinish = false;
    // The finish line is reached along the road from the start line.
    bool finishReached = false;
    std::vector<std::string> faults;
    bool ok() const { return faults.empty(); }
};

// Checks a map against the registered templates (RegisterContent first).
MapReport CheckMap(const LevelData& map);

}  // namespace content
