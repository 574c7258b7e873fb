#include "render/UiRenderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace render {

using engine::Vector2;

namespace {

const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aSize;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aFill;
layout(location = 6) in vec4 aTexture;
uniform vec2 uScreen;
out vec2 vUv;
flat out vec2 vSize;
// One colour per quad: nothing to interpolate across it.
flat out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vFill;
flat out vec4 vTexture;
void main() {
    vUv = aUv;
    vSize = aSize;
    vColor = aColor;
    vShape = aShape;
    vFill = aFill;
    vTexture = aTexture;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One body, built once per kind of element (MODE) and kind of fill (FILL: 0 none, 1 along a
// side, 2 radial). A software renderer runs every branch of a shader for every pixel, so an
// element pays only for its own kind.
const char* kUiFragment = R"(
in vec2 vUv;
flat in vec2 vSize;
flat in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vFill;
flat in vec4 vTexture;
uniform sampler2D uTexture;
out vec4 oColor;
const float PI = 3.14159265;
float RoundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
#if FILL != 0
    int method = int(vShape.z + 0.5);
    float amount = vShape.w;
    int origin = int(vFill.x + 0.5);
#endif
#if FILL == 1
    if (method == 1) {
        if (origin == 0 ? vUv.x > amount : vUv.x < 1.0 - amount) discard;
    } else {
        if (origin == 0 ? vUv.y > amount : vUv.y < 1.0 - amount) discard;
    }
#elif FILL == 2
    if (amount < 1.0) {
        vec2 d = (vUv - 0.5) * vSize;
        float angle = atan(d.y, d.x);
        float start = origin == 0 ? -0.5 * PI : origin == 1 ? 0.0 : origin == 2 ? 0.5 * PI : PI;
        float turned = vFill.y > 0.5 ? start - angle : angle - start;
        if (fract(turned / (2.0 * PI)) > amount) discard;
    }
#endif
#if MODE == 0
    vec2 p = (vUv - 0.5) * vSize;
    float r = min(vShape.y, 0.5 * min(vSize.x, vSize.y));
    float coverage = clamp(0.5 - RoundedBox(p, 0.5 * vSize, r), 0.0, 1.0);
#elif MODE == 1
    vec2 p = (vUv - 0.5) * vSize;
    float k = length(p / max(0.5 * vSize, vec2(1e-3)));
    float coverage = clamp(0.5 - (k - 1.0) * 0.5 * min(vSize.x, vSize.y), 0.0, 1.0);
#elif MODE == 2 || MODE == 3
    // Icons and text lines keep their coverage in the red channel.
    float coverage = texture(uTexture, mix(vTexture.xy, vTexture.zw, vUv)).r;
#else
    float coverage = 1.0;
#endif
    oColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

// The shader of an element kind and fill kind, as numbered by UiRenderer::programs_.
std::string UiFragmentSource(int mode, int fill) {
    return "#version 330 core\n#define MODE " + std::to_string(mode) + "\n#define FILL " + std::to_string(fill) + "\n" +
           kUiFragment;
}

int FillKind(float method) { return method == 0 ? 0 : method == 3 ? 2 : 1; }


constexpr float kModeShape = 0, kModeEllipse = 1, kModeIcon = 2, kModeText = 3;
constexpr int kPlainProgram = 4 * 3;  // the plain box without a fill
// Past this many pieces a quad is not worth cutting: it is drawn whole, and nothing is left out
// under the covered boxes.
constexpr size_t kMostPieces = 48;

bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// `top` blended over the opaque colour `below` as the blending stage does it with 8-bit
// channels: each product rounded on its own, then added. The colour that pixel ends up with.
engine::Color Over(const engine::Color& top, const engine::Color& below) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    auto mul = [](int x, int y) { return (x * y + 127) / 255; };
    const int a = byte(top.a);
    auto mix = [&](float t, float b) {
        return static_cast<float>(std::min(255, mul(byte(t), a) + mul(byte(b), 255 - a))) / 255.0f;
    };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1.0f};
}

bool Whole(float a) { return Near(a, std::round(a)); }
// Fill methods as the shader numbers them (0 = no fill).
constexpr float kFillNone = 0, kFillHorizontal = 1, kFillVertical = 2, kFillRadial = 3;

void ReportMissingSprite(const std::string& name) {
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(name).second) engine::Debug::LogWarning(fmt::format("Sprite not found : {}", name));
}

