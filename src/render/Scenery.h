#pragma once
// The landscape around a level's track, made up from the track's layout and the level's
// seed: terrain at the pillars' feet beside the track, well under the road and rising from it
// only gently into hills and distant ridges, and trees, rocks or city blocks by the
// environment, never on or right beside the track. Only drawn, never simulated: it lives in
// the renderer and a headless run never builds it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Rendering.h"

namespace render {

struct SceneryPiece {
    std::shared_ptr<const engine::Mesh> mesh;
    engine::Matrix4x4 model;
    engine::Material material;
    float maxDistance = 1e9f;
    std::shared_ptr<const engine::Mesh> lod;  // the simpler mesh beyond lodDistance
    float lodDistance = 1e9f;
    bool castShadows = true;
    bool ground = false;
};

struct SceneryRequest {
    std::vector<engine::Bounds> track;  // world boxes of the track's pieces
    uint32_t seed = 1;
    std::string environment = "hills";  // "hills", "desert" or "city"
    float density = 1.0f;                // share of the full plant and rock count
};

struct Scenery {
    std::vector<SceneryPiece> pieces;
    float groundLevel = 0;  // the terrain's height next to the lowest pillar
    int props = 0;          // trees, rocks and buildings placed
};

Scenery BuildScenery(const SceneryRequest& request);

// An opaque part of a level's track (anything under the level's static root), moving or not: what
// the landscape must keep clear of.
bool IsTrackPart(const engine::MeshRenderer& renderer);

}  // namespace render
