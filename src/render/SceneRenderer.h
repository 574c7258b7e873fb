#pragma once
// The 3-D part of a frame: for every enabled camera, in increasing depth, a shadow map of the
// sun around the followed car (or a soft blob under it at the lowest quality), the opaque
// meshes lit per pixel (sun, sky and ground light, highlights on paint and metal) with their
// generated surface textures, the sky with its sun and clouds, then transparent meshes and
// particles from far to near, all faded into the sky's haze with distance.
//
// What never moves (plain track pieces, the landscape) is sorted once per level into a grid
// (StaticWorld); the rest is gathered each frame from the live list of enabled renderers.

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Rendering.h"
#include "render/DrawList.h"
#include "render/Gl.h"
#include "render/MeshCache.h"
#include "render/Scenery.h"
#include "render/StaticWorld.h"
#include "render/Textures.h"

namespace render {

struct FrameStats {
    int cameras = 0;
    int drawCalls = 0;      // every glDraw* of the frame, UI included
    int meshInstances = 0;  // mesh instances drawn in the camera passes
    int triangles = 0;      // triangles sent in the camera passes (before facing away is culled)
    int culled = 0;         // moving mesh renderers outside every camera, or too small in it to draw
    int particles = 0;
    int uiElements = 0;
    int textLines = 0;
    int shadowCasters = 0;  // instances in the shadow map, drawn this frame or kept from before
    int shadowDraws = 0;    // times the shadow map was drawn this frame
    int staticItems = 0;    // what the level's static grid holds
    int sceneDraws = 0;     // 1 when the 3-D view was drawn this frame, 0 when the kept one was shown
    int backdropsMixed = 0; // 1 when a popup's backdrop was mixed into the 3-D view as it went on screen
    int stillKept = 0;      // 1 when the still view's static part was drawn and kept this frame
    int stillReused = 0;    // 1 when it was copied back instead of drawn again
};

// What each quality level draws.
struct QualitySettings {
    int shadowMapSize = 0;     // 0: a blob under the car instead of a shadow map
    float shadowExtent = 0;    // metres the map covers around the car
    int shadowTaps = 1;        // filtered samples per pixel
    float detail = 1.0f;       // reach of scenery and its density
    bool trilinear = true;
    float anisotropy = 1.0f;
    // Things whose bounding sphere is less than this many pixels in radius on screen are not drawn.
    float smallestPixels = 0.75f;
    static QualitySettings For(int qualityLevel);
};

class SceneRenderer {
public:
    // Needs a current GL 3.3 core context; throws std::runtime_error when a shader fails.
    SceneRenderer();

    // Draws every camera into the bound framebuffer, which is width x height pixels.
    void Render(int width, int height, FrameStats& stats);
    // Render in two steps: Prepare takes in this frame's scene (and moves the view's motion
    // effects on) and returns a number that changes whenever anything the view shows does
    // (cameras, renderers, their materials, lights, particles, sky and fog, quality, size);
    // Draw then draws it. Equal numbers on two frames mean the same picture.
    uint64_t Prepare(int width, int height);
    void Draw(int width, int height, FrameStats& stats);
    MeshCache& meshes() { return meshes_; }
    MeshCanon& shapes() { return canon_; }

    // A slightly wider view at speed and a small shake on hard landings and crashes, for the
    // main camera. Drawing only: the camera's own settings stay as the game left them.
    void SetMotionEffects(bool on) { motionEffects_ = on; }
    // A still camera over a still world (the garage's showroom) draws the static part of its
    // view once, keeps it with its depth, and copies it back on the next frames, drawing only
    // what moves over it. On by default; off draws every frame whole, to compare.
    void SetStillBackground(bool on) { stillOn_ = on; }
    // The extra degrees of view and the shake offset in metres of the last frame.
    float extraFieldOfView() const { return extraFov_; }
    float shakeOffset() const { return shakeLength_; }
    // The focus jumped (a revive, a restart): a short dip to black is due.
    bool focusJumped() { return std::exchange(focusJumped_, false); }

    const StaticWorld& staticWorld() const { return world_; }
    int sceneryProps() const { return sceneryProps_; }
    // How many times a landscape has been made up since the renderer started.
    int sceneryBuilds() const { return sceneryBuilds_; }

private:
    // Instances [first, first + count) of the frame's buffer: of the static world's mesh
    // `slot`, or of `owner` when set.
    struct DrawRange {
        uint32_t slot;
        std::shared_ptr<const engine::Mesh> owner;
        size_t first, count;
        bool mirrored;
    };