// The element's corners on screen and the length of its sides.
struct Placement {
    Vector2 c[4];  // bottom-left, top-left, top-right, bottom-right
    Vector2 size;
    float unitsToPixels = 1.0f;
};

Placement Place(engine::RectTransform& rt) {
    auto corners = rt.GetWorldCorners();
    Placement p;
    for (int i = 0; i < 4; ++i) p.c[i] = {corners[static_cast<size_t>(i)].x, corners[static_cast<size_t>(i)].y};
    p.size = {Vector2::Distance(p.c[0], p.c[3]), Vector2::Distance(p.c[0], p.c[1])};
    engine::Rect r = rt.rect();
    if (std::fabs(r.width) > 1e-4f)
        p.unitsToPixels = p.size.x / std::fabs(r.width);
    else if (std::fabs(r.height) > 1e-4f)
        p.unitsToPixels = p.size.y / std::fabs(r.height);
    else if (engine::Canvas* canvas = rt.gameObject().GetComponentInParent<engine::Canvas>(true))
        p.unitsToPixels = canvas->rootCanvas()->scaleFactor();
    return p;
}

// A point given in pixels from the element's bottom-left corner along its own sides.
Vector2 Along(const Placement& p, float x, float y) {
    Vector2 ex = p.size.x > 0 ? (p.c[3] - p.c[0]) / p.size.x : Vector2{1, 0};
    Vector2 ey = p.size.y > 0 ? (p.c[1] - p.c[0]) / p.size.y : Vector2{0, 1};
    return p.c[0] + ex * x + ey * y;
}

// The next smaller mipmap level: each pixel the average of the 2x2 block above it.
std::vector<uint8_t> HalfSize(const std::vector<uint8_t>& src, int w, int h) {
    int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
    std::vector<uint8_t> out(static_cast<size_t>(hw) * static_cast<size_t>(hh));
    auto at = [&](int x, int y) {
        return static_cast<int>(src[static_cast<size_t>(std::min(y, h - 1)) * static_cast<size_t>(w) +
                                    static_cast<size_t>(std::min(x, w - 1))]);
    };
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < hw; ++x) {
            int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
            out[static_cast<size_t>(y) * static_cast<size_t>(hw) + static_cast<size_t>(x)] = static_cast<uint8_t>((sum + 2) / 4);
        }
    return out;
}

}  // namespace

UiRenderer::UiRenderer() : texts_(fonts_) {
    for (int mode = 0; mode < kUiModes; ++mode)
        for (int fill = 0; fill < kUiFills; ++fill)
            programs_[static_cast<size_t>(mode * kUiFills + fill)] =
                GlProgram(fmt::format("ui {} {}", mode, fill), kUiVertex, UiFragmentSource(mode, fill).c_str());
    vertexArray_ = MakeVertexArray();
    vertexBuffer_ = MakeBuffer();
    glBindVertexArray(vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.get());
    const GLsizei stride = sizeof(Vertex);
    const int sizes[] = {2, 2, 2, 4, 4, 4, 4};
    size_t offset = 0;
    for (GLuint i = 0; i < 7; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += static_cast<size_t>(sizes[i]) * sizeof(float);
    }
    glBindVertexArray(0);
    static_assert(sizeof(Vertex) == 22 * sizeof(float));

    // Plain shapes are drawn with the atlas bound too, so a 1x1 stand-in keeps them in one
    // batch until the first icon is asked for.
    iconTexture_ = MakeTexture();
    glBindTexture(GL_TEXTURE_2D, iconTexture_.get());
    const uint8_t blank = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &blank);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

