/*
 * Culls a level's unmoving pieces against the view and gathers the rest as instance lists by mesh.
 * Items are sorted into square ground cells whose boxes and reach grow to cover them; the queries
 * reject whole cells first and test single items only in those left. Results are added to
 * StaticBuckets, which the queries do not clear themselves. Collect works in a mutable scratch
 * list although it is const, so calls on one world must not overlap.
 */
#include "render/StaticWorld.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace render {

using engine::Vector3;

// A point is in view when its clip x, y and z lie between -w and w, so each plane is the w row
// plus or minus another row.
Frustum Frustum::Of(const engine::Matrix4x4& m) {
    Frustum f;
    auto row = [&](int r) { return std::array<float, 4>{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto make = [](std::array<float, 4> a, std::array<float, 4> b, float sign) {
        Plane p;
        p.n = {a[0] + sign * b[0], a[1] + sign * b[1], a[2] + sign * b[2]};
        p.d = a[3] + sign * b[3];
        // Unit normals make Distance a length in world units, which the sphere test needs to
        // compare it with a radius.
        float len = p.n.magnitude();
        if (len > 0) {
            p.n = p.n * (1.0f / len);
            p.d /= len;
        }
        return p;
    };
    f.planes[0] = make(r3, r0, 1);
    f.planes[1] = make(r3, r0, -1);
    f.planes[2] = make(r3, r1, 1);
    f.planes[3] = make(r3, r1, -1);
    f.planes[4] = make(r3, r2, 1);
    f.planes[5] = make(r3, r2, -1);
    return f;
}

// Tests the corner furthest along each normal: if even that lies behind a plane, the whole box
// does. A box that passes may still lie outside near the volume's edges.
bool Frustum::Sees(Vector3 lo, Vector3 hi) const {
    for (const Plane& p : planes) {
        Vector3 far{p.n.x >= 0 ? hi.x : lo.x, p.n.y >= 0 ? hi.y : lo.y, p.n.z >= 0 ? hi.z : lo.z};
        if (p.Distance(far) < 0) return false;
    }
    return true;
}

bool Frustum::Sees(Vector3 centre, float radius) const {
    for (const Plane& p : planes)
        if (p.Distance(centre) < -radius) return false;
    return true;
}

void StaticBuckets::Clear() {
    // Only lists named in order are emptied, and ground keys get there in Finish, so a query must
    // have finished before this. The emptied lists keep their memory for the next one.
    for (uint32_t m : order) perMesh[m].clear();
    order.clear();
    groundOrder.clear();
    drawn = 0;
}

void StaticBuckets::Add(uint32_t mesh, const InstanceData& data, bool ground) {
    if (mesh >= perMesh.size()) perMesh.resize(mesh + 1);
    // A key is listed once, on its first instance, and that instance's ground flag decides where.
    if (perMesh[mesh].empty()) (ground ? groundOrder : order).push_back(mesh);
    perMesh[mesh].push_back(data);
    ++drawn;
}

void StaticBuckets::Finish() {
    order.insert(order.end(), groundOrder.begin(), groundOrder.end());
    groundOrder.clear();
}

void StaticWorld::Clear() {
    meshes_.clear();
    slotOf_.clear();
    items_.clear();
    cells_.clear();
    cellOf_.clear();
}

// The lookup uses the bare pointer; the shared one kept in meshes_ holds the mesh alive, so its
// address cannot be reused by another.
uint32_t StaticWorld::MeshSlot(const std::shared_ptr<const engine::Mesh>& mesh) {
    auto [it, fresh] = slotOf_.try_emplace(mesh.get(), static_cast<uint32_t>(meshes_.size()));
    if (fresh) meshes_.push_back(mesh);
    return it->second;
}

void StaticWorld::Add(const StaticItem& item) {
    auto index = static_cast<uint32_t>(items_.size());
    items_.push_back(item);
    auto cx = static_cast<int64_t>(std::floor(item.centre.x / kCellSize));
    auto cz = static_cast<int64_t>(std::floor(item.centre.z / kCellSize));
    // Packs both cell numbers into one key, masking cz so a negative one leaves the upper half
    // alone. Rounding down puts x -10 in cell -1, not in 0 with x 10.
    auto [it, fresh] = cellOf_.try_emplace((cx << 32) ^ (cz & 0xffffffff), static_cast<uint32_t>(cells_.size()));
    if (fresh) cells_.emplace_back();
    Cell& c = cells_[it->second];
    Vector3 r{item.radius, item.radius, item.radius};
    Vector3 lo = item.centre - r, hi = item.centre + r;
    // An item belongs to its centre's cell alone, but the box takes in its whole sphere and may
    // overlap neighbours.
    c.lo = {std::min(c.lo.x, lo.x), std::min(c.lo.y, lo.y), std::min(c.lo.z, lo.z)};
    c.hi = {std::max(c.hi.x, hi.x), std::max(c.hi.y, hi.y), std::max(c.hi.z, hi.z)};
    c.reach = std::max(c.reach, item.maxDistance);
    c.items.push_back(index);
}

namespace {
// Inside the box all three terms are 0, so a cell around the eye has distance 0.
float DistanceToBox(Vector3 p, Vector3 lo, Vector3 hi) {
    float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x});
    float dy = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
    float dz = std::max({lo.z - p.z, 0.0f, p.z - hi.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

// Depth along the light is ignored; the sphere only has to touch the square sideways.
bool ShadowPrism::Reaches(Vector3 centre, float radius) const {
    Vector3 p = view.MultiplyPoint(centre);
    return std::fabs(p.x - x) < half + radius && std::fabs(p.y - y) < half + radius;
}

void StaticWorld::Collect(const Frustum& frustum, Vector3 eye, float distanceScale, StaticBuckets& out,
                          float minRadiusPerDistance, const ShadowPrism* shadow, StaticBuckets* unshadowed) const {
    scratch_.clear();
    for (uint32_t i = 0; i < cells_.size(); ++i) {
        const Cell& c = cells_[i];
        float d = DistanceToBox(eye, c.lo, c.hi);
        if (d > c.reach * distanceScale || !frustum.Sees(c.lo, c.hi)) continue;
        scratch_.emplace_back(d, i);
    }
    // Nearest cells first, with equal distances settled by cell index.
    std::sort(scratch_.begin(), scratch_.end());
    for (auto [cellDistance, i] : scratch_) {
        for (uint32_t index : cells_[i].items) {
            const StaticItem& item = items_[index];
            float centreDistance = (item.centre - eye).magnitude();
            // Measured to the sphere's near side, so it is negative when the eye is inside.
            float d = centreDistance - item.radius;
            if (d > item.maxDistance * distanceScale) continue;
            // At a ratio of 0.01, an item 200 away needs a radius of at least 2.
            if (!item.ground && item.radius < minRadiusPerDistance * centreDistance) continue;
            if (!frustum.Sees(item.centre, item.radius)) continue;
            uint32_t mesh = item.lodMesh != UINT32_MAX && d > item.lodDistance * distanceScale ? item.lodMesh : item.mesh;
            // The split needs both pointers; without either, everything goes to out.
            StaticBuckets& into = shadow && unshadowed && !shadow->Reaches(item.centre, item.radius) ? *unshadowed : out;
            into.Add(mesh * 2 + (item.mirrored ? 1u : 0u), item.data, item.ground);
        }
    }
    out.Finish();
    if (unshadowed) unshadowed->Finish();
}

void StaticWorld::CollectBox(Vector3 lo, Vector3 hi, StaticBuckets& out) const {
    // Casters are tested by the box around their sphere and use their full mesh: neither
    // lodDistance nor maxDistance applies here.
    for (const Cell& c : cells_) {
        if (c.hi.x < lo.x || c.lo.x > hi.x || c.hi.z < lo.z || c.lo.z > hi.z || c.hi.y < lo.y || c.lo.y > hi.y) continue;
        for (uint32_t index : c.items) {
            const StaticItem& item = items_[index];
            if (!item.castShadows) continue;
            Vector3 p = item.centre;
            float r = item.radius;
            if (p.x + r < lo.x || p.x - r > hi.x || p.z + r < lo.z || p.z - r > hi.z || p.y + r < lo.y || p.y - r > hi.y)
                continue;
            out.Add(item.mesh * 2 + (item.mirrored ? 1u : 0u), item.data);
        }
    }
    out.Finish();
}

}  // namespace render