    void RefreshWorld(const QualitySettings& q);
    uint64_t ViewKey(int width, int height) const;
    void RebuildStatic(const QualitySettings& q);
    void UpdateMotion();
    void DrawCamera(const engine::Camera& camera, int width, int height, const QualitySettings& q, FrameStats& stats);
    bool PrepareShadow(const QualitySettings& q, FrameStats& stats);
    void DrawSky(const CameraView& view);
    // The lowest row of the sky's grid that can show any sky in this view.
    static int SkyRowsFrom(const CameraView& view);
    void DrawMesh(const std::shared_ptr<const engine::Mesh>& mesh, size_t first, size_t count, bool mirrored,
                  FrameStats& stats);
    // Draws instances [first, first + count) of the frame's instance buffer with the mesh.
    void DrawInstances(const GpuMesh& g, size_t first, size_t count);
    void DrawParticles(const engine::ParticleSystem& system, const CameraView& view, FrameStats& stats);
    void SetLighting(const GlProgram& program, const CameraView& view, const QualitySettings& q, bool shadowReady);
    void AppendBuckets(const StaticBuckets& buckets, std::vector<DrawRange>& ranges);

    // Each built per shadow kind: none, the shadow map read with one tap, with four.
    std::array<GlProgram, 3> fullPrograms_;    // paint and metal at HIGH: everything per pixel
    std::array<GlProgram, 3> simplePrograms_;  // paint and metal at LOW and MEDIUM: light from the vertices
    std::array<GlProgram, 3> mattPrograms_;    // every matt surface: the least per pixel
    const GlProgram* surface_ = &mattPrograms_[0];   // this camera's program for matt surfaces
    const GlProgram* gloss_ = &simplePrograms_[0];   // and for paint and metal
    const GlProgram* current_ = nullptr;              // the one in use, null after other drawing
    GlProgram depthProgram_;
    std::array<GlProgram, 2> skyPrograms_;  // without and with the sun and clouds
    GlProgram particleProgram_;
    GlProgram sunProgram_;
    GlVertexArray sunVertexArray_;
    GlBuffer sunCorners_;
    MeshCache meshes_;
    MeshCanon canon_;
    SurfaceTextures surfaces_;
    GlTexture clouds_;
    GlBuffer instanceBuffer_;
    bool baseInstance_ = false;  // the driver draws from a base instance (GL 4.2)
    size_t instanceCapacity_ = 0;
    std::vector<InstanceData> frameInstances_;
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

    // The live scene as last classified.
    uint64_t seenVersion_ = UINT64_MAX;
    std::vector<engine::MeshRenderer*> dynamic_;
    std::vector<engine::ParticleSystem*> particleSystems_;
    engine::Ref<engine::Light> light_;
    size_t staticSignature_ = 0;
    size_t sceneryKey_ = 0;
    StaticWorld world_;
    StaticBuckets visible_;
    StaticBuckets unshadowed_;  // in view but out of the shadow map's reach
    StaticBuckets shadowStatic_;
    StaticBuckets shadowDynamic_;
    std::unordered_map<const engine::Mesh*, uint32_t> dynamicSlots_;
    std::vector<std::shared_ptr<const engine::Mesh>> dynamicMeshes_;
    std::vector<DrawRange> staticRanges_, plainRanges_, shadowRanges_;
    ShadowPrism shadowPrism_;
    int sceneryProps_ = 0;
    bool landscape_ = false;  // the ground of a landscape is among the static world
    int skyFrom_ = 0;         // this camera's lowest row of the sky's grid
    // The landscape last made up, for the track layout and settings it was made for.
    Scenery scenery_;
    size_t sceneryLayout_ = 0;
    bool sceneryBuilt_ = false;
    int sceneryBuilds_ = 0;
    int filteringFor_ = -1;

    // The sun's shadow map.
    GlFramebuffer shadowFramebuffer_;
    GlTexture shadowDepth_;
    int shadowSize_ = 0;
    engine::Matrix4x4 shadowViewProjection_;
    engine::Vector3 shadowLo_, shadowHi_;
    bool shadowReady_ = false;
    // What the map was last drawn with, to skip drawing it again unchanged.
    size_t shadowKey_ = 0;
    bool shadowDrawn_ = false;

    // The kept static part of a still view: colour and depth, the size of the whole target.
    uint64_t StillKey(const engine::Camera& camera, const CameraView& view, const QualitySettings& q, GLint target,
                      int x0, int y0, int x1, int y1, int width, int height, bool sky) const;
    bool KeepStill(GLint target, int x0, int y0, int x1, int y1, int width, int height);
    void CopyStill(GLuint from, GLuint to, int x0, int y0, int x1, int y1, GLint target);
    bool stillOn_ = true;
    bool stillBroken_ = false;  // the driver would not copy it: never tried again
    GlTarget still_;
    int stillWidth_ = 0, stillHeight_ = 0;
    uint64_t stillKey_ = 0;       // what the kept picture shows (0: nothing kept)
    uint64_t lastStillKey_ = 0;   // the view of the frame before

    // Motion of the followed car, for the view's widening and shake.
    bool motionEffects_ = false;
    bool focusKnown_ = false;
    engine::Vector3 focusPosition_, focusVelocity_;
    float speedSmoothed_ = 0, extraFov_ = 0, shake_ = 0, shakeTime_ = 0, shakeLength_ = 0;
    bool focusJumped_ = false;
    int frame_ = 0;
    QualitySettings prepared_;
};

}  // namespace render
