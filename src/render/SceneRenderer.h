#pragma once
// The 3-D part of a frame: for every enabled camera, in increasing depth, the sky gradient,
// the opaque meshes (instanced per mesh), then transparent meshes and particles from far to
// near, lit by the scene's directional light with ambient light and distance fog.

#include <vector>

#include "engine/Rendering.h"
#include "render/DrawList.h"
#include "render/Gl.h"
#include "render/MeshCache.h"

namespace render {

struct FrameStats {
    int cameras = 0;
    int drawCalls = 0;      // every glDraw* of the frame, UI included
    int meshInstances = 0;  // mesh renderers drawn
    int culled = 0;         // mesh renderers outside every camera
    int particles = 0;
    int uiElements = 0;
    int textLines = 0;
};

class SceneRenderer {
public:
    // Needs a current GL 3.3 core context; throws std::runtime_error when a shader fails.
    SceneRenderer();

    // Draws every camera into the bound framebuffer, which is width x height pixels.
    void Render(int width, int height, FrameStats& stats);
    MeshCache& meshes() { return meshes_; }
    MeshCanon& shapes() { return canon_; }

private:
    void DrawCamera(const engine::Camera& camera, int width, int height, FrameStats& stats);
    void DrawSky(const CameraView& view);
    void DrawMeshBatch(const MeshBatch& batch, FrameStats& stats);
    void DrawParticles(const engine::ParticleSystem& system, const CameraView& view, FrameStats& stats);
    void SetLighting(const CameraView& view);

    GlProgram meshProgram_;
    GlProgram skyProgram_;
    GlProgram particleProgram_;
    MeshCache meshes_;
    MeshCanon canon_;
    GlBuffer instanceBuffer_;
    size_t instanceCapacity_ = 0;
    GlVertexArray skyVertexArray_;
    GlBuffer skyVertices_;
    GlBuffer skyIndices_;
    GLsizei skyIndexCount_ = 0;
    GlVertexArray particleVertexArray_;
    GlBuffer particleCorners_;
    GlBuffer particleBuffer_;
    size_t particleCapacity_ = 0;
    std::vector<float> particleScratch_;
    DrawList list_;
    std::vector<engine::MeshRenderer*> renderers_;
    std::vector<engine::ParticleSystem*> particleSystems_;
    int frame_ = 0;
};

}  // namespace render