void UiRenderer::EnsureIcons() {
    if (iconsReady_) return;
    iconsReady_ = true;
    atlas_ = BuildIconAtlas();
    glBindTexture(GL_TEXTURE_2D, iconTexture_.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The smaller levels are averaged here with a box filter, so they look the same on every
    // driver.
    int level = 0, w = atlas_.width, h = atlas_.height;
    std::vector<uint8_t> pixels = atlas_.alpha;
    while (true) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
        if (w == 1 && h == 1) break;
        pixels = HalfSize(pixels, w, h);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        ++level;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void UiRenderer::Render(int width, int height, FrameStats& stats) {
    Collect(width, height, stats);
    Draw(width, height, stats);
}

bool UiRenderer::TakeBackdrop(int width, int height, engine::Color& colour) {
    // Exact only for a see-through box of one colour over the whole screen with nothing of the
    // UI under it: blending it over the picture is then the same as mixing it in.
    if (quads_.empty()) return false;
    const Quad& q = quads_.front();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (!q.plain ||
        q.bounds.x0 > 0.0f || q.bounds.y0 > 0.0f || q.bounds.x1 < w || q.bounds.y1 < h)
        return false;
    colour = q.color;
    colour.a = std::clamp(colour.a, 0.0f, 1.0f);
    quads_.erase(quads_.begin());
    return true;
}

void UiRenderer::Collect(int width, int height, FrameStats& stats) {
    (void)width;
    (void)height;
    stats_ = &stats;
    quads_.clear();

    // Root canvases, and nested ones that sort on their own, in draw order.
    struct Entry {
        int order;
        size_t sequence;
        engine::Canvas* canvas;
        bool root;
    };
    std::vector<Entry> entries;
    for (engine::Canvas* c : engine::Canvas::RootCanvasesInDrawOrder()) entries.push_back({c->sortingOrder, entries.size(), c, true});
    for (engine::Canvas* c : engine::Canvas::NestedSortingCanvasesInDrawOrder())
        entries.push_back({c->sortingOrder, entries.size(), c, false});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });

    for (const Entry& e : entries) {
        if (e.root) e.canvas->UpdateLayout();
        DrawTree(e.canvas->gameObject(), *e.canvas, true);
    }
    stats_ = nullptr;
}

void UiRenderer::Draw(int width, int height, FrameStats& stats) {
    stats_ = &stats;
    Build();
    Flush(width, height, stats);
    texts_.EndFrame();
    // Labels not drawn for a while (gone, or hidden) give their lines back.
    if (++frame_ % 90 == 0)
        std::erase_if(wrapped_, [&](const auto& entry) { return frame_ - entry.second.lastUsed > 90; });
    stats_ = nullptr;
}

void UiRenderer::DrawTree(engine::GameObject& go, engine::Canvas& canvas, bool isRoot) {
    if (!go.activeSelf()) return;
    if (!isRoot) {
        // A nested canvas that sorts on its own is drawn in its own turn.
        if (auto* nested = go.GetComponent<engine::Canvas>(); nested && nested->enabled() && nested->overrideSorting) return;
    }
    for (const auto& component : go.components()) {
        if (auto* image = dynamic_cast<engine::Image*>(component.get())) {
            if (image->enabled()) AddImage(*image);
        } else if (auto* text = dynamic_cast<engine::Text*>(component.get())) {
            if (text->enabled()) AddText(*text);
        }
    }
    for (engine::Transform* child : go.transform().children()) DrawTree(child->gameObject(), canvas, false);
}

