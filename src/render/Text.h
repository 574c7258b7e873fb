#pragma once
// Text for the UI: DejaVu Sans (regular and bold) through SDL_ttf, opened once per pixel size,
// and a cache of rendered lines so a label that does not change is rasterised once. The lines
// share a few atlas pages, so a screen full of labels is drawn from one texture. Lines not
// drawn for a while are dropped, so a clock that changes every frame does not pile up.

#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "render/Gl.h"

namespace render {

// Splits a text into the lines it is drawn in: at each newline, and between words where a line
// would grow wider than `maxWidth` (a single word wider than that keeps its own line).
// `measure` gives the width of a piece of text. A `maxWidth` of 0 or less never wraps.
std::vector<std::string> WrapText(std::string_view text, float maxWidth,
                                  const std::function<float(std::string_view)>& measure);

// The font files: KESTROVA_FONT_DIR when set, else the system's DejaVu folder.
std::filesystem::path FontFile(bool bold);

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The font at this pixel size (clamped to 4..400), or null when the file cannot be opened
    // (logged once).
    TTF_Font* Get(int pixelSize, bool bold);
    bool available() const { return available_; }

private:
    struct Closer {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };
    std::map<std::pair<int, bool>, std::unique_ptr<TTF_Font, Closer>> fonts_;
    bool initialised_ = false;
    bool available_ = true;
    bool reported_[2] = {false, false};
};

// A rendered line: glyph coverage in the red channel of its texture, top row first, in the
// box u0..u1 x v0..v1 (v0 the top row).
struct TextTexture {
    GLuint texture = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    int width = 0;
    int height = 0;
    int lastUsed = 0;
    int page = -1;     // the atlas page holding it, or -1 with a texture of its own
    GlTexture own;
};

class TextCache {
public:
    // Pages are square, this many pixels a side; lines larger than a quarter of a page in
    // height, or wider than a page, get textures of their own.
    static constexpr int kPageSize = 1024;
    static constexpr int kMostPages = 4;

    explicit TextCache(FontLibrary& fonts) : fonts_(fonts) {}
    // The rendered line (white glyphs on transparent), or null when it cannot be drawn.
    const TextTexture* Get(const std::string& line, int pixelSize, bool bold);
    // Drops lines not used in the last `keepFrames` frames; call once per frame.
    void EndFrame(int keepFrames = 90);
    size_t size() const { return lines_.size(); }
    size_t pages() const { return pages_.size(); }

private:
    struct Shelf {
        int y = 0, height = 0, used = 0;
    };
    struct Page {
        GlTexture texture;
        std::vector<Shelf> shelves;
        int top = 0;   // rows taken by shelves
        int lines = 0; // lines living on it
    };
    // A place for a w x h slot on a page, emptying a page no line of this frame is on when all
    // are full; false when there is none.
    bool Place(int w, int h, int& page, int& x, int& y);
    bool PlaceOn(Page& p, int w, int h, int& x, int& y);
    void Reset(Page& p);

    FontLibrary& fonts_;
    std::map<std::tuple<std::string, int, bool>, TextTexture> lines_;
    std::vector<Page> pages_;
    std::vector<uint8_t> coverage_;
    int frame_ = 0;
};

}  // namespace render
