#include "render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/Particles.h"

namespace render {

using engine::Vector3;

CameraView CameraView::Of(const engine::Camera& camera) {
    CameraView v;
    const engine::Transform& t = camera.transform();
    v.view = camera.worldToCameraMatrix();
    v.projection = camera.projectionMatrix();
    v.viewProjection = v.projection * v.view;
    v.position = t.position();
    v.forward = t.forward();
    v.right = t.right();
    v.up = t.up();
    v.tanHalfFovY = std::tan(camera.fieldOfView * 0.5f * engine::Mathf::Deg2Rad);
    v.aspect = camera.aspect();
    return v;
}

InstanceData MakeInstance(const engine::Matrix4x4& model, const engine::Material& material) {
    InstanceData d{};
    std::memcpy(d.model, model.m, sizeof(d.model));
    d.color = material.color;
    d.emission = material.emission;
    d.emission.a = material.unlit ? 1.0f : 0.0f;
    d.surface = static_cast<float>(material.surface);
    d.specular = material.specular;
    return d;
}

bool IsMirroring(const engine::Matrix4x4& m) {
    float det = m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
                m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
                m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
    return det < 0.0f;
}

float MinRadiusPerDistance(float pixels, int viewHeight, float tanHalfFovY) {
    if (pixels <= 0.0f || viewHeight <= 0) return 0.0f;
    // A sphere of radius r at distance d spans r / d / tanHalfFovY of the half height.
    return pixels * 2.0f * tanHalfFovY / static_cast<float>(viewHeight);
}

void DrawList::Build(const engine::Camera& camera, const std::vector<engine::MeshRenderer*>& renderers,
                     const std::vector<engine::ParticleSystem*>& particleSystems, MeshCanon* canon,
                     float minRadiusPerDistance) {
    instances.clear();
    opaque.clear();
    transparent.clear();
    culled = 0;
    tooSmall = 0;
    const float minRatio2 = minRadiusPerDistance * minRadiusPerDistance;

    Vector3 eye = camera.transform().position();
    // Opaque instances per mesh, in the order meshes first appear, so frames stay stable.
    struct Near {
        float distance;
        InstanceData data;
    };
    struct Group {
        std::shared_ptr<const engine::Mesh> mesh;
        bool mirrored;
        std::vector<Near> list;
    };
    std::unordered_map<const engine::Mesh*, size_t> slotOf[2];
    std::vector<Group> groups;
    struct Far {
        float distance;
        std::shared_ptr<const engine::Mesh> mesh;
        bool mirrored;
        const engine::ParticleSystem* particles;
        InstanceData data;
    };
    std::vector<Far> far;

    for (engine::MeshRenderer* r : renderers) {
        if (!r || !r->mesh || r->mesh->indices.empty() || !r->isActiveAndEnabled()) continue;
        engine::Bounds bounds = r->worldBounds();
        if (!camera.SeesBounds(bounds)) {
            ++culled;
            continue;
        }
        const float distance2 = (bounds.center - eye).sqrMagnitude();
        if (bounds.extents.sqrMagnitude() < minRatio2 * distance2) {
            ++tooSmall;
            continue;
        }
        engine::Matrix4x4 model = r->transform().localToWorldMatrix();
        std::shared_ptr<const engine::Mesh> mesh = r->mesh;
        if (canon) {
            const CanonicalMesh& c = canon->Of(r->mesh);
            mesh = c.mesh;
            model = model * c.fromCanonical;
        }
        InstanceData data = MakeInstance(model, r->material);
        bool mirrored = IsMirroring(model);
        bool seeThrough = r->material.transparent && r->material.color.a < 0.999f;
        if (seeThrough) {
            if (r->material.color.a <= 0.0f) continue;
            far.push_back({distance2, mesh, mirrored, nullptr, data});
            continue;
        }
        auto [it, fresh] = slotOf[mirrored ? 1 : 0].try_emplace(mesh.get(), groups.size());
        if (fresh) groups.push_back({mesh, mirrored, {}});
        groups[it->second].list.push_back({distance2, data});
    }
    for (engine::ParticleSystem* ps : particleSystems) {
        if (!ps || !ps->isActiveAndEnabled() || !ps->renderer.enabled || ps->particleCount() == 0) continue;
        // The box round its particles: a system behind the camera or down the road as a speck
        // costs a draw and its upload for nothing.
        Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        float largest = 0.0f;
        for (const engine::Particle& p : ps->particles()) {
            Vector3 w = ps->WorldPosition(p);
            lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
            hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
            largest = std::max(largest, p.size);
        }
        // Sizes are in the system's own scale when it simulates locally.
        Vector3 s = ps->transform().lossyScale();
        largest *= std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z), 1.0f});
        engine::Bounds cloud;
        cloud.center = (lo + hi) * 0.5f;
        cloud.extents = (hi - lo) * 0.5f + Vector3{largest, largest, largest} * 0.5f;
        if (!camera.SeesBounds(cloud)) {
            ++culled;
            continue;
        }
        if (cloud.extents.sqrMagnitude() < minRatio2 * (cloud.center - eye).sqrMagnitude()) {
            ++tooSmall;
            continue;
        }
        // The system's own position stands for its particles when sorting.
        far.push_back({(ps->transform().position() - eye).sqrMagnitude(), nullptr, false, ps, {}});
    }

    // Near to far, inside each batch and from batch to batch (by its nearest piece): what is
    // hidden behind a nearer piece fails the depth test before it is shaded, which is most of
    // the cost on a software renderer.
    for (Group& g : groups)
        std::stable_sort(g.list.begin(), g.list.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.list.front().distance < b.list.front().distance; });
    for (Group& g : groups) {
        opaque.push_back({g.mesh, instances.size(), g.list.size(), g.mirrored});
        for (const Near& n : g.list) instances.push_back(n.data);
    }

    std::stable_sort(far.begin(), far.end(), [](const Far& a, const Far& b) { return a.distance > b.distance; });
    for (const Far& f : far) {
        if (f.particles) {
            transparent.push_back({{}, f.particles});
            continue;
        }
        // Neighbours in the sorted order that share a mesh still go in one draw.
        if (!transparent.empty() && !transparent.back().particles && transparent.back().meshes.mesh == f.mesh &&
            transparent.back().meshes.mirrored == f.mirrored) {
            ++transparent.back().meshes.count;
        } else {
            transparent.push_back({{f.mesh, instances.size(), 1, f.mirrored}, nullptr});
        }
        instances.push_back(f.data);
    }
}

}  // namespace render
