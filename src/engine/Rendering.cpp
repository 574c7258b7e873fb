/*
 * Builds triangle meshes for simple shapes, keeps the lists of enabled renderers and cameras, and
 * answers whether a renderer falls inside some camera's view. The shape functions feed corners to
 * a MeshBuilder, which settles winding and normals and hands back an immutable mesh with its
 * bounds. Renderers and cameras join their list in OnEnable and leave it in OnDisable. A
 * visibility query turns mesh bounds and transform into a world box or sphere, then tests it
 * against the listed cameras. These per-object results are cached, keyed on the transform's world
 * stamp and the other inputs, so a new input to a result must also join its key.
 */
#include "engine/Rendering.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "engine/Input.h"
#include "engine/Scene.h"

namespace engine {

namespace {

// Collects triangles for one mesh. Corners are never shared between triangles, so each can carry
// its own normal and hard edges stay hard; the cost is three vertices per triangle.
struct MeshBuilder {
    Mesh mesh;

    // Adds a triangle whose winding faces `outward` (the cross product of its edges points there).
    void Tri(Vector3 a, Vector3 b, Vector3 c, Vector3 na, Vector3 nb, Vector3 nc, Vector3 outward) {
        // For a = (0,0,0), b = (1,0,0), c = (0,0,1) the cross product is (0,-1,0); with outward up
        // the dot product is -1, so b and c change places. The normals are swapped along with
        // them, or smooth shading would use the wrong corner's normal. Because of this, callers
        // may list corners in either direction.
        if (Vector3::Dot(Vector3::Cross(b - a, c - a), outward) < 0) {
            std::swap(b, c);
            std::swap(nb, nc);
        }
        // Taken before the insert, so the indices point at the three vertices about to be added.
        auto base = static_cast<uint32_t>(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), {a, b, c});
        mesh.normals.insert(mesh.normals.end(), {na, nb, nc});
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
    }
    void FlatTri(Vector3 a, Vector3 b, Vector3 c, Vector3 outward) {
        Vector3 n = Vector3::Cross(b - a, c - a).normalized();
        // The normal comes from the geometry and outward only picks its side, so a rough direction
        // is enough for flat faces.
        if (Vector3::Dot(n, outward) < 0) n = -n;
        Tri(a, b, c, n, n, n, outward);
    }
    // a, b, c, d go round the quad's edge.
    void FlatQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward) {
        // The quad is split along the a-c diagonal; corners given out of edge order would make the
        // two halves overlap.
        FlatTri(a, b, c, outward);
        FlatTri(a, c, d, outward);
    }
    std::shared_ptr<const Mesh> Done() {
        // Bounds have to be set here, since the mesh is const once it is shared. The move empties
        // the builder, so each builder makes one mesh.
        mesh.RecalculateBounds();
        return std::make_shared<const Mesh>(std::move(mesh));
    }
};

}  // namespace

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    // Starting from a real vertex rather than from zero keeps the origin out of the box when the
    // mesh lies away from it. Vertices spanning x = 2 to 6 give centre 4 and extent 2.
    Vector3 lo = vertices.front(), hi = vertices.front();
    for (const Vector3& v : vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    bounds.center = (lo + hi) * 0.5f;
    bounds.extents = (hi - lo) * 0.5f;
}

std::shared_ptr<const Mesh> Mesh::Box(Vector3 size) {
    // Track pieces are built from a handful of block sizes, thousands of times per level: a box
    // of a size already alive is shared (meshes are immutable), which keeps a big map's load
    // and memory in proportion to its distinct shapes.
    // Keyed by the bits of the size, so every float (a NaN too) has one place.
    using Key = std::tuple<uint32_t, uint32_t, uint32_t>;
    // Weak pointers let a box die with its last user; the map alone keeps none alive.
    static std::map<Key, std::weak_ptr<const Mesh>> alive;
    Key key{std::bit_cast<uint32_t>(size.x), std::bit_cast<uint32_t>(size.y), std::bit_cast<uint32_t>(size.z)};
    if (auto it = alive.find(key); it != alive.end())
        if (auto shared = it->second.lock()) return shared;
    // Dead entries are swept only on a miss with more than 4096 sizes recorded. Entries still in
    // use survive the sweep, so the map can stay above that number.
    if (alive.size() > 4096) std::erase_if(alive, [](const auto& e) { return e.second.expired(); });
    auto made = BuildBox(size);
    // Also overwrites an expired entry left under the same key.
    alive[key] = made;
    return made;
}

