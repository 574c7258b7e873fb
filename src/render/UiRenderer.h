#pragma once
// The UI over the 3-D view: every active canvas in sort order, each element in tree order
// (parents under their children, later siblings over earlier ones). Images are rounded
// rectangles, ellipses or the built-in icons, cut to their fill amount; texts are rendered
// lines from the text cache. Everything is drawn in screen pixels at full window resolution,
// whatever the 3-D resolution scale, so labels stay sharp on the low quality level.
//
// A software renderer pays for every pixel it shades and every call, so a frame's quads go in
// two passes: first, without blending, the boxes that opaque panels cover fully (a see-through
// panel lying on one opaque colour counts, as the colour it comes out as), with nothing under
// them drawn; then what is left of every quad, blended, in layers of pieces that share no pixel,
// each kind of piece in one call. Text lines share atlas pages, so a screen's labels are one
// kind. The picture is the one plain painter's order gives (SetCutCovered(false) draws that).

#include <array>
#include <string>
#include <unordered_map>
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
    // Render in two steps: Collect places every element, Draw draws them. In between,
    // TakeBackdrop hands over a backdrop that can be mixed into the picture under the UI
    // instead: a see-through box of one colour over the whole screen, lowest of all. It is then
    // left out of the drawing and true is returned with its colour.
    void Collect(int width, int height, FrameStats& stats);
    bool TakeBackdrop(int width, int height, engine::Color& colour);
    void Draw(int width, int height, FrameStats& stats);

    TextCache& texts() { return texts_; }

    // What the last frame's pass drew, for tests and benchmarks: the cost of a software
    // renderer follows the pixels shaded and the draw calls.
    struct PassStats {
        int quads = 0;
        int coveredBoxes = 0;      // opaque boxes drawn first, with nothing under them
        double coveredArea = 0;    // their pixels
        double blendedArea = 0;    // pixels of the blended pass
        int blendedDraws = 0;
    };
    const PassStats& lastPass() const { return pass_; }
    // Off, every quad is drawn whole in order, nothing left out: the plain painter's picture
    // that the cut one must match.
    void SetCutCovered(bool on) { cutCovered_ = on; }

    // A screen-aligned box in pixels.
    struct Box {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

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
    // One element's quad as it was placed, before the drawing order is worked out.
    struct Quad {
        Vertex corner[4];  // bottom-left, top-left, top-right, bottom-right
        int program = 0;
        GLuint texture = 0;
        bool upright = false;  // sides along the screen's axes, so it can be cut into boxes
        Box bounds;
        engine::Color color;
        bool plain = false;     // every pixel fully covered: no edge smoothing needed
        // Every pixel of this whole-pixel box is fully covered by the shape.
        bool hasInner = false;
        Box inner;
        // The shape leaves one known opaque colour all over that box (its own, or its own over
        // the opaque colour under it), so nothing under it there needs drawing.
        bool covers = false;
        engine::Color cover;
    };

    // What is left of a quad for the blended pass: the whole quad, or one box of it.
    struct Piece {
        size_t quad;
        Box box;
        bool whole;
        int program;
        int layer;
    };

    void DrawTree(engine::GameObject& go, engine::Canvas& canvas, bool isRoot);
    void AddImage(engine::Image& image);
    void AddText(engine::Text& text);
    void AddQuad(const engine::Vector2 corners[4], engine::Vector2 sizePx, const engine::Color& color, float mode,
                 float radius, float fillMethod, float fillAmount, float fillOrigin, bool clockwise, const UvRect& uv,
                 GLuint texture);
    // Turns the quads into the two passes: the covered boxes of opaque shapes first, without
    // blending, then what is left of every quad in drawing order.
    void Build();
    // The part of `box` that shows once the covered boxes of the quads from `from` on are cut
    // away, added to `pieces`; false when it breaks into too many pieces to be worth it.
    bool Visible(const Box& box, size_t from, std::vector<Box>& pieces);
    void AddToBatch(const Quad& q, int program);
    void Emit(const Quad& q, int program);
    void EmitBox(const Quad& q, const Box& box, int program, bool opaquePass);
    void Flush(int width, int height, FrameStats& stats);
    // The icon atlas is drawn the first time a sprite is asked for.
    void EnsureIcons();

    // Shape, ellipse, icon, text and a plain box (every pixel covered), each with no fill, a
    // fill along a side, or a radial fill.
    static constexpr int kUiModes = 5, kUiFills = 3;
    std::array<GlProgram, kUiModes * kUiFills> programs_;
    GlVertexArray vertexArray_;
    GlBuffer vertexBuffer_;
    size_t capacity_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;
    GlTexture iconTexture_;
    IconAtlas atlas_;
    bool iconsReady_ = false;
    FontLibrary fonts_;
    TextCache texts_;
    // The lines each label was broken into, with what they were measured for. Keyed by the
    // label; a new label at an old one's address finds an entry for other text and measures.
    struct WrappedText {
        std::string text;
        int pixelSize = 0;
        bool bold = false;
        float width = 0;
        bool valid = false;
        int lastUsed = 0;
        std::vector<std::string> lines;
    };
    std::unordered_map<const engine::Text*, WrappedText> wrapped_;
    int frame_ = 0;
    std::vector<Quad> quads_;
    std::vector<Vertex> vertices_;  // the opaque covered boxes, then the blended pass
    size_t opaqueCount_ = 0;        // vertices of the opaque pass
    std::vector<Batch> batches_;    // the blended pass
    std::vector<Box> scratch_, next_, pieces_;
    std::vector<Piece> blended_;
    FrameStats* stats_ = nullptr;
    PassStats pass_;
    bool cutCovered_ = true;
};

}  // namespace render
