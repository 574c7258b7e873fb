#include "render/Scenery.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace render {

using engine::Color;
using engine::Material;
using engine::Matrix4x4;
using engine::Mesh;
using engine::Quaternion;
using engine::Surface;
using engine::Vector3;

namespace {

// A small seeded generator, independent of the game's own random numbers so that drawing a
// level never changes how it plays.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
    float Uniform(float lo = 0, float hi = 1) { return lo + (hi - lo) * static_cast<float>(Next() & 0xffffff) / 16777215.0f; }
};

float Hash2(int x, int z, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u + seed * 2654435761u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / 16777215.0f;
}

float ValueNoise(float x, float z, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x)), z0 = static_cast<int>(std::floor(z));
    float fx = x - static_cast<float>(x0), fz = z - static_cast<float>(z0);
    fx = fx * fx * (3 - 2 * fx);
    fz = fz * fz * (3 - 2 * fz);
    float a = Hash2(x0, z0, seed), b = Hash2(x0 + 1, z0, seed), c = Hash2(x0, z0 + 1, seed), d = Hash2(x0 + 1, z0 + 1, seed);
    return (a + (b - a) * fx) * (1 - fz) + (c + (d - c) * fx) * fz;
}

float Hills(float x, float z, uint32_t seed) {
    float sum = 0, amp = 1, freq = 1.0f / 220.0f, norm = 0;
    for (int o = 0; o < 4; ++o) {
        sum += ValueNoise(x * freq, z * freq, seed + static_cast<uint32_t>(o)) * amp;
        norm += amp;
        amp *= 0.45f;
        freq *= 2.1f;
    }
    return sum / norm;
}

struct Builder {
    Mesh mesh;
    void Tri(Vector3 a, Vector3 b, Vector3 c, Vector3 na, Vector3 nb, Vector3 nc, Vector3 outward) {
        if (Vector3::Dot(Vector3::Cross(b - a, c - a), outward) < 0) {
            std::swap(b, c);
            std::swap(nb, nc);
        }
        auto base = static_cast<uint32_t>(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), {a, b, c});
        mesh.normals.insert(mesh.normals.end(), {na, nb, nc});
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
    }
    std::shared_ptr<const Mesh> Done() {
        mesh.RecalculateBounds();
        return std::make_shared<const Mesh>(std::move(mesh));
    }
};

// A cone standing on y = 0, `height` tall: a conifer's crown.
std::shared_ptr<const Mesh> Cone(int sides) {
    Builder b;
    const float pi2 = 6.2831853f;
    Vector3 tip{0, 1, 0};
    for (int i = 0; i < sides; ++i) {
        float a0 = pi2 * static_cast<float>(i) / static_cast<float>(sides);
        float a1 = pi2 * static_cast<float>(i + 1) / static_cast<float>(sides);
        Vector3 p0{std::cos(a0) * 0.5f, 0, std::sin(a0) * 0.5f}, p1{std::cos(a1) * 0.5f, 0, std::sin(a1) * 0.5f};
        Vector3 n0 = Vector3(std::cos(a0), 0.5f, std::sin(a0)).normalized();
        Vector3 n1 = Vector3(std::cos(a1), 0.5f, std::sin(a1)).normalized();
        Vector3 nt = (n0 + n1).normalized();
        b.Tri(p0, p1, tip, n0, n1, nt, (n0 + n1));
        b.Tri(p0, {0, 0, 0}, p1, Vector3::down(), Vector3::down(), Vector3::down(), Vector3::down());
    }
    return b.Done();
}