std::shared_ptr<const Mesh> Mesh::BuildBox(Vector3 size) {
    MeshBuilder b;
    Vector3 h = size * 0.5f;
    // Turns corner signs into positions: with size (2,4,6), P(1,-1,1) is (1,-2,3). The box is
    // centred on the origin.
    auto P = [&](float sx, float sy, float sz) { return Vector3{sx * h.x, sy * h.y, sz * h.z}; };
    b.FlatQuad(P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1), Vector3::up());
    b.FlatQuad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), Vector3::down());
    b.FlatQuad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), Vector3::forward());
    b.FlatQuad(P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1), Vector3::back());
    b.FlatQuad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), Vector3::right());
    b.FlatQuad(P(-1, -1, -1), P(-1, 1, -1), P(-1, 1, 1), P(-1, -1, 1), Vector3::left());
    return b.Done();
}

std::shared_ptr<const Mesh> Mesh::Wedge(Vector3 size) {
    MeshBuilder b;
    // Unlike the box, the wedge stands on y = 0 and is centred only in x and z. It rises from
    // nothing at -z to its full height at +z.
    float hx = size.x * 0.5f, hz = size.z * 0.5f, top = size.y;
    Vector3 bl{-hx, 0, -hz}, br{hx, 0, -hz}, fl{-hx, 0, hz}, fr{hx, 0, hz};
    Vector3 tl{-hx, top, hz}, tr{hx, top, hz};
    // Perpendicular to the slope direction (0, size.y, size.z): their dot product is size.z *
    // size.y - size.y * size.z = 0. For size (2,1,4) the normal points along (0,4,-1), up and back
    // towards the low edge.
    Vector3 slopeNormal = Vector3{0, size.z, -size.y}.normalized();
    b.FlatQuad(bl, br, tr, tl, slopeNormal);
    b.FlatQuad(bl, br, fr, fl, Vector3::down());
    b.FlatQuad(fl, fr, tr, tl, Vector3::forward());
    b.FlatTri(bl, fl, tl, Vector3::left());
    b.FlatTri(br, fr, tr, Vector3::right());
    return b.Done();
}

std::shared_ptr<const Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    MeshBuilder b;
    // Fewer than three sides would enclose no volume.
    segments = std::max(segments, 3);
    float hy = height * 0.5f;
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = 2 * Mathf::PI * static_cast<float>(i + 1) / static_cast<float>(segments);
        Vector3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        Vector3 p0 = n0 * radius, p1 = n1 * radius;
        Vector3 up{0, hy, 0};
        // Points out through the middle of this facet and serves only to choose the winding; the
        // side normals stay radial at each corner, so the wall shades as round.
        Vector3 mid = (n0 + n1).normalized();
        b.Tri(p0 - up, p1 - up, p1 + up, n0, n1, n1, mid);
        b.Tri(p0 - up, p1 + up, p0 + up, n0, n1, n0, mid);
        // The caps are fans around the axis with flat normals, which keeps the rim a sharp edge.
        b.FlatTri(up, p0 + up, p1 + up, Vector3::up());
        b.FlatTri(-up, p0 - up, p1 - up, Vector3::down());
    }
    return b.Done();
}

std::shared_ptr<const Mesh> Mesh::Sphere(float radius, int segments) {
    MeshBuilder b;
    segments = std::max(segments, 4);
    // Eight segments give five rings from pole to pole.
    int rings = segments / 2 + 1;
    auto point = [&](int ring, int seg) {
        float theta = Mathf::PI * static_cast<float>(ring) / static_cast<float>(rings);
        float phi = 2 * Mathf::PI * static_cast<float>(seg) / static_cast<float>(segments);
        // A unit vector, used both as the normal and, times the radius, as the position.
        return Vector3{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            Vector3 a = point(r, s), c = point(r + 1, s), d = point(r + 1, s + 1), e = point(r, s + 1);
            Vector3 out = (a + c + d + e).normalized();
            // In the first ring a and e are both the top pole, so this triangle would have no
            // area; in the last ring the same holds for c and d in the other triangle. Each end
            // ring therefore adds one triangle per segment instead of two.
            if (r > 0) b.Tri(a * radius, e * radius, d * radius, a, e, d, out);
            if (r < rings - 1) b.Tri(a * radius, d * radius, c * radius, a, d, c, out);
        }
    return b.Done();
}

std::shared_ptr<const Mesh> Mesh::Torus(float radius, float tube, int segments, int sides) {
    MeshBuilder b;
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    auto at = [&](int i, int j, Vector3* normal) {
        float u = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        float v = 2 * Mathf::PI * static_cast<float>(j) / static_cast<float>(sides);
        Vector3 ringDir{std::cos(u), 0, std::sin(u)};
        // The tube angle v starts on the outside: v = 0 lies at radius + tube from the axis, v =
        // pi at radius - tube.
        Vector3 n = ringDir * std::cos(v) + Vector3::up() * std::sin(v);
        *normal = n;
        return ringDir * radius + n * tube;
    };
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            Vector3 na, nb, nc, nd;
            Vector3 a = at(i, j, &na), bb = at(i + 1, j, &nb), c = at(i + 1, j + 1, &nc), d = at(i, j + 1, &nd);
            Vector3 out = (na + nb + nc + nd).normalized();
            b.Tri(a, bb, c, na, nb, nc, out);
            b.Tri(a, c, d, na, nc, nd, out);
        }
    return b.Done();
}

