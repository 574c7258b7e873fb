#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/Particles.h"

namespace render {

namespace {

// Light and fog are worked out per vertex. The pieces are flat-shaded, so a face's light is
// the same at every pixel, and fog follows the view depth, which is exact when interpolated;
// the pixel shader is left with one clamp and one mix, which keeps a software renderer fast.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aEmission;
uniform mat4 uViewProjection;
uniform vec3 uEyeForward;
uniform vec3 uEye;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec2 uFogRange;
out vec4 vColor;
out float vFog;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Rotation times scale: dividing by the squared column lengths gives the inverse
    // transpose without inverting a matrix per vertex.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
    vec3 n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-12))));
    vec3 c;
    if (aEmission.a > 0.5) {
        c = aColor.rgb;
    } else {
        float diffuse = max(dot(n, -uLightDirection), 0.0);
        // A little more ambient from above than from below keeps faces turned away from
        // the sun readable as shapes.
        float hemisphere = 0.8 + 0.2 * n.y;
        c = aColor.rgb * (uAmbient * hemisphere + uLightColor * diffuse);
    }
    vColor = vec4(c + aEmission.rgb, aColor.a);
    float depth = dot(world.xyz - uEye, uEyeForward);
    vFog = (depth - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3);
    gl_Position = uViewProjection * world;
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec4 vColor;
in float vFog;
uniform int uFog;
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
    vec3 c = vColor.rgb;
    if (uFog == 1) c = mix(c, uFogColor, clamp(vFog, 0.0, 1.0));
    oColor = vec4(c, vColor.a);
}
)";

// The sky's colour is worked out per vertex of a screen-covering grid and blended across each
// cell: the gradient is smooth, and a per-pixel formula costs a software renderer most of a frame.
const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec2 aNdc;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uTan;
uniform vec4 uTop;
uniform vec3 uHorizon;
uniform vec3 uBelow;
out vec4 vColor;
void main() {
    vec3 dir = normalize(uForward + aNdc.x * uTan.x * uRight + aNdc.y * uTan.y * uUp);
    float e = dir.y;
    vec3 c = e >= 0.0 ? mix(uHorizon, uTop.rgb, pow(clamp(e, 0.0, 1.0), 0.6))
                      : mix(uHorizon, uBelow, clamp(-e * 3.0, 0.0, 1.0));
    vColor = vec4(c, uTop.a);
    gl_Position = vec4(aNdc, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

constexpr int kSkyColumns = 24, kSkyRows = 32;

const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 world = aCentreSize.xyz + (aCorner.x * uRight + aCorner.y * uUp) * (aCentreSize.w * 0.5);
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
uniform float uSoftness;
out vec4 oColor;
void main() {
    float r = length(vCorner);
    if (r > 1.0) discard;
    float hard = 1.0 - smoothstep(0.85, 1.0, r);
    float soft = (1.0 - r) * (1.0 - r);
    oColor = vec4(vColor.rgb, vColor.a * mix(hard, soft, uSoftness));
}
)";

// Where the front face is: a mesh triangle's edge cross product points out of the solid in the
// engine's left-handed world; the view's Z flip makes those triangles run clockwise on screen.
constexpr GLenum kFrontFace = GL_CW;
constexpr GLenum kMirroredFrontFace = GL_CCW;

// The sun: the strongest enabled light (the first of equals).
engine::Light* SceneLight() {
    engine::Light* best = nullptr;
    for (engine::Light* l : engine::FindObjectsOfType<engine::Light>())
        if (l->isActiveAndEnabled() && (!best || l->intensity > best->intensity)) best = l;
    return best;
}

}  // namespace

