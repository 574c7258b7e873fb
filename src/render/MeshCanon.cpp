/*
 * Finds meshes that differ only by position and by stretch along the axes, and gives them one
 * shared mesh with a matrix each. Of moves and scales a mesh into a unit box, hashes the rounded
 * result and looks for an equal shape in that hash's bucket before adding a new one. Entries own
 * the shared meshes, while the buckets only watch them through weak pointers. A canonical mesh
 * therefore lives at least as long as an entry refers to it, and Sweep clears both maps.
 */
#include "render/MeshCanon.h"

#include <cmath>
#include <algorithm>

namespace render {

using engine::Vector3;

namespace {

// Canonical data is compared rounded to this step, so float noise from building the same shape
// at another size does not keep two copies apart.
constexpr float kStep = 1e-4f;

// With a step of 0.0001, 0.50004 becomes 5000 and 0.50006 becomes 5001, so even close values part
// when a rounding boundary lies between them.
int64_t Rounded(float v) { return static_cast<int64_t>(std::llround(static_cast<double>(v) / kStep)); }

// The result depends on the order of the calls, so the same numbers in another order generally
// hash differently.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// Uses the same rounding as SameShape, so meshes that compare equal there also share a bucket
// here.
uint64_t Hash(const engine::Mesh& m) {
    uint64_t h = m.vertices.size() * 31 + m.indices.size();
    for (const Vector3& v : m.vertices)
        h = Mix(Mix(Mix(h, static_cast<uint64_t>(Rounded(v.x))), static_cast<uint64_t>(Rounded(v.y))),
                static_cast<uint64_t>(Rounded(v.z)));
    for (const Vector3& n : m.normals)
        h = Mix(Mix(Mix(h, static_cast<uint64_t>(Rounded(n.x))), static_cast<uint64_t>(Rounded(n.y))),
                static_cast<uint64_t>(Rounded(n.z)));
    for (uint32_t i : m.indices) h = Mix(h, i);
    return h;
}

bool Near(const Vector3& a, const Vector3& b) {
    return Rounded(a.x) == Rounded(b.x) && Rounded(a.y) == Rounded(b.y) && Rounded(a.z) == Rounded(b.z);
}

// Indices must match exactly and vertices pair up by position in the list, so the same solid with
// its corners in another order counts as a different shape.
bool SameShape(const engine::Mesh& a, const engine::Mesh& b) {
    if (a.vertices.size() != b.vertices.size() || a.normals.size() != b.normals.size() || a.indices != b.indices)
        return false;
    for (size_t i = 0; i < a.vertices.size(); ++i)
        if (!Near(a.vertices[i], b.vertices[i])) return false;
    for (size_t i = 0; i < a.normals.size(); ++i)
        if (!Near(a.normals[i], b.normals[i])) return false;
    return true;
}

}  // namespace

const CanonicalMesh& MeshCanon::Of(const std::shared_ptr<const engine::Mesh>& mesh) {
    auto it = entries_.find(mesh.get());
    // The stored form is returned without looking at the mesh's data again, so a mesh must not
    // change after its first use.
    if (it != entries_.end() && it->second.source.lock() == mesh) return it->second.canonical;

    // The bounding box becomes a unit cube round the origin; a flat side keeps its size.
    Vector3 lo, hi;
    // Starting from a real vertex keeps the box from taking in a point the mesh does not have.
    if (!mesh->vertices.empty()) lo = hi = mesh->vertices.front();
    for (const Vector3& v : mesh->vertices)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], v[a]);
            hi[a] = std::max(hi[a], v[a]);
        }
    Vector3 centre = (lo + hi) * 0.5f;
    Vector3 size = hi - lo;
    // A side of nearly no length would mean dividing by almost zero. The negated test also catches
    // a size that is not a number.
    for (int a = 0; a < 3; ++a)
        if (!(size[a] > 1e-6f)) size[a] = 1.0f;
    auto canonical = std::make_shared<engine::Mesh>();
    canonical->vertices.reserve(mesh->vertices.size());
    for (const Vector3& v : mesh->vertices)
        canonical->vertices.push_back({(v.x - centre.x) / size.x, (v.y - centre.y) / size.y, (v.z - centre.z) / size.z});
    // Normals move the other way (the inverse transpose of the stretch), so the canonical
    // normal is the original one scaled by the size.
    canonical->normals.reserve(mesh->normals.size());
    for (const Vector3& n : mesh->normals) canonical->normals.push_back(Vector3::Scale(n, size).normalized());
    canonical->indices = mesh->indices;
    canonical->RecalculateBounds();

    std::shared_ptr<const engine::Mesh> shared;
    auto& bucket = shapes_[Hash(*canonical)];
    // Dead shapes go first, so the search below meets only those still in use.
    std::erase_if(bucket, [](const auto& w) { return w.expired(); });
    for (const auto& w : bucket) {
        auto candidate = w.lock();
        if (candidate && SameShape(*candidate, *canonical)) {
            shared = candidate;
            break;
        }
    }
    if (!shared) {
        shared = canonical;
        bucket.push_back(shared);
    }

    Entry entry;
    entry.source = mesh;
    entry.canonical.mesh = shared;
    // Undoes the scaling above: for a box from 2 to 6 along x, centre and size are both 4, so the
    // corner at 6 is stored as 0.5 and returns as 0.5 * 4 + 4 = 6.
    entry.canonical.fromCanonical = engine::Matrix4x4::TRS(centre, engine::Quaternion::identity(), size);
    auto [slot, inserted] = entries_.insert_or_assign(mesh.get(), std::move(entry));
    return slot->second.canonical;
}

// The entries must go first: they hold the canonical meshes, and only once they are gone do the
// weak pointers in the buckets expire.
void MeshCanon::Sweep() {
    std::erase_if(entries_, [](const auto& kv) { return kv.second.source.expired(); });
    for (auto it = shapes_.begin(); it != shapes_.end();) {
        std::erase_if(it->second, [](const auto& w) { return w.expired(); });
        it = it->second.empty() ? shapes_.erase(it) : std::next(it);
    }
}

// Expired shapes may linger in the buckets until the next sweep, so only living ones are counted.
size_t MeshCanon::shapes() const {
    size_t n = 0;
    for (const auto& [hash, bucket] : shapes_)
        for (const auto& w : bucket)
            if (!w.expired()) ++n;
    return n;
}

}  // namespace render