void UiRenderer::AddQuad(const Vector2 corners[4], Vector2 sizePx, const engine::Color& color, float mode, float radius,
                         float fillMethod, float fillAmount, float fillOrigin, bool clockwise, const UvRect& uv,
                         GLuint texture) {
    Quad& q = quads_.emplace_back();
    q.program = static_cast<int>(mode + 0.5f) * kUiFills + FillKind(fillMethod);
    q.texture = texture;
    const float uvAt[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
        q.corner[i] = Vertex{corners[i].x, corners[i].y, uvAt[i][0], uvAt[i][1], sizePx.x, sizePx.y, color.r, color.g,
                             color.b, color.a, mode, radius, fillMethod, fillAmount, fillOrigin,
                             clockwise ? 1.0f : 0.0f, 0, 0, uv.u0, uv.v0, uv.u1, uv.v1};
    const Vector2 *c = corners;
    q.upright = Near(c[3].y, c[0].y) && Near(c[1].x, c[0].x) && Near(c[2].x, c[3].x) && Near(c[2].y, c[1].y) &&
                c[3].x > c[0].x && c[1].y > c[0].y;
    q.bounds = {std::min({c[0].x, c[1].x, c[2].x, c[3].x}), std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
                std::max({c[0].x, c[1].x, c[2].x, c[3].x}), std::max({c[0].y, c[1].y, c[2].y, c[3].y})};
    // Ellipses are left whole: cutting the box inside them out costs a software renderer more
    // in pieces than it saves in blending.
    if (!q.upright || mode != kModeShape || fillMethod != kFillNone) return;
    const Box& b = q.bounds;
    q.color = color;
    const float r = std::min(std::max(radius, 0.0f), 0.5f * std::min(sizePx.x, sizePx.y));
    // A square-cornered box on whole pixels covers each of its pixels fully: no edge to smooth.
    q.plain = r <= 0.0f && Whole(b.x0) && Whole(b.y0) && Whole(b.x1) && Whole(b.y1);
    // Pixel centres this far in from the sides are fully covered: the corner arc passes
    // 1 - 1/sqrt(2) of the radius in from the sides at 45°, and the shader smooths over half a
    // pixel each side of the edge.
    const float m = r * (1.0f - 0.70710678f) + 0.5f;
    Box in{std::ceil(b.x0 + m - 0.5f), std::ceil(b.y0 + m - 0.5f), std::floor(b.x1 - m + 0.5f),
           std::floor(b.y1 - m + 0.5f)};
    if (in.x1 - in.x0 < 1.0f || in.y1 - in.y0 < 1.0f) return;
    q.hasInner = true;
    q.inner = in;
}

namespace {

bool Overlaps(const UiRenderer::Box& a, const UiRenderer::Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
bool Inside(const UiRenderer::Box& a, const UiRenderer::Box& in) {
    return a.x0 >= in.x0 && a.x1 <= in.x1 && a.y0 >= in.y0 && a.y1 <= in.y1;
}

}  // namespace

bool UiRenderer::Visible(const Box& box, size_t from, std::vector<Box>& pieces) {
    scratch_.assign(1, box);
    std::vector<Box>& next = next_;
    for (size_t j = from; j < quads_.size(); ++j) {
        const Quad& o = quads_[j];
        if (!o.covers) continue;
        const Box& c = o.inner;
        next.clear();
        for (const Box& p : scratch_) {
            if (!Overlaps(p, c)) {
                next.push_back(p);
                continue;
            }
            // What is left of p around c: the strips below and above, then left and right.
            const float y0 = std::max(p.y0, c.y0), y1 = std::min(p.y1, c.y1);
            if (p.y0 < c.y0) next.push_back({p.x0, p.y0, p.x1, c.y0});
            if (p.y1 > c.y1) next.push_back({p.x0, c.y1, p.x1, p.y1});
            if (p.x0 < c.x0) next.push_back({p.x0, y0, c.x0, y1});
            if (p.x1 > c.x1) next.push_back({c.x1, y0, p.x1, y1});
        }
        if (next.size() > kMostPieces) return false;
        scratch_.swap(next);
        if (scratch_.empty()) break;
    }
    pieces.insert(pieces.end(), scratch_.begin(), scratch_.end());
    return true;
}

void UiRenderer::AddImage(engine::Image& image) {
    engine::Color color = image.drawColor();
    if (color.a <= 0.002f) return;
    float fillMethod = kFillNone;
    float amount = 1.0f;
    if (image.type == engine::ImageType::Filled) {
        amount = engine::Mathf::Clamp01(image.fillAmount());
        if (amount <= 0.0f) return;
        switch (image.fillMethod) {
            case engine::FillMethod::Horizontal: fillMethod = kFillHorizontal; break;
            case engine::FillMethod::Vertical: fillMethod = kFillVertical; break;
            case engine::FillMethod::Radial360: fillMethod = kFillRadial; break;
        }
    }
    Placement p = Place(image.rectTransform());
    if (p.size.x < 0.01f || p.size.y < 0.01f) return;

    float mode = image.shape == engine::ImageShape::Ellipse ? kModeEllipse : kModeShape;
    UvRect uv;
    if (!image.sprite.empty()) {
        EnsureIcons();
        auto it = atlas_.uv.find(image.sprite);
        if (it != atlas_.uv.end()) {
            mode = kModeIcon;
            uv = it->second;
        } else {
            ReportMissingSprite(image.sprite);
        }
    }
    Vector2 corners[4] = {p.c[0], p.c[1], p.c[2], p.c[3]};
    Vector2 size = p.size;
    if (mode == kModeIcon && image.preserveAspect && std::fabs(p.size.x - p.size.y) > 0.5f) {
        // Icons are square: keep them square in the middle of the rectangle.
        float side = std::min(p.size.x, p.size.y);
        float x0 = (p.size.x - side) * 0.5f, y0 = (p.size.y - side) * 0.5f;
        corners[0] = Along(p, x0, y0);
        corners[1] = Along(p, x0, y0 + side);
        corners[2] = Along(p, x0 + side, y0 + side);
        corners[3] = Along(p, x0 + side, y0);
        size = {side, side};
    }
    float radius = std::max(0.0f, image.cornerRadius) * p.unitsToPixels;
    AddQuad(corners, size, color, mode, radius, fillMethod, amount, static_cast<float>(image.fillOrigin),
            image.fillClockwise, uv, iconTexture_.get());
    ++stats_->uiElements;
}

void UiRenderer::AddText(engine::Text& text) {
    if (text.text.empty()) return;
    engine::Color color = text.drawColor();
    if (color.a <= 0.002f) return;
    Placement p = Place(text.rectTransform());
    int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(text.fontSize) * p.unitsToPixels)));
    TTF_Font* font = fonts_.Get(pixelSize, text.bold);
    if (!font) return;

    // Breaking a label into lines measures every word; a label keeps its lines until its
    // string, font or box changes.
    WrappedText& wrapped = wrapped_[&text];
    wrapped.lastUsed = frame_;
    if (!wrapped.valid || wrapped.text != text.text || wrapped.pixelSize != pixelSize || wrapped.bold != text.bold ||
        wrapped.width != p.size.x) {
        auto measure = [&](std::string_view s) {
            int w = 0, h = 0;
            std::string line(s);
            if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0.0f;
            return static_cast<float>(w);
        };
        wrapped.lines = WrapText(text.text, p.size.x, measure);
        wrapped.text = text.text;
        wrapped.pixelSize = pixelSize;
        wrapped.bold = text.bold;
        wrapped.width = p.size.x;
        wrapped.valid = true;
    }
    const std::vector<std::string>& lines = wrapped.lines;
    float lineSkip = static_cast<float>(TTF_FontLineSkip(font));
    float blockHeight = lineSkip * static_cast<float>(lines.size());

    int anchor = static_cast<int>(text.alignment);
    int column = anchor % 3, row = anchor / 3;  // row 0 upper, 1 middle, 2 lower
    float top = row == 0 ? p.size.y : row == 1 ? (p.size.y + blockHeight) * 0.5f : blockHeight;
    // Upright text lands on whole pixels, so the glyphs stay crisp.
    bool upright = std::fabs(p.c[3].y - p.c[0].y) < 0.01f && std::fabs(p.c[1].x - p.c[0].x) < 0.01f &&
                   p.c[3].x > p.c[0].x && p.c[1].y > p.c[0].y;

    for (size_t i = 0; i < lines.size(); ++i) {
        const TextTexture* t = texts_.Get(lines[i], pixelSize, text.bold);
        if (!t) continue;
        float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
        float x = column == 0 ? 0.0f : column == 1 ? (p.size.x - w) * 0.5f : p.size.x - w;
        float yTop = top - lineSkip * static_cast<float>(i);
        float y = yTop - h;
        Vector2 corners[4];
        if (upright) {
            float sx = std::round(p.c[0].x + x), sy = std::round(p.c[0].y + y);
            corners[0] = {sx, sy};
            corners[1] = {sx, sy + h};
            corners[2] = {sx + w, sy + h};
            corners[3] = {sx + w, sy};
        } else {
            corners[0] = Along(p, x, y);
            corners[1] = Along(p, x, y + h);
            corners[2] = Along(p, x + w, y + h);
            corners[3] = Along(p, x + w, y);
        }
        // The line's texture holds its top row first.
        AddQuad(corners, {w, h}, color, kModeText, 0, kFillNone, 1, 0, true, UvRect{t->u0, t->v1, t->u1, t->v0},
                t->texture);
        ++stats_->textLines;
    }
    ++stats_->uiElements;
}