// A lumpy ball: a rock (flat faces) or a broadleaf crown (smooth), radius about 0.5.
std::shared_ptr<const Mesh> Lump(int rings, int sides, uint32_t seed, float roughness, bool smooth) {
    std::vector<Vector3> grid;
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s < sides; ++s) {
            float th = pi * static_cast<float>(r) / static_cast<float>(rings);
            float ph = 2 * pi * static_cast<float>(s) / static_cast<float>(sides);
            Vector3 d{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            float k = 1.0f + roughness * (Hash2(r == 0 || r == rings ? 0 : s, r, seed) - 0.5f);
            grid.push_back(d * (0.5f * k));
        }
    Builder b;
    auto at = [&](int r, int s) { return grid[static_cast<size_t>(r * sides + (s % sides))]; };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sides; ++s) {
            Vector3 a = at(r, s), c = at(r + 1, s), d = at(r + 1, s + 1), e = at(r, s + 1);
            Vector3 out = (a + c + d + e).normalized();
            auto tri = [&](Vector3 p, Vector3 q, Vector3 w) {
                if ((Vector3::Cross(q - p, w - p)).sqrMagnitude() < 1e-10f) return;
                if (smooth)
                    b.Tri(p, q, w, p.normalized(), q.normalized(), w.normalized(), out);
                else {
                    Vector3 n = Vector3::Cross(q - p, w - p).normalized();
                    if (Vector3::Dot(n, out) < 0) n = -n;
                    b.Tri(p, q, w, n, n, n, out);
                }
            };
            tri(a, c, d);
            tri(a, d, e);
        }
    return b.Done();
}

// Where the track is: a coarse grid over the ground holding, spread from the cells the track
// covers by two-pass chamfer sweeps,
// - the distance to the nearest piece;
// - `feet`: the ground the pillars need, the highest pillar foot around falling away gently with
//   distance, so every pillar stands on the ground and two decks at different heights meet in a
//   slope instead of a step;
// - `ceiling`: how high the ground may rise, a gentle slope up from well under the lowest deck
//   around, so no hill ever stands up as a wall beside the road.
struct TrackMap {
    float x0 = 0, z0 = 0, cell = 8;
    int nx = 0, nz = 0;
    std::vector<float> distance, feet, ceiling;

    float Distance(float x, float z) const { return Sample(distance, x, z); }
    float Feet(float x, float z) const { return Sample(feet, x, z); }
    float Ceiling(float x, float z) const { return Sample(ceiling, x, z); }
    float Sample(const std::vector<float>& v, float x, float z) const {
        float fx = std::clamp((x - x0) / cell, 0.0f, static_cast<float>(nx - 1));
        float fz = std::clamp((z - z0) / cell, 0.0f, static_cast<float>(nz - 1));
        int i = std::min(static_cast<int>(fx), nx - 2), j = std::min(static_cast<int>(fz), nz - 2);
        float tx = fx - static_cast<float>(i), tz = fz - static_cast<float>(j);
        auto g = [&](int a, int b) { return v[static_cast<size_t>(b * nx + a)]; };
        return (g(i, j) * (1 - tx) + g(i + 1, j) * tx) * (1 - tz) + (g(i, j + 1) * (1 - tx) + g(i + 1, j + 1) * tx) * tz;
    }
};

// How steeply the ground under the pillars falls away from them, and how steeply the highest
// ground allowed rises from under the road, both per metre away from the track; and how far under
// a deck the ground must stay right beside it.
constexpr float kFeetFall = 0.12f;
constexpr float kCeilingRise = 0.15f;
constexpr float kClearance = 12.0f;
// The pillars' feet stand this far under a deck's top; a piece without pillars of its own stands
// on the same ground as those with.
constexpr float kPillarReach = 31.0f;