std::shared_ptr<const Mesh> Mesh::Plane(float sizeX, float sizeZ) {
    MeshBuilder b;
    float hx = sizeX * 0.5f, hz = sizeZ * 0.5f;
    // One-sided: only the face towards +y exists.
    b.FlatQuad({-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}, Vector3::up());
    return b.Done();
}

std::shared_ptr<const Mesh> Mesh::Arc(float radius, float degrees, float width, float thickness, int segments) {
    MeshBuilder b;
    segments = std::max(segments, 1);
    float dir = degrees >= 0 ? 1.0f : -1.0f;
    // The arc starts at the origin heading along +z and bends towards +x for positive degrees, -x
    // for negative. With radius 10, 90 degrees ends at (10,0,10) and -90 at (-10,0,10).
    Vector3 centre{radius * dir, 0, 0};
    // The angle is kept positive because dir already mirrors x; a signed angle would send z
    // backwards as well.
    float total = std::fabs(degrees) * Mathf::Deg2Rad;
    // Point on the road's centre line after angle a, offset sideways by `side` (+ = outer).
    auto at = [&](float a, float side, float y) {
        float r = radius + side;
        return Vector3{centre.x - dir * r * std::cos(a), y, r * std::sin(a)};
    };
    float hw = width * 0.5f;
    for (int i = 0; i < segments; ++i) {
        float a0 = total * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = total * static_cast<float>(i + 1) / static_cast<float>(segments);
        Vector3 i0 = at(a0, -hw, 0), o0 = at(a0, hw, 0), i1 = at(a1, -hw, 0), o1 = at(a1, hw, 0);
        Vector3 down{0, -thickness, 0};
        // The top surface lies at y = 0 and the thickness hangs below it. Each step adds top,
        // bottom and both side walls; the two ends of the arc stay open.
        b.FlatQuad(i0, o0, o1, i1, Vector3::up());
        b.FlatQuad(i0 + down, o0 + down, o1 + down, i1 + down, Vector3::down());
        Vector3 outerDir = (at(a0, hw, 0) - at(a0, -hw, 0)).normalized();
        b.FlatQuad(o0, o1, o1 + down, o0 + down, outerDir);
        b.FlatQuad(i0, i1, i1 + down, i0 + down, -outerDir);
    }
    return b.Done();
}

// --- MeshRenderer -----------------------------------------------------------------------------

Bounds MeshRenderer::worldBounds() const {
    Bounds out;
    if (!mesh) {
        // Without a mesh the result is placed at the transform's position and is not cached.
        out.center = transform().position();
        return out;
    }
    // The mesh pointer is compared as well as the stamp, because assigning another mesh does not
    // move the transform.
    uint64_t stamp = transform().worldStamp();
    if (stamp == cachedStamp_ && mesh.get() == cachedMesh_) return cachedBounds_;
    const Matrix4x4 m = transform().localToWorldMatrix();
    const Vector3 e = mesh->bounds.extents;
    // The box around the eight transformed corners: the centre goes through the matrix, and each
    // world half-size is the local half-sizes weighed by the magnitudes of the matrix's row.
    out.center = m.MultiplyPoint(mesh->bounds.center);
    // Magnitudes keep the terms from cancelling. Half-sizes (1,2,3) turned 90 degrees about y
    // become (3,2,1).
    auto half = [&](int row) {
        return std::fabs(m.at(row, 0)) * e.x + std::fabs(m.at(row, 1)) * e.y + std::fabs(m.at(row, 2)) * e.z;
    };
    out.extents = {half(0), half(1), half(2)};
    cachedBounds_ = out;
    cachedMesh_ = mesh.get();
    cachedStamp_ = stamp;
    return out;
}