void UiRenderer::Build() {
    vertices_.clear();
    batches_.clear();
    opaqueCount_ = 0;
    pass_ = {};
    pass_.quads = static_cast<int>(quads_.size());
    for (Quad& q : quads_) {
        q.covers = cutCovered_ && q.hasInner && q.color.a >= 1.0f;
        q.cover = q.color;
    }
    // A covered box is kept only when everything under it can be cut around it: a turned quad
    // cannot, unless it lies wholly inside.
    auto qualify = [&](size_t j) {
        Quad& o = quads_[j];
        for (size_t i = 0; i < j && o.covers; ++i) {
            const Quad& q = quads_[i];
            if (!q.upright && Overlaps(q.bounds, o.inner) && !Inside(q.bounds, o.inner)) o.covers = false;
        }
    };
    for (size_t j = 0; j < quads_.size(); ++j) {
        Quad& o = quads_[j];
        if (o.covers) {
            qualify(j);
            continue;
        }
        if (!cutCovered_ || !o.hasInner) continue;
        // A see-through shape whose inside lies on one opaque colour, nothing else in between,
        // comes out as one known colour there: that part covers like an opaque one (a window's
        // face on its frame).
        for (size_t k = j; k-- > 0;) {
            const Quad& below = quads_[k];
            if (!Overlaps(below.bounds, o.inner)) continue;
            if (below.covers && Inside(o.inner, below.inner)) {
                o.covers = true;
                o.cover = Over(o.color, below.cover);
            }
            break;
        }
    }

    for (size_t j = 0; j < quads_.size(); ++j) {
        const Quad& o = quads_[j];
        if (!o.covers) continue;
        pieces_.clear();
        if (!Visible(o.inner, j + 1, pieces_)) pieces_.assign(1, o.inner);
        for (const Box& b : pieces_) EmitBox(o, b, kPlainProgram, true);
        ++pass_.coveredBoxes;
    }
    opaqueCount_ = vertices_.size();

    blended_.clear();
    for (size_t i = 0; i < quads_.size(); ++i) {
        const Quad& q = quads_[i];
        const int program = cutCovered_ && q.plain ? kPlainProgram : q.program;
        if (!q.upright) {
            bool hidden = false;
            for (size_t j = i + 1; j < quads_.size() && !hidden; ++j)
                hidden = quads_[j].covers && Inside(q.bounds, quads_[j].inner);
            if (!hidden) blended_.push_back({i, q.bounds, true, program, 0});
            continue;
        }
        pieces_.clear();
        if (!Visible(q.bounds, i, pieces_)) {
            // Too broken up to cut: nothing is left out for this frame, so every quad is drawn whole.
            const bool cut = cutCovered_;
            cutCovered_ = false;
            Build();
            cutCovered_ = cut;
            return;
        }
        if (pieces_.size() == 1 && Near(pieces_[0].x0, q.bounds.x0) && Near(pieces_[0].y0, q.bounds.y0) &&
            Near(pieces_[0].x1, q.bounds.x1) && Near(pieces_[0].y1, q.bounds.y1)) {
            blended_.push_back({i, q.bounds, true, program, 0});
            continue;
        }
        for (const Box& b : pieces_) blended_.push_back({i, b, false, program, 0});
    }

    // Pieces that share no pixel may change places, so each goes to the earliest layer above
    // everything it overlaps, sharing a layer with what draws the same way; the layers are then
    // drawn in order, each kind of piece in one call.
    auto sameKind = [&](const Piece& a, const Piece& b) {
        return a.program == b.program && quads_[a.quad].texture == quads_[b.quad].texture;
    };
    for (size_t i = 0; i < blended_.size(); ++i) {
        Piece& p = blended_[i];
        int layer = 0;
        for (size_t j = 0; j < i; ++j) {
            const Piece& below = blended_[j];
            if (Overlaps(p.box, below.box)) layer = std::max(layer, below.layer + (sameKind(p, below) ? 0 : 1));
        }
        p.layer = layer;
    }
    std::stable_sort(blended_.begin(), blended_.end(), [&](const Piece& a, const Piece& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.program != b.program) return a.program < b.program;
        return quads_[a.quad].texture < quads_[b.quad].texture;
    });
    for (const Piece& p : blended_) {
        if (p.whole)
            Emit(quads_[p.quad], p.program);
        else
            EmitBox(quads_[p.quad], p.box, p.program, false);
    }
}

