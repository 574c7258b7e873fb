#pragma once
// What never moves in a level — the track's plain pieces and the scenery — kept as ready
// instance data in a grid of cells over the ground, built once when the level's pieces
// appear. A frame asks the grid for the cells in view and copies only their instances, so a
// piece out of sight costs nothing and a visible one a copy of its 28 floats.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Rendering.h"
#include "render/DrawList.h"

namespace render {

// The six planes of a view volume, pointing inwards.
struct Plane {
    engine::Vector3 n;
    float d = 0;
    float Distance(engine::Vector3 p) const { return n.x * p.x + n.y * p.y + n.z * p.z + d; }
};
struct Frustum {
    Plane planes[6];
    static Frustum Of(const engine::Matrix4x4& viewProjection);
    bool Sees(engine::Vector3 lo, engine::Vector3 hi) const;
    bool Sees(engine::Vector3 centre, float radius) const;
};

struct StaticItem {
    uint32_t mesh = 0;  // slot from StaticWorld::MeshSlot
    InstanceData data{};
    engine::Vector3 centre;
    float radius = 0;
    float maxDistance = 1e9f;  // not drawn beyond this
    // Drawn with this mesh beyond lodDistance (UINT32_MAX: never swapped).
    uint32_t lodMesh = UINT32_MAX;
    float lodDistance = 1e9f;
    bool castShadows = true;
    bool mirrored = false;
    // The landscape's ground: drawn after everything else, so the track and the trees in
    // front of it hide most of its pixels before they are shaded.
    bool ground = false;
};

// What a shadow map covers: a square across the light, as long as the light goes.
struct ShadowPrism {
    engine::Matrix4x4 view;  // the light's view, a rotation
    float x = 0, y = 0;      // the square's centre in that view
    float half = 0;          // and half its side
    bool Reaches(engine::Vector3 centre, float radius) const;
};

// Instances per mesh slot that one query found, nearest cells first. A key is the mesh slot
// times two, plus one for mirrored instances (drawn with the front face flipped).
struct StaticBuckets {
    std::vector<std::vector<InstanceData>> perMesh;
    std::vector<uint32_t> order;  // keys in the order they were first filled, the ground's last
    int drawn = 0;
    void Clear();
    void Add(uint32_t mesh, const InstanceData& data, bool ground = false);
    // Puts the ground's keys at the end of `order`; called at the end of a query.
    void Finish();
    std::vector<uint32_t> groundOrder;
};

class StaticWorld {
public:
    static constexpr float kCellSize = 48.0f;

    void Clear();
    uint32_t MeshSlot(const std::shared_ptr<const engine::Mesh>& mesh);
    const std::shared_ptr<const engine::Mesh>& mesh(uint32_t slot) const { return meshes_[slot]; }
    size_t meshCount() const { return meshes_.size(); }
    void Add(const StaticItem& item);
    size_t size() const { return items_.size(); }
    size_t cells() const { return cells_.size(); }
    bool empty() const { return items_.empty(); }

    // Cells in the frustum and nearer than the far distance, near to far, then each item's own
    // distance and sphere. `distanceScale` shortens every item's reach (the quality's detail);
    // an item (not the ground) whose radius is under `minRadiusPerDistance` times its distance
    // is too small on screen to draw (see MinRadiusPerDistance).
    // With a shadow map, what it cannot reach goes to `unshadowed` instead, to be drawn without
    // reading it.
    void Collect(const Frustum& frustum, engine::Vector3 eye, float distanceScale, StaticBuckets& out,
                 float minRadiusPerDistance = 0.0f, const ShadowPrism* shadow = nullptr,
                 StaticBuckets* unshadowed = nullptr) const;
    // Shadow casters inside the world-space box.
    void CollectBox(engine::Vector3 lo, engine::Vector3 hi, StaticBuckets& out) const;

private:
    struct Cell {
        engine::Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        float reach = 0;  // the farthest any of its items is drawn
        std::vector<uint32_t> items;
    };
    std::vector<std::shared_ptr<const engine::Mesh>> meshes_;
    std::unordered_map<const engine::Mesh*, uint32_t> slotOf_;
    std::vector<StaticItem> items_;
    std::vector<Cell> cells_;
    std::unordered_map<int64_t, uint32_t> cellOf_;
    mutable std::vector<std::pair<float, uint32_t>> scratch_;
};

}  // namespace render