TrackMap MapTrack(const std::vector<engine::Bounds>& track, Vector3 lo, Vector3 hi) {
    TrackMap m;
    m.x0 = lo.x;
    m.z0 = lo.z;
    m.nx = std::max(2, static_cast<int>(std::ceil((hi.x - lo.x) / m.cell)) + 1);
    m.nz = std::max(2, static_cast<int>(std::ceil((hi.z - lo.z) / m.cell)) + 1);
    const float inf = std::numeric_limits<float>::max() / 4;
    const size_t cells = static_cast<size_t>(m.nx * m.nz);
    m.distance.assign(cells, inf);
    // Per covered cell, the lowest top there (the deck's surface, not a tower or gantry standing
    // on it) and the lowest bottom (a pillar's foot, or the deck's own underside).
    std::vector<float> top(cells, inf), bottom(cells, inf);
    for (const engine::Bounds& b : track) {
        int i0 = std::max(0, static_cast<int>(std::floor((b.center.x - b.extents.x - m.x0) / m.cell)));
        int i1 = std::min(m.nx - 1, static_cast<int>(std::ceil((b.center.x + b.extents.x - m.x0) / m.cell)));
        int j0 = std::max(0, static_cast<int>(std::floor((b.center.z - b.extents.z - m.z0) / m.cell)));
        int j1 = std::min(m.nz - 1, static_cast<int>(std::ceil((b.center.z + b.extents.z - m.z0) / m.cell)));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                size_t k = static_cast<size_t>(j * m.nx + i);
                m.distance[k] = 0;
                top[k] = std::min(top[k], b.center.y + b.extents.y);
                bottom[k] = std::min(bottom[k], b.center.y - b.extents.y);
            }
    }
    m.feet.assign(cells, -inf);
    m.ceiling.assign(cells, inf);
    for (size_t k = 0; k < cells; ++k) {
        if (m.distance[k] != 0) continue;
        m.feet[k] = std::min(bottom[k], top[k] - kPillarReach);
        m.ceiling[k] = std::max(top[k] - kClearance, m.feet[k]);
    }
    const float straight = m.cell, diagonal = m.cell * 1.41421f;
    auto relax = [&](int i, int j, int di, int dj, float step) {
        int a = i + di, b = j + dj;
        if (a < 0 || b < 0 || a >= m.nx || b >= m.nz) return;
        size_t k = static_cast<size_t>(j * m.nx + i), o = static_cast<size_t>(b * m.nx + a);
        m.distance[k] = std::min(m.distance[k], m.distance[o] + step);
        m.feet[k] = std::max(m.feet[k], m.feet[o] - kFeetFall * step);
        m.ceiling[k] = std::min(m.ceiling[k], m.ceiling[o] + kCeilingRise * step);
    };
    for (int j = 0; j < m.nz; ++j)
        for (int i = 0; i < m.nx; ++i) {
            relax(i, j, -1, 0, straight);
            relax(i, j, 0, -1, straight);
            relax(i, j, -1, -1, diagonal);
            relax(i, j, 1, -1, diagonal);
        }
    for (int j = m.nz - 1; j >= 0; --j)
        for (int i = m.nx - 1; i >= 0; --i) {
            relax(i, j, 1, 0, straight);
            relax(i, j, 0, 1, straight);
            relax(i, j, 1, 1, diagonal);
            relax(i, j, -1, 1, diagonal);
        }
    return m;
}