void UiRenderer::AddToBatch(const Quad& q, int program) {
    if (batches_.empty() || batches_.back().texture != q.texture || batches_.back().program != program)
        batches_.push_back({q.texture, program, vertices_.size(), 0});
    batches_.back().count += 6;
}

void UiRenderer::Emit(const Quad& q, int program) {
    const Vector2 a{q.corner[0].x, q.corner[0].y}, b{q.corner[1].x, q.corner[1].y}, c{q.corner[3].x, q.corner[3].y};
    pass_.blendedArea += static_cast<double>(Vector2::Distance(a, b) * Vector2::Distance(a, c));
    AddToBatch(q, program);
    for (int i : {0, 3, 2, 0, 2, 1}) vertices_.push_back(q.corner[i]);
}

void UiRenderer::EmitBox(const Quad& q, const Box& box, int program, bool opaquePass) {
    const double area = static_cast<double>((box.x1 - box.x0) * (box.y1 - box.y0));
    (opaquePass ? pass_.coveredArea : pass_.blendedArea) += area;
    if (!opaquePass) AddToBatch(q, program);
    const Vertex& o = q.corner[0];
    const float w = q.corner[3].x - o.x, h = q.corner[1].y - o.y;
    auto at = [&](float x, float y) {
        Vertex v = o;
        v.x = x;
        v.y = y;
        v.u = (x - o.x) / w;
        v.v = (y - o.y) / h;
        if (opaquePass) {
            v.r = q.cover.r;
            v.g = q.cover.g;
            v.b = q.cover.b;
            v.a = 1.0f;
        }
        return v;
    };
    const Vertex bl = at(box.x0, box.y0), br = at(box.x1, box.y0), tr = at(box.x1, box.y1), tl = at(box.x0, box.y1);
    vertices_.insert(vertices_.end(), {bl, br, tr, bl, tr, tl});
}

void UiRenderer::Flush(int width, int height, FrameStats& stats) {
    if (vertices_.empty()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Uniforms stay with their programs: they are set again only when the screen changes size.
    if (width != screenWidth_ || height != screenHeight_) {
        screenWidth_ = width;
        screenHeight_ = height;
        for (const GlProgram& program : programs_) {
            program.Use();
            program.Set("uScreen", Vector2{static_cast<float>(width), static_cast<float>(height)});
            program.Set("uTexture", 0);
        }
    }
    glActiveTexture(GL_TEXTURE0);

    size_t bytes = vertices_.size() * sizeof(Vertex);
    glBindVertexArray(vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.get());
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    // The covered boxes are opaque and nothing under them is drawn: they go straight in.
    glDisable(GL_BLEND);
    if (opaqueCount_ > 0) {
        programs_[kPlainProgram].Use();
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(opaqueCount_));
        ++stats.drawCalls;
    }
    glEnable(GL_BLEND);
    for (const Batch& b : batches_) {
        programs_[static_cast<size_t>(b.program)].Use();
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
        ++pass_.blendedDraws;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace render
