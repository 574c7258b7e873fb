#pragma once
// One frame of the game on screen. The 3-D view is drawn at the quality level's resolution
// scale (RenderSettings::resolutionScale) into an offscreen target and copied to the window,
// stretched when it is smaller; the UI is then drawn over it at the window's own resolution.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "render/Gl.h"
#include "render/SceneRenderer.h"
#include "render/UiRenderer.h"

namespace render {

// An RGBA picture read back from the screen, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return rgba.empty(); }
    const uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }
};

class Renderer {
public:
    // Needs a current GL 3.3 core context; throws std::runtime_error when the renderer cannot
    // be built on it.
    Renderer();

    // Draws the active scenes into the default framebuffer of width x height pixels.
    // `prepared`, when given, runs once this frame's scene has been taken in and before the
    // first thing is drawn: the window shows the last frame there, so that the driver finishes
    // shading it while this frame was being simulated and taken in.
    void Render(int width, int height, const std::function<void()>& prepared = {});
    const FrameStats& stats() const { return stats_; }
    // The size the 3-D view was last drawn at.
    int sceneWidth() const { return sceneWidth_; }
    int sceneHeight() const { return sceneHeight_; }

    // Reads the default framebuffer (what Render drew, before it is shown).
    static Pixels ReadScreen(int width, int height);

    SceneRenderer& scene() { return scene_; }
    UiRenderer& ui() { return ui_; }

    // Fades: a scene being left (another scene, or the same level restarting) fades out to
    // black before the switch, the switch waiting for it; after a scene loads the screen stays
    // black until the scene is ready (the car is placed, or a moment for scenes without one)
    // and then fades in; a jump of the car (a revive) dips briefly to black. Off by default so
    // that a test sees each frame as drawn.
    void SetTransitions(bool on);
    // How dark the last frame was covered, 0 (not at all) to 1 (black).
    float fade() const { return fade_; }
    // Off, every frame draws the 3-D view anew, and a popup's backdrop is blended as the UI's
    // own: the pictures the kept frame and the folded backdrop must match.
    void SetKeepFrames(bool on) { keepFrames_ = on; }
    void SetFoldBackdrop(bool on) { foldBackdrop_ = on; }
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

private:
    void EnsureTarget(int width, int height);
    void UpdateFade();
    void DrawFade(int width, int height);

    SceneRenderer scene_;
    UiRenderer ui_;
    // Put the offscreen picture over the window, filtered; the second also dims it under a
    // popup's backdrop.
    GlProgram upscale_;
    GlProgram upscaleDimmed_;
    GlProgram fadeProgram_;
    GlVertexArray upscaleVertexArray_;
    GlTarget target_;  // the 3-D view
    int targetWidth_ = 0, targetHeight_ = 0;
    int targetFilter_ = 0;  // how the target's texture is read now (GL_LINEAR or GL_NEAREST)
    int sceneWidth_ = 0, sceneHeight_ = 0;
    FrameStats stats_;
    bool keepFrames_ = true, foldBackdrop_ = true;
    // The offscreen target holds the view of keptKey_; lastKey_ is the last frame's view.
    bool kept_ = false;
    uint64_t keptKey_ = 0, lastKey_ = 0;

    bool transitions_ = false;
    int sceneLoadedHandler_ = -1;
    // Whether a due scene load must wait for the fade out; starts it when it has not begun.
    bool HoldLoad();

    enum class FadeState { Clear, FadingOut, Holding, FadingIn } fadeState_ = FadeState::Clear;
    float fade_ = 0.0f;
    double fadeOutSince_ = 0;
    double heldSince_ = 0;
    int heldFrames_ = 0;
};

}  // namespace render
