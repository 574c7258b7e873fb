#include "render/MeshCache.h"

#include <vector>

namespace render {

const GpuMesh& MeshCache::Get(const std::shared_ptr<const engine::Mesh>& mesh) {
    auto it = entries_.find(mesh.get());
    if (it != entries_.end() && it->second.source.lock() == mesh) return it->second.gpu;

    Entry entry;
    entry.source = mesh;
    GpuMesh& g = entry.gpu;
    g.vertexArray = MakeVertexArray();
    g.vertices = MakeBuffer();
    g.indices = MakeBuffer();

    std::vector<float> interleaved;
    interleaved.reserve(mesh->vertices.size() * 6);
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        const engine::Vector3& p = mesh->vertices[i];
        engine::Vector3 n = i < mesh->normals.size() ? mesh->normals[i] : engine::Vector3::up();
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    glBindVertexArray(g.vertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(mesh->indices.size());
    glBindVertexArray(0);
    ++uploads_;

    auto [slot, inserted] = entries_.insert_or_assign(mesh.get(), std::move(entry));
    return slot->second.gpu;
}

void MeshCache::Sweep() {
    std::erase_if(entries_, [](const auto& kv) { return kv.second.source.expired(); });
}

}  // namespace render
