#pragma once
// Meshes that are the same shape stretched differently — every Box(size), every Cylinder with
// the same number of sides — are drawn as one mesh. Each mesh is brought to a canonical form
// (its bounding box scaled to a unit cube round the origin), identical canonical forms are
// shared, and the stretch moves into the instance's matrix. A track built from boxes of a
// dozen different sizes then still costs one draw for all its boxes.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Rendering.h"

namespace render {

struct CanonicalMesh {
    std::shared_ptr<const engine::Mesh> mesh;  // shared by every mesh of the same shape
    engine::Matrix4x4 fromCanonical;           // canonical space to the original mesh's space
};

class MeshCanon {
public:
    // The canonical form of a mesh, worked out on its first use.
    const CanonicalMesh& Of(const std::shared_ptr<const engine::Mesh>& mesh);
    // Forgets meshes nobody holds any more.
    void Sweep();
    size_t meshes() const { return entries_.size(); }
    size_t shapes() const;

private:
    struct Entry {
        std::weak_ptr<const engine::Mesh> source;
        CanonicalMesh canonical;
    };
    std::unordered_map<const engine::Mesh*, Entry> entries_;
    // Canonical shapes by a hash of their rounded data; a hash may hold several shapes.
    std::unordered_map<uint64_t, std::vector<std::weak_ptr<const engine::Mesh>>> shapes_;
};

}  // namespace render
