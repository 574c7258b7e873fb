#include "render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "render/PassTimes.h"

namespace render {

namespace {

// The picture drawn smaller goes on screen as a strip of two triangles over the window that
// only reads it: a software renderer takes such a screen-aligned quad as a rectangle, for much
// less than one large triangle costs. A popup's see-through backdrop is folded in as a scale
// and an offset of the colour (all 1 and 0 for none).
const char* kUpscaleVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The picture alone is a plain filtered read, which a software renderer takes for a copy of
// its own, at about half the cost of running a shader per pixel.
const char* kUpscaleFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 oColor;
void main() { oColor = texture(uScene, vUv); }
)";

const char* kUpscaleDimmedFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform vec4 uKeep;
uniform vec4 uAdd;
out vec4 oColor;
void main() { oColor = texture(uScene, vUv) * uKeep + uAdd; }
)";

// A colour over the whole window.
const char* kCoverVertex = R"(#version 330 core
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFadeFragment = R"(#version 330 core
uniform float uAlpha;
out vec4 oColor;
void main() { oColor = vec4(0.0, 0.0, 0.0, uAlpha); }
)";

// How long a fade in and a fade out take, how long a scene without a car is held black at most,
// and how long a scene load waits for its fade out at most (the frames may be slow or stop).
constexpr float kFadeInSeconds = 0.35f;
constexpr float kFadeOutSeconds = 0.25f;
constexpr double kFadeOutAtMost = 1.0;
constexpr double kHoldWithoutFocus = 0.25;
constexpr double kHoldAtMost = 1.5;

// Checked before any shader is built: a context below 3.3 cannot run them.
bool CheckVersion() {
    if (epoxy_gl_version() < 33) throw std::runtime_error("OpenGL 3.3 or newer is needed");
    return true;
}

}  // namespace

Renderer::Renderer()
    : scene_((CheckVersion(), SceneRenderer())),
      upscale_("upscale", kUpscaleVertex, kUpscaleFragment),
      upscaleDimmed_("upscale dimmed", kUpscaleVertex, kUpscaleDimmedFragment),
      fadeProgram_("fade", kCoverVertex, kFadeFragment) {
    upscaleVertexArray_ = MakeVertexArray();
}

Renderer::~Renderer() {
    if (PassTimes::Get().on()) std::fprintf(stderr, "%s\n", PassTimes::Get().Report().c_str());
    if (sceneLoadedHandler_ >= 0) engine::SceneManager::sceneLoaded.Remove(sceneLoadedHandler_);
    if (transitions_) engine::SceneManager::holdPendingLoad = nullptr;
}

void Renderer::SetTransitions(bool on) {
    transitions_ = on;
    // Subscribed afresh each time: a reset of the engine may have dropped the handlers.
    if (sceneLoadedHandler_ >= 0) engine::SceneManager::sceneLoaded.Remove(sceneLoadedHandler_);
    sceneLoadedHandler_ = -1;
    if (on) {
        sceneLoadedHandler_ = engine::SceneManager::sceneLoaded.Add([this](engine::Scene&) {
            if (!transitions_) return;
            fadeState_ = FadeState::Holding;
            fade_ = 1.0f;
            heldSince_ = engine::Time::unscaledTime;
            heldFrames_ = 0;
        });
    }
    engine::SceneManager::holdPendingLoad = nullptr;
    if (on) engine::SceneManager::holdPendingLoad = [this] { return HoldLoad(); };
    if (!on) {
        fadeState_ = FadeState::Clear;
        fade_ = 0.0f;
    }
}

bool Renderer::HoldLoad() {
    if (!transitions_) return false;
    // Black is on screen: nothing of the old scene is left to fade.
    if (fade_ >= 1.0f) return false;
    if (fadeState_ != FadeState::FadingOut) {
        fadeState_ = FadeState::FadingOut;
        fadeOutSince_ = engine::Time::unscaledTime;
    }
    return engine::Time::unscaledTime - fadeOutSince_ < kFadeOutAtMost;
}

void Renderer::UpdateFade() {
    bool jumped = scene_.focusJumped();
    if (!transitions_) return;
    double held = engine::Time::unscaledTime - heldSince_;
    switch (fadeState_) {
        case FadeState::Holding: {
            ++heldFrames_;
            engine::Transform* focus = engine::RenderSettings::focus.get();
            bool placed = focus && focus->gameObject().activeInHierarchy();
            // Two frames with the car in place: the camera has caught up with it.
            if ((placed && heldFrames_ > 2) || (!placed && held >= kHoldWithoutFocus && heldFrames_ > 2) || held >= kHoldAtMost)
                fadeState_ = FadeState::FadingIn;
            fade_ = 1.0f;
            break;
        }
        case FadeState::FadingOut:
            // From wherever the last fade had got to; back in if the load was called off.
            if (!engine::SceneManager::HasPendingLoad()) {
                fadeState_ = FadeState::FadingIn;
                break;
            }
            fade_ = std::min(1.0f, fade_ + engine::Time::unscaledDeltaTime / kFadeOutSeconds);
            break;
        case FadeState::FadingIn:
            fade_ -= engine::Time::unscaledDeltaTime / kFadeInSeconds;
            if (fade_ <= 0.0f) {
                fade_ = 0.0f;
                fadeState_ = FadeState::Clear;
            }
            break;
        case FadeState::Clear:
            if (jumped) {
                fade_ = 0.9f;
                fadeState_ = FadeState::FadingIn;
            }
            break;
    }
}