SceneRenderer::SceneRenderer()
    : meshProgram_("mesh", kMeshVertex, kMeshFragment),
      skyProgram_("sky", kSkyVertex, kSkyFragment),
      particleProgram_("particles", kParticleVertex, kParticleFragment) {
    instanceBuffer_ = MakeBuffer();
    skyVertexArray_ = MakeVertexArray();
    skyVertices_ = MakeBuffer();
    skyIndices_ = MakeBuffer();
    std::vector<float> grid;
    for (int r = 0; r <= kSkyRows; ++r)
        for (int c = 0; c <= kSkyColumns; ++c)
            grid.insert(grid.end(), {-1.0f + 2.0f * static_cast<float>(c) / kSkyColumns, -1.0f + 2.0f * static_cast<float>(r) / kSkyRows});
    std::vector<uint32_t> cells;
    for (int r = 0; r < kSkyRows; ++r)
        for (int c = 0; c < kSkyColumns; ++c) {
            uint32_t i = static_cast<uint32_t>(r * (kSkyColumns + 1) + c), up = i + kSkyColumns + 1;
            cells.insert(cells.end(), {i, i + 1, up + 1, i, up + 1, up});
        }
    skyIndexCount_ = static_cast<GLsizei>(cells.size());
    glBindVertexArray(skyVertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, skyVertices_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIndices_.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cells.size() * sizeof(uint32_t)), cells.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);

    particleVertexArray_ = MakeVertexArray();
    particleCorners_ = MakeBuffer();
    particleBuffer_ = MakeBuffer();
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glBindVertexArray(particleVertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners_.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_.get());
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
}

