#pragma once
// The UI over the 3-D view: every active canvas in sort order, each element in tree order
// (parents under their children, later siblings over earlier ones). Images are rounded
// rectangles, ellipses or the built-in icons, cut to their fill amount; texts are rendered
// lines from the text cache. Everything is drawn in screen pixels at full window resolution,
// whatever the 3-D resolution scale, so labels stay sharp on the low quality level.

#include <array>
#include <vector>

#include "render/Gl.h"
#include "render/Icons.h"
#include "render/SceneRenderer.h"
#include "render/Text.h"

namespace engine {
class Canvas;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace render {

class UiRenderer {
public:
    UiRenderer();  // needs a current GL context; throws std::runtime_error when a shader fails

    // Draws every canvas into the bound framebuffer of width x height pixels.
    void Render(int width, int height, FrameStats& stats);

    TextCache& texts() { return texts_; }

private:
    struct Vertex {
        float x, y;                 // screen pixels
        float u, v;                 // 0..1 across the element
        float w, h;                 // the element's size on screen in pixels
        float r, g, b, a;
        float mode, radius, fillMethod, fillAmount;
        float fillOrigin, clockwise, pad0, pad1;
        float u0, v0, u1, v1;       // texture window
    };
    struct Batch {
        GLuint texture;
        int program;
        size_t first, count;
    };

    void DrawTree(engine::GameObject& go, engine::Canvas& canvas, bool isRoot);
    void AddImage(engine::Image& image);
    void AddText(engine::Text& text);
    void AddQuad(const engine::Vector2 corners[4], engine::Vector2 sizePx, const engine::Color& color, float mode,
                 float radius, float fillMethod, float fillAmount, float fillOrigin, bool clockwise, const UvRect& uv,
                 GLuint texture);
    void Flush(int width, int height, FrameStats& stats);
    // The icon atlas is drawn the first time a sprite is asked for.
    void EnsureIcons();

    // Shape, ellipse, icon and text, each with no fill, a fill along a side, or a radial fill.
    static constexpr int kUiModes = 4, kUiFills = 3;
    std::array<GlProgram, kUiModes * kUiFills> programs_;
    GlVertexArray vertexArray_;
    GlBuffer vertexBuffer_;
    size_t capacity_ = 0;
    GlTexture iconTexture_;
    IconAtlas atlas_;
    bool iconsReady_ = false;
    FontLibrary fonts_;
    TextCache texts_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    FrameStats* stats_ = nullptr;
};

}  // namespace render