// The smaller of a and b, rounded over `k` metres where they meet so the ground shows no crease.
float SmoothMin(float a, float b, float k) {
    float h = std::max(k - std::abs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

struct Look {
    float hillHeight;
    float ridgeHeight;  // the hills, dunes or mounds that close the view far from the track
    Color ground;
    Surface groundSurface;
    float trees, rocks, buildings;  // props per 10,000 m² at full density
};

Look LookOf(const std::string& environment) {
    if (environment == "desert") return {22.0f, 50.0f, {0.86f, 0.7f, 0.45f}, Surface::Sand, 0.15f, 1.2f, 0.0f};
    if (environment == "city") return {6.0f, 20.0f, {0.42f, 0.5f, 0.36f}, Surface::Grass, 0.5f, 0.1f, 1.0f};
    return {48.0f, 40.0f, {0.36f, 0.55f, 0.3f}, Surface::Grass, 2.2f, 0.5f, 0.04f};
}

Material Mat(Color c, Surface s, float specular = 0.0f) {
    Material m;
    m.color = c;
    m.surface = s;
    m.specular = specular;
    return m;
}

}  // namespace

Scenery BuildScenery(const SceneryRequest& request) {
    Scenery out;
    if (request.track.empty()) return out;
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const engine::Bounds& b : request.track) {
        Vector3 a = b.center - b.extents, c = b.center + b.extents;
        lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    const float margin = 560.0f;
    const float chunk = 160.0f;
    Vector3 areaLo{std::floor((lo.x - margin) / chunk) * chunk, 0, std::floor((lo.z - margin) / chunk) * chunk};
    Vector3 areaHi{std::ceil((hi.x + margin) / chunk) * chunk, 0, std::ceil((hi.z + margin) / chunk) * chunk};
    out.groundLevel = lo.y - 0.5f;
    TrackMap map = MapTrack(request.track, areaLo, areaHi);
    const Look look = LookOf(request.environment);
    const uint32_t seed = request.seed;

    // At the pillars' feet beside the track, turning into the environment's hills further out,
    // and nowhere above the gentle slope that keeps the ground clear of the road.
    auto height = [&](float x, float z) {
        float d = map.Distance(x, z);
        float rise = std::clamp((d - 24.0f) / 240.0f, 0.0f, 1.0f);
        rise = rise * rise * (3 - 2 * rise);
        // A little over the pillars' feet, so none of them ever hangs over the ground.
        float base = map.Feet(x, z) + 0.4f;
        float distant = std::clamp((d - 250.0f) / 450.0f, 0.0f, 1.0f);
        float far = out.groundLevel - 4.0f + look.hillHeight * Hills(x, z, seed) * 1.2f +
                    look.ridgeHeight * distant * distant * (3 - 2 * distant) * Hills(x * 0.7f, z * 0.7f, seed + 9);
        return SmoothMin(base + (far - base) * rise, map.Ceiling(x, z), 10.0f);
    };
    auto normalAt = [&](float x, float z) {
        const float e = 2.0f;
        float hx = height(x + e, z) - height(x - e, z), hz = height(x, z + e) - height(x, z - e);
        return Vector3(-hx, 2 * e, -hz).normalized();
    };

    const Material groundMaterial = Mat(look.ground, look.groundSurface);
    // Terrain in chunks, each with a fine and a coarse mesh.
    for (float cz = areaLo.z; cz < areaHi.z; cz += chunk)
        for (float cx = areaLo.x; cx < areaHi.x; cx += chunk) {
            auto build = [&](int steps) {
                Builder b;
                float step = chunk / static_cast<float>(steps);
                // The grid is built in the chunk's own frame, centred, so the renderer's mesh
                // sharing keeps each chunk's own shape.
                float ox = cx + chunk * 0.5f, oz = cz + chunk * 0.5f;
                for (int j = 0; j < steps; ++j)
                    for (int i = 0; i < steps; ++i) {
                        float x0 = cx + step * static_cast<float>(i), z0 = cz + step * static_cast<float>(j);
                        float x1 = x0 + step, z1 = z0 + step;
                        Vector3 a{x0 - ox, height(x0, z0), z0 - oz}, c{x1 - ox, height(x1, z0), z0 - oz};
                        Vector3 d{x1 - ox, height(x1, z1), z1 - oz}, e{x0 - ox, height(x0, z1), z1 - oz};
                        Vector3 na = normalAt(x0, z0), nc = normalAt(x1, z0), nd = normalAt(x1, z1), ne = normalAt(x0, z1);
                        b.Tri(a, c, d, na, nc, nd, Vector3::up());
                        b.Tri(a, d, e, na, nd, ne, Vector3::up());
                    }
                return b.Done();
            };
            SceneryPiece p;
            p.mesh = build(14);
            p.lod = build(6);
            p.lodDistance = 330.0f;
            p.model = Matrix4x4::TRS({cx + chunk * 0.5f, 0, cz + chunk * 0.5f}, Quaternion::identity(), Vector3::one());
            p.material = groundMaterial;
            p.castShadows = false;
            p.ground = true;
            out.pieces.push_back(std::move(p));
        }

    // Shared shapes: every tree, rock and block is an instance of one of these.
    auto trunk = Mesh::Cylinder(0.5f, 1.0f, 6);
    auto conifer = Cone(8), coniferFar = Cone(4);
    auto crown = Lump(4, 7, seed + 3, 0.35f, true), crownFar = Lump(3, 5, seed + 3, 0.3f, true);
    std::shared_ptr<const Mesh> rocks[3] = {Lump(4, 6, seed + 11, 0.6f, false), Lump(4, 7, seed + 13, 0.7f, false),
                                            Lump(3, 6, seed + 17, 0.5f, false)};
    auto block = Mesh::Box({1, 1, 1});

    Rng rng(seed);
    const float density = std::clamp(request.density, 0.0f, 1.0f);
    // One try per cell of a jittered grid; the kind is drawn by the environment's shares.
    const float cell = 14.0f;
    const float total = look.trees + look.rocks + look.buildings;
    const float perCell = total * cell * cell / 10000.0f * density;
    for (float z = areaLo.z; z < areaHi.z; z += cell)
        for (float x = areaLo.x; x < areaHi.x; x += cell) {
            if (rng.Uniform() > perCell) continue;
            float px = x + rng.Uniform(0, cell), pz = z + rng.Uniform(0, cell);
            float clear = map.Distance(px, pz);
            float pick = rng.Uniform(0, total);
            bool building = pick >= look.trees + look.rocks;
            // Nothing grows on the track or where it would stand in the car's way or view.
            if (clear < (building ? 40.0f : 16.0f)) continue;
            float y = height(px, pz);
            if (!building && normalAt(px, pz).y < 0.75f) continue;
            Quaternion turn = Quaternion::Euler(0, rng.Uniform(0, 360), 0);
            if (pick < look.trees) {
                float h = rng.Uniform(7, 15) * (request.environment == "desert" ? 0.5f : 1.0f);
                float w = h * rng.Uniform(0.35f, 0.5f);
                bool pine = request.environment == "hills" ? rng.Uniform() < 0.6f : rng.Uniform() < 0.2f;
                Color leaf = pine ? Color{0.16f, 0.36f, 0.2f} : Color{0.3f + rng.Uniform(0, 0.12f), 0.5f, 0.2f};
                SceneryPiece t;
                t.mesh = trunk;
                t.model = Matrix4x4::TRS({px, y + h * 0.2f, pz}, turn, {w * 0.16f, h * 0.4f, w * 0.16f});
                t.material = Mat({0.42f, 0.3f, 0.2f}, Surface::Bark);
                t.maxDistance = 220.0f;
                out.pieces.push_back(t);
                SceneryPiece c;
                if (pine) {
                    c.mesh = conifer;
                    c.lod = coniferFar;
                    c.model = Matrix4x4::TRS({px, y + h * 0.25f, pz}, turn, {w, h * 0.8f, w});
                } else {
                    c.mesh = crown;
                    c.lod = crownFar;
                    c.model = Matrix4x4::TRS({px, y + h * 0.62f, pz}, turn, {w * 1.4f, h * 0.6f, w * 1.4f});
                }
                c.lodDistance = 140.0f;
                c.maxDistance = 700.0f;
                c.material = Mat(leaf, Surface::Leaves);
                out.pieces.push_back(c);
            } else if (!building) {
                float s = rng.Uniform(1.5f, 7.0f);
                SceneryPiece r;
                r.mesh = rocks[rng.Next() % 3];
                r.model = Matrix4x4::TRS({px, y + s * 0.15f, pz}, turn, {s * rng.Uniform(0.9f, 1.5f), s * 0.7f, s});
                float g = rng.Uniform(0.45f, 0.6f);
                r.material = Mat(request.environment == "desert" ? Color{g * 1.35f, g * 1.0f, g * 0.75f} : Color{g, g, g * 1.05f},
                                 Surface::Rock);
                r.maxDistance = s > 4 ? 600.0f : 300.0f;
                out.pieces.push_back(r);
            } else {
                float w = rng.Uniform(14, 26), d = rng.Uniform(14, 26);
                float h = rng.Uniform(12, 70) * (request.environment == "city" ? 1.0f : 0.25f);
                float tint = rng.Uniform(0.6f, 0.95f);
                SceneryPiece b;
                b.mesh = block;
                // Set into the ground, so a slope never shows under it.
                b.model = Matrix4x4::TRS({px, y + h * 0.5f - 3.0f, pz}, turn, {w, h + 6.0f, d});
                b.material = Mat({tint, tint * 0.97f, tint * 0.92f}, Surface::Facade, 0.3f);
                b.maxDistance = 1400.0f;
                out.pieces.push_back(b);
            }
            ++out.props;
        }
    return out;
}

bool IsTrackPart(const engine::MeshRenderer& renderer) {
    if (renderer.material.transparent || !renderer.mesh) return false;
    for (const engine::Transform* t = &renderer.transform(); t; t = t->parent())
        if (t->gameObject().isStatic) return true;
    return false;
}

}  // namespace render
