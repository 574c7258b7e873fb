#pragma once
// Meshes on the graphics card, uploaded the first time they are drawn. The cache watches each
// mesh through a weak pointer: when the last user of a mesh lets it go, its buffers are freed
// on the next sweep, and a new mesh that happens to reuse the address is uploaded afresh.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Rendering.h"
#include "render/Gl.h"

namespace render {

struct GpuMesh {
    GlVertexArray vertexArray;
    GlBuffer vertices;  // position and normal, interleaved
    GlBuffer indices;
    GLsizei indexCount = 0;
    GLsizei vertexCount = 0;  // after welding (see WeldVertices)
    // The instance buffer its per-instance attributes were last pointed at (0: none yet).
    mutable GLuint instancesFrom = 0;
};

// A mesh's vertices as the card takes them: position and normal interleaved, each distinct
// pair once, and the triangles' indices into them. The primitives give every triangle its own
// three corners; a smooth sphere or torus thus repeats each corner for the six triangles round
// it, and a software renderer shades every copy. Welding the copies that are the same bit for
// bit leaves the picture exactly as it was.
struct WeldedMesh {
    std::vector<float> interleaved;
    std::vector<uint32_t> indices;
    size_t vertexCount() const { return interleaved.size() / 6; }
};
WeldedMesh WeldVertices(const engine::Mesh& mesh);

class MeshCache {
public:
    // The uploaded mesh; its vertex array has attributes 0 (position) and 1 (normal) set.
    const GpuMesh& Get(const std::shared_ptr<const engine::Mesh>& mesh);
    // Frees the meshes nobody holds any more.
    void Sweep();
    size_t size() const { return entries_.size(); }
    size_t uploads() const { return uploads_; }

private:
    struct Entry {
        std::weak_ptr<const engine::Mesh> source;
        GpuMesh gpu;
    };
    std::unordered_map<const engine::Mesh*, Entry> entries_;
    size_t uploads_ = 0;
};

}  // namespace render