namespace {
std::vector<MeshRenderer*>& LiveRenderers() {
    static std::vector<MeshRenderer*> renderers;
    return renderers;
}
// Goes up on each join and leave, so a caller can compare versions to notice that the list
// changed.
uint64_t liveRenderersVersion = 0;
// Enabled cameras in the order they were enabled.
std::vector<Camera*>& LiveCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

// Leaving swaps the last renderer into the gap: a scene of thousands of pieces unloads in
// linear time.
void MeshRenderer::Leave() {
    // SIZE_MAX means not listed. This makes a second call harmless, as when the destructor follows
    // OnDisable.
    if (liveIndex_ == SIZE_MAX) return;
    auto& live = LiveRenderers();
    MeshRenderer* last = live.back();
    live[liveIndex_] = last;
    // With A, B, C, D listed, B leaving gives A, D, C and D takes index 1. List order is therefore
    // not enable order.
    last->liveIndex_ = liveIndex_;
    live.pop_back();
    // Must come after the index update above: when this renderer is itself the last one, that line
    // writes to its own index.
    liveIndex_ = SIZE_MAX;
    ++liveRenderersVersion;
}

MeshRenderer::~MeshRenderer() { Leave(); }

void MeshRenderer::OnEnable() {
    if (liveIndex_ != SIZE_MAX) return;
    auto& live = LiveRenderers();
    liveIndex_ = live.size();
    live.push_back(this);
    ++liveRenderersVersion;
}

void MeshRenderer::OnDisable() { Leave(); }

// Returns the live list itself, so enabling or disabling a renderer while walking it changes the
// list underfoot.
const std::vector<MeshRenderer*>& MeshRenderer::enabledRenderers() { return LiveRenderers(); }
uint64_t MeshRenderer::enabledVersion() { return liveRenderersVersion; }

bool MeshRenderer::isVisible() const {
    if (!isActiveAndEnabled()) return false;
    Bounds b = worldBounds();
    // Any camera will do, so the draw order of the cameras does not matter here.
    for (Camera* cam : LiveCameras())
        if (cam->SeesBounds(b)) return true;
    return false;
}

// Tests a sphere around the pivot that holds the mesh at any rotation of this transform, so
// spinning alone neither changes the answer nor forces a recomputation.
bool MeshRenderer::isVisibleAnyTurn() const {
    if (!isActiveAndEnabled()) return false;
    // The pivot and the scale follow from the parent's world pose and this transform's own
    // position and scale, whatever its turn.
    const Transform& t = transform();
    const Transform* parent = t.parent();
    const uint64_t parentStamp = parent ? parent->worldStamp() : 0;
    const Vector3 localPosition = t.localPosition(), localScale = t.localScale();
    // Compares bits, so a NaN matches itself and does not defeat the cache.
    auto same = [](const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; };
    if (sphereMesh_ != mesh.get() || !mesh || sphereParent_ != parent || sphereParentStamp_ != parentStamp ||
        !same(localPosition, sphereLocalPosition_) || !same(localScale, sphereLocalScale_)) {
        sphereParent_ = parent;
        sphereParentStamp_ = parentStamp;
        sphereLocalPosition_ = localPosition;
        sphereLocalScale_ = localScale;
        spherePivot_ = t.position();
        const Vector3 scale = t.lossyScale();
        sphereMesh_ = mesh.get();
        // Every point of the mesh's box lies within |centre| + |half-size| of the pivot, turned
        // any way at all; the largest scale stands for all three under a turned parent.
        const float size = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        // With scale 2, a centre 1 away from the pivot and half-sizes (3,4,0), the radius is 2 *
        // (1 + 5) = 12.
        sphereRadius_ = mesh ? size * (mesh->bounds.center.magnitude() + mesh->bounds.extents.magnitude()) : 0.0f;
    }
    for (Camera* cam : LiveCameras())
        if (cam->SeesSphere(spherePivot_, sphereRadius_)) return true;
    return false;
}

// --- Camera -----------------------------------------------------------------------------------

float Camera::aspect() const {
    float w = static_cast<float>(Input::screenWidth) * viewport.width;
    float h = static_cast<float>(Input::screenHeight) * viewport.height;
    // A zero-height screen or viewport falls back to 16:9 instead of dividing by zero.
    return h > 0 ? w / h : 16.0f / 9.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return Matrix4x4::View(transform().position(), transform().rotation());
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    // Only the depth is taken from this: the returned z is the distance along the camera's forward
    // axis, negative behind it, and is what ScreenToWorldPoint expects back.
    Vector3 local = Quaternion::Inverse(transform().rotation()) * (world - transform().position());
    Matrix4x4 clip = projectionMatrix() * worldToCameraMatrix();
    Vector3 ndc = clip.MultiplyPoint(world);
    float w = static_cast<float>(Input::screenWidth), h = static_cast<float>(Input::screenHeight);
    // The range -1 to 1 is mapped into the viewport and then to pixels. With viewport x 0.5, width
    // 0.5 and a 1920-pixel screen, ndc 0 lands at (0.5 + 0.25) * 1920 = 1440.
    return {(viewport.x + (ndc.x * 0.5f + 0.5f) * viewport.width) * w,
            (viewport.y + (ndc.y * 0.5f + 0.5f) * viewport.height) * h, local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    // Screen and viewport sizes of zero are replaced by 1, so the divisions below stay defined.
    float w = std::max(static_cast<float>(Input::screenWidth), 1.0f);
    float h = std::max(static_cast<float>(Input::screenHeight), 1.0f);
    float vw = viewport.width != 0.0f ? viewport.width : 1.0f;
    float vh = viewport.height != 0.0f ? viewport.height : 1.0f;
    float ndcX = ((screen.x / w - viewport.x) / vw) * 2.0f - 1.0f;
    float ndcY = ((screen.y / h - viewport.y) / vh) * 2.0f - 1.0f;
    float tanY = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    float tanX = tanY * aspect();
    // The view widens in proportion to depth: with tanX = 2, ndcX = 0.5 and depth 10, x is 10. A
    // depth of 0 gives the camera's own position for every pixel.
    Vector3 local{ndcX * tanX * screen.z, ndcY * tanY * screen.z, screen.z};
    return transform().position() + transform().rotation() * local;
}

const Camera::View& Camera::CurrentView() const {
    uint64_t stamp = transform().worldStamp();
    float a = aspect();
    // Viewport and screen size act only through the aspect, so comparing that covers both. The
    // clip planes are not part of the view; SeesSphere reads them afresh.
    if (stamp != view_.stamp || fieldOfView != view_.fieldOfView || a != view_.aspect) {
        view_.stamp = stamp;
        view_.fieldOfView = fieldOfView;
        view_.aspect = a;
        view_.position = transform().position();
        view_.inverseRotation = Quaternion::Inverse(transform().rotation());
        view_.tanY = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
        view_.tanX = view_.tanY * a;
        // Length of the unnormalised side-plane normal (1, tanX); dividing by it turns a plane
        // value into a true distance.
        view_.normX = std::sqrt(1 + view_.tanX * view_.tanX);
        view_.normY = std::sqrt(1 + view_.tanY * view_.tanY);
    }
    return view_;
}

// Uses the sphere through the box's corners, so a box just outside the view can still count as
// seen, but one inside is not missed.
bool Camera::SeesBounds(const Bounds& b) const { return SeesSphere(b.center, b.extents.magnitude()); }

bool Camera::SeesSphere(Vector3 center, float r) const {
    if (!isActiveAndEnabled()) return false;
    // Test the sphere against the view frustum in camera space.
    const View& v = CurrentView();
    Vector3 local = v.inverseRotation * (center - v.position);
    if (local.z + r < nearClipPlane || local.z - r > farClipPlane) return false;
    // Distance from the centre to each side plane through the camera position.
    auto outside = [&](float coord, float tanHalf, float norm) {
        // The absolute value folds the two opposite planes into one test. With a 90 degree field
        // of view, y = 12 and z = 10 give (12 - 10) / 1.414 = 1.41, so radius 2 reaches into view
        // and radius 1 does not.
        return (std::fabs(coord) - local.z * tanHalf) / norm > r;
    };
    return !outside(local.x, v.tanX, v.normX) && !outside(local.y, v.tanY, v.normY);
}

void Camera::OnEnable() {
    auto& live = LiveCameras();
    // The search keeps a repeated enable from listing the camera twice.
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void Camera::OnDisable() { std::erase(LiveCameras(), this); }

// Returns a copy, so callers may enable or disable cameras while going through it.
std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : LiveCameras())
        if (c->isActiveAndEnabled()) out.push_back(c);
    // A stable sort keeps cameras of equal depth in the order they were enabled.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

// Among several tagged cameras the lowest depth wins. With none tagged, the lowest-depth active
// camera stands in, and null comes back only when no camera is active.
Camera* Camera::main() {
    auto cams = allCameras();
    for (Camera* c : cams)
        if (c->CompareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.front();
}

}  // namespace engine
