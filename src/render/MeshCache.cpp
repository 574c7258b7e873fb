/*
 * Turns engine meshes into vertex arrays and buffers on the graphics card and keeps them keyed by
 * the mesh's address. Get answers from the cache while the same mesh is alive; otherwise it welds
 * the mesh, uploads the result and stores the entry. Welding looks up each corner in a hash map
 * and rewrites the triangle indices to the shared corners. Sweep drops entries whose mesh has
 * gone. Get makes OpenGL calls, so it needs a current context.
 */
#include "render/MeshCache.h"

#include <array>
#include <cstring>

namespace render {

namespace {

// Folds the six words in one after another, so their order counts. The last shift brings high bits
// down to the low ones, which multiplication mixes least.
struct CornerHash {
    size_t operator()(const std::array<uint32_t, 6>& k) const {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t v : k) h = (h ^ v) * 1099511628211ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

}  // namespace

WeldedMesh WeldVertices(const engine::Mesh& mesh) {
    WeldedMesh out;
    const size_t n = mesh.vertices.size();
    std::vector<uint32_t> remap(n);
    std::unordered_map<std::array<uint32_t, 6>, uint32_t, CornerHash> seen;
    seen.reserve(n);
    out.interleaved.reserve(n * 6);
    for (size_t i = 0; i < n; ++i) {
        const engine::Vector3& p = mesh.vertices[i];
        // A vertex without a normal of its own gets the up vector, so each corner has six floats.
        engine::Vector3 nrm = i < mesh.normals.size() ? mesh.normals[i] : engine::Vector3::up();
        const float corner[6] = {p.x, p.y, p.z, nrm.x, nrm.y, nrm.z};
        // Bit for bit: -0 and 0 stay apart, and so does anything the shader could tell apart.
        std::array<uint32_t, 6> key;
        std::memcpy(key.data(), corner, sizeof(corner));
        // A new corner takes the next free index: with 12 floats stored, that is 2. A known corner
        // keeps the index it was first given.
        auto [it, fresh] = seen.try_emplace(key, static_cast<uint32_t>(out.interleaved.size() / 6));
        if (fresh) out.interleaved.insert(out.interleaved.end(), corner, corner + 6);
        remap[i] = it->second;
    }
    out.indices.reserve(mesh.indices.size());
    // An index past the last vertex becomes 0, so remap is not read beyond its end.
    for (uint32_t index : mesh.indices) out.indices.push_back(index < n ? remap[index] : 0u);
    return out;
}

const GpuMesh& MeshCache::Get(const std::shared_ptr<const engine::Mesh>& mesh) {
    auto it = entries_.find(mesh.get());
    // An expired source locks to null, which cannot equal the mesh asked for, so a stale entry
    // falls through to a new upload.
    if (it != entries_.end() && it->second.source.lock() == mesh) return it->second.gpu;

    Entry entry;
    entry.source = mesh;
    GpuMesh& g = entry.gpu;
    g.vertexArray = MakeVertexArray();
    g.vertices = MakeBuffer();
    g.indices = MakeBuffer();

    const WeldedMesh welded = WeldVertices(*mesh);
    glBindVertexArray(g.vertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(welded.interleaved.size() * sizeof(float)),
                 welded.interleaved.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    // A corner takes 24 bytes, and its normal starts 12 bytes in, after the three position floats.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    // The vertex array records this binding, so it must be made while the array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(welded.indices.size() * sizeof(uint32_t)),
                 welded.indices.data(), GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(welded.indices.size());
    g.vertexCount = static_cast<GLsizei>(welded.vertexCount());
    glBindVertexArray(0);
    ++uploads_;

    // Replaces a stale entry at the same address. The returned reference survives later
    // insertions, but not the entry's removal by Sweep.
    auto [slot, inserted] = entries_.insert_or_assign(mesh.get(), std::move(entry));
    return slot->second.gpu;
}

void MeshCache::Sweep() {
    std::erase_if(entries_, [](const auto& kv) { return kv.second.source.expired(); });
}

}  // namespace render