void Renderer::DrawFade(int width, int height) {
    if (fade_ <= 0.0f) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    fadeProgram_.Use();
    fadeProgram_.Set("uAlpha", std::clamp(fade_, 0.0f, 1.0f));
    glBindVertexArray(upscaleVertexArray_.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    ++stats_.drawCalls;
}

void Renderer::EnsureTarget(int width, int height) {
    if (target_.framebuffer && width == targetWidth_ && height == targetHeight_) return;
    target_ = MakeTarget(width, height);
    if (!target_.framebuffer) throw std::runtime_error("the offscreen render target cannot be created");
    targetFilter_ = GL_LINEAR;
    targetWidth_ = width;
    targetHeight_ = height;
}

void Renderer::Render(int width, int height, const std::function<void()>& prepared) {
    PassTimes& times = PassTimes::Get();
    times.Mark("game");
    stats_ = {};
    width = std::max(width, 1);
    height = std::max(height, 1);
    float scale = std::clamp(engine::RenderSettings::resolutionScale, 0.1f, 1.0f);
    sceneWidth_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    sceneHeight_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    UpdateFade();

    // The 3-D view is always drawn offscreen, with its own depth, and put on screen by one
    // filtered copy; the window has no depth buffer, which is what lets a software renderer
    // take that copy (even stretched) on its fast path. A frame showing what the last one
    // showed (a popup over a frozen game) is not drawn again: the kept picture goes on screen.
    const uint64_t key = scene_.Prepare(sceneWidth_, sceneHeight_);
    if (prepared) prepared();
    const bool same = keepFrames_ && key == lastKey_;
    const bool reuse =
        same && kept_ && keptKey_ == key && targetWidth_ == sceneWidth_ && targetHeight_ == sceneHeight_;
    lastKey_ = key;
    kept_ = false;
    if (!reuse) {
        EnsureTarget(sceneWidth_, sceneHeight_);
        glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer.get());
        scene_.Draw(sceneWidth_, sceneHeight_, stats_);
        ++stats_.sceneDraws;
    }
    kept_ = true;
    keptKey_ = key;
    ui_.Collect(width, height, stats_);
    // A backdrop under everything else of the UI dims the picture as it is put on screen,
    // instead of being blended over every pixel afterwards; the fade goes over the world
    // before the UI, so not while one is on.
    engine::Color dim{0, 0, 0, 0};
    if (fade_ <= 0.0f && foldBackdrop_ && ui_.TakeBackdrop(width, height, dim)) ++stats_.backdropsMixed;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target_.colour.get());
    // Pixel for pixel the picture is read as it stands, which a software renderer turns into a
    // plain copy of rows; stretched, it is filtered.
    const GLint filter = sceneWidth_ == width && sceneHeight_ == height ? GL_NEAREST : GL_LINEAR;
    if (filter != targetFilter_) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        targetFilter_ = filter;
    }
    glBindVertexArray(upscaleVertexArray_.get());
    if (dim.a > 0.0f) {
        upscaleDimmed_.Use();
        upscaleDimmed_.Set("uScene", 0);
        // mix(picture, dim, a) = picture * (1 - a) + dim * a; alpha stays the picture's.
        upscaleDimmed_.Set("uKeep", engine::Color{1.0f - dim.a, 1.0f - dim.a, 1.0f - dim.a, 1.0f});
        upscaleDimmed_.Set("uAdd", engine::Color{dim.r * dim.a, dim.g * dim.a, dim.b * dim.a, 0.0f});
    } else {
        upscale_.Use();
        upscale_.Set("uScene", 0);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    // Handed over alone: a software renderer copies only the parts of the screen that nothing
    // else is drawn on in the same batch, and the UI goes over most of them.
    glFlush();
    ++stats_.drawCalls;
    times.Mark("upscale");
    // The fade covers the world only: an unfinished scene is never seen, while what stands on the
    // canvases (a loading popup, an ad shown while the level is still being placed) stays readable.
    DrawFade(width, height);
    times.Mark("fade");
    ui_.Draw(width, height, stats_);
    times.Mark("ui");
}

Pixels Renderer::ReadScreen(int width, int height) {
    Pixels out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // GL reads bottom row first; pictures are stored top row first.
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = out.rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = out.rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // The window is opaque whatever alpha the blending left behind.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return out;
}

}  // namespace render