void SceneRenderer::Render(int width, int height, FrameStats& stats) {
    renderers_ = engine::FindObjectsOfType<engine::MeshRenderer>();
    particleSystems_ = engine::FindObjectsOfType<engine::ParticleSystem>();
    std::vector<engine::Camera*> cameras = engine::Camera::allCameras();

    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (engine::Camera* camera : cameras) {
        if (!camera->isActiveAndEnabled()) continue;
        DrawCamera(*camera, width, height, stats);
        ++stats.cameras;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    if (++frame_ % 120 == 0) {
        canon_.Sweep();
        meshes_.Sweep();
    }
}

void SceneRenderer::SetLighting(const CameraView& view) {
    engine::Vector3 direction{0.3f, -0.8f, 0.5f};
    engine::Color color{0, 0, 0, 1};
    if (engine::Light* light = SceneLight()) {
        direction = light->transform().forward();
        color = {light->color.r * light->intensity, light->color.g * light->intensity,
                 light->color.b * light->intensity, 1};
    }
    meshProgram_.Set("uLightDirection", direction.normalized());
    meshProgram_.Set("uLightColor", engine::Vector3{color.r, color.g, color.b});
    engine::Color a = engine::RenderSettings::ambientLight;
    meshProgram_.Set("uAmbient", engine::Vector3{a.r, a.g, a.b});
    meshProgram_.Set("uEye", view.position);
    meshProgram_.Set("uEyeForward", view.forward);
    meshProgram_.Set("uFog", engine::RenderSettings::fog ? 1 : 0);
    engine::Color f = engine::RenderSettings::fogColor;
    meshProgram_.Set("uFogColor", engine::Vector3{f.r, f.g, f.b});
    meshProgram_.Set("uFogRange", engine::Vector2{engine::RenderSettings::fogStart, engine::RenderSettings::fogEnd});
    meshProgram_.Set("uViewProjection", view.viewProjection);
}

void SceneRenderer::DrawCamera(const engine::Camera& camera, int width, int height, FrameStats& stats) {
    const engine::Rect& vp = camera.viewport;
    int x0 = std::clamp(static_cast<int>(std::lround(vp.x * static_cast<float>(width))), 0, width);
    int y0 = std::clamp(static_cast<int>(std::lround(vp.y * static_cast<float>(height))), 0, height);
    int x1 = std::clamp(static_cast<int>(std::lround((vp.x + vp.width) * static_cast<float>(width))), 0, width);
    int y1 = std::clamp(static_cast<int>(std::lround((vp.y + vp.height) * static_cast<float>(height))), 0, height);
    if (x1 <= x0 || y1 <= y0) return;
    glViewport(x0, y0, x1 - x0, y1 - y0);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glEnable(GL_SCISSOR_TEST);

    CameraView view = CameraView::Of(camera);
    glDepthMask(GL_TRUE);
    if (camera.clearDepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        engine::Color bg = camera.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    bool sky = !camera.clearDepthOnly && engine::RenderSettings::skyTop.a > 0.0f;

    list_.Build(camera, renderers_, particleSystems_, &canon_);
    stats.culled += list_.culled;
    if (!list_.instances.empty()) {
        size_t bytes = list_.instances.size() * sizeof(InstanceData);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
        if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        // A fresh store each time lets the driver keep drawing from the previous camera's data.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), list_.instances.data());
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    meshProgram_.Use();
    SetLighting(view);
    for (const MeshBatch& batch : list_.opaque) DrawMeshBatch(batch, stats);
    if (sky) {
        // After the solids, so the sky is shaded only where nothing covers it.
        DrawSky(view);
        ++stats.drawCalls;
        meshProgram_.Use();
    }

    if (!list_.transparent.empty()) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        for (const TransparentDraw& draw : list_.transparent) {
            if (draw.particles) {
                DrawParticles(*draw.particles, view, stats);
                meshProgram_.Use();
                continue;
            }
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            DrawMeshBatch(draw.meshes, stats);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glFrontFace(kFrontFace);
}

void SceneRenderer::DrawSky(const CameraView& view) {
    // At the far plane: it passes only where the depth buffer is still clear.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    engine::Color top = engine::RenderSettings::skyTop;
    engine::Color horizon = engine::RenderSettings::skyHorizon;
    bool blend = top.a < 1.0f;
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    skyProgram_.Use();
    skyProgram_.Set("uForward", view.forward);
    skyProgram_.Set("uRight", view.right);
    skyProgram_.Set("uUp", view.up);
    skyProgram_.Set("uTan", engine::Vector2{view.tanHalfFovY * view.aspect, view.tanHalfFovY});
    skyProgram_.Set("uTop", top);
    skyProgram_.Set("uHorizon", engine::Vector3{horizon.r, horizon.g, horizon.b});
    // Below the horizon the haze darkens a little, so a view down past the track is not
    // mistaken for sky.
    skyProgram_.Set("uBelow", engine::Vector3{horizon.r * 0.8f, horizon.g * 0.82f, horizon.b * 0.85f});
    glBindVertexArray(skyVertexArray_.get());
    glDrawElements(GL_TRIANGLES, skyIndexCount_, GL_UNSIGNED_INT, nullptr);
    if (blend) glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void SceneRenderer::DrawMeshBatch(const MeshBatch& batch, FrameStats& stats) {
    if (batch.count == 0 || !batch.mesh) return;
    const GpuMesh& g = meshes_.Get(batch.mesh);
    glFrontFace(batch.mirrored ? kMirroredFrontFace : kFrontFace);
    glBindVertexArray(g.vertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
    auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    size_t base = batch.first * sizeof(InstanceData);
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(2 + i);
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
        glVertexAttribDivisor(2 + i, 1);
    }
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(batch.count));
    ++stats.drawCalls;
    stats.meshInstances += static_cast<int>(batch.count);
}

void SceneRenderer::DrawParticles(const engine::ParticleSystem& system, const CameraView& view, FrameStats& stats) {
    const auto& particles = system.particles();
    if (particles.empty()) return;
    particleScratch_.clear();
    particleScratch_.reserve(particles.size() * 8);
    float scale = 1.0f;
    if (system.main.simulationSpace == engine::ParticleSimulationSpace::Local) {
        engine::Vector3 s = system.transform().lossyScale();
        scale = (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f;
    }
    for (const engine::Particle& p : particles) {
        if (p.color.a <= 0.0f || p.size <= 0.0f) continue;
        engine::Vector3 w = system.WorldPosition(p);
        particleScratch_.insert(particleScratch_.end(),
                                {w.x, w.y, w.z, p.size * scale, p.color.r, p.color.g, p.color.b, p.color.a});
    }
    if (particleScratch_.empty()) return;
    size_t bytes = particleScratch_.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_.get());
    if (bytes > particleCapacity_) particleCapacity_ = std::max(bytes, particleCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particleScratch_.data());

    glDisable(GL_CULL_FACE);
    if (system.renderer.blend == engine::ParticleBlend::Additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    particleProgram_.Use();
    particleProgram_.Set("uViewProjection", view.viewProjection);
    particleProgram_.Set("uRight", view.right);
    particleProgram_.Set("uUp", view.up);
    particleProgram_.Set("uSoftness", engine::Mathf::Clamp01(system.renderer.softness));
    glBindVertexArray(particleVertexArray_.get());
    auto count = static_cast<GLsizei>(particleScratch_.size() / 8);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
    ++stats.drawCalls;
    stats.particles += count;
    glEnable(GL_CULL_FACE);
}

}  // namespace render
