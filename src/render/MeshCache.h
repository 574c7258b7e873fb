#pragma once
// Meshes on the graphics card, uploaded the first time they are drawn. The cache watches each
// mesh through a weak pointer: when the last user of a mesh lets it go, its buffers are freed
// on the next sweep, and a new mesh that happens to reuse the address is uploaded afresh.

#include <memory>
#include <unordered_map>

#include "engine/Rendering.h"
#include "render/Gl.h"

namespace render {

struct GpuMesh {
    GlVertexArray vertexArray;
    GlBuffer vertices;  // position and normal, interleaved
    GlBuffer indices;
    GLsizei indexCount = 0;
    // The instance buffer its per-instance attributes were last pointed at (0: none yet).
    mutable GLuint instancesFrom = 0;
};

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
