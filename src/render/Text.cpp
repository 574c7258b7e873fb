/*
 * Turns UI strings into GL textures. A caller breaks a label with WrapText, then asks TextCache
 * for each resulting line; a miss fetches a font from FontLibrary, rasterises the line on the CPU
 * and uploads its coverage to a shelf on an atlas page or to a texture of its own. The frame
 * counter ties the cache together: Get stamps lines with it, Place will not empty a page stamped
 * in the current frame, and EndFrame advances it and drops old lines. The cache needs a current GL
 * context, and EndFrame belongs after the frame's drawing.
 */
#include "render/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "engine/Log.h"

namespace render {

// Yields at least one line, even for empty text, and a trailing newline adds an empty last line,
// so blank rows keep their height.
std::vector<std::string> WrapText(std::string_view text, float maxWidth,
                                  const std::function<float(std::string_view)>& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (maxWidth <= 0.0f || measure(paragraph) <= maxWidth) {
            lines.emplace_back(paragraph);
        } else {
            std::string line;
            size_t i = 0;
            while (i < paragraph.size()) {
                size_t space = paragraph.find(' ', i);
                std::string_view word = paragraph.substr(i, space == std::string_view::npos ? std::string_view::npos : space - i);
                std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
                // Greedy fill: with maxWidth 50 and 10 per character, "aaa bb cc" first holds
                // "aaa"; "aaa bb" measures 60, so "aaa" is pushed, and "bb cc" at exactly 50 still
                // fits. A word starting a line is taken unmeasured, so an overlong word cannot
                // stall the loop.
                if (!line.empty() && measure(candidate) > maxWidth) {
                    lines.push_back(line);
                    line = std::string(word);
                } else {
                    line = std::move(candidate);
                }
                if (space == std::string_view::npos) break;
                // A trailing space puts i at the paragraph's size, which ends the loop and drops
                // that space.
                i = space + 1;
            }
            lines.push_back(line);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

std::filesystem::path FontFile(bool bold) {
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("KESTROVA_FONT_DIR"); dir && *dir) return std::filesystem::path(dir) / name;
    return std::filesystem::path("/usr/share/fonts/truetype/dejavu") / name;
}

FontLibrary::FontLibrary() {
    // SDL_ttf counts its starts, so several libraries (a test and a window) can coexist.
    if (TTF_Init() != 0) {
        engine::Debug::LogError(fmt::format("Text cannot be drawn: SDL_ttf did not start: {}", TTF_GetError()));
        available_ = false;
        return;
    }
    initialised_ = true;
}

FontLibrary::~FontLibrary() {
    // Members are destroyed after this body, so without the clear the fonts would be closed after
    // TTF_Quit.
    fonts_.clear();
    if (initialised_) TTF_Quit();
}

TTF_Font* FontLibrary::Get(int pixelSize, bool bold) {
    if (!available_) return nullptr;
    // Clamping comes before the key is built, so sizes 2 and 4 share one font.
    pixelSize = std::clamp(pixelSize, 4, 400);
    auto key = std::make_pair(pixelSize, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    std::filesystem::path file = FontFile(bold);
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        // Only the message is limited to once per weight; a failed open is not remembered, so each
        // later call tries the file again.
        if (!reported_[bold ? 1 : 0]) {
            engine::Debug::LogError(fmt::format("Font {} cannot be opened: {}", file.string(), TTF_GetError()));
            reported_[bold ? 1 : 0] = true;
        }
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_.emplace(key, std::unique_ptr<TTF_Font, Closer>(font));
    return font;
}

const TextTexture* TextCache::Get(const std::string& line, int pixelSize, bool bold) {
    if (line.empty()) return nullptr;
    auto key = std::make_tuple(line, pixelSize, bold);
    auto it = lines_.find(key);
    if (it != lines_.end()) {
        it->second.lastUsed = frame_;
        // Map nodes do not move, so the pointer stays good as other lines are added. It lasts
        // until the entry is erased, which cannot happen before EndFrame for a line stamped this
        // frame.
        return &it->second;
    }
    TTF_Font* font = fonts_.Get(pixelSize, bold);
    if (!font) return nullptr;
    // Rendered white because only the alpha is kept; the colour is applied when the quad is drawn.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return nullptr;
    // Byte order R, G, B, A whatever the machine; only the coverage in A is kept.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;

    TextTexture t;
    t.width = rgba->w;
    t.height = rgba->h;
    t.lastUsed = frame_;
    // The slot keeps an empty pixel round the line, so neighbours on the page never bleed in.
    const int slotW = t.width + 2, slotH = t.height + 2;
    // Zero filling makes the border as well as clearing the previous line. A 50 x 20 line gets a
    // 52 x 22 slot, and its first pixel lands at index 52 + 1 = 53.
    coverage_.assign(static_cast<size_t>(slotW) * static_cast<size_t>(slotH), 0);
    for (int y = 0; y < t.height; ++y) {
        // Rows are stepped by pitch, since SDL may pad them beyond four bytes a pixel.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch);
        uint8_t* out = coverage_.data() + static_cast<size_t>(y + 1) * static_cast<size_t>(slotW) + 1;
        for (int x = 0; x < t.width; ++x) out[x] = row[static_cast<size_t>(x) * 4 + 3];
    }
    SDL_FreeSurface(rgba);

    // Coverage rows are packed tightly; with the default alignment of 4, a 53 byte row would be
    // read as 56 and the image would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int page = -1, x = 0, y = 0;
    // The size tests run first because Place may empty a page to make room. This line is not in
    // the map yet, so that emptying cannot erase it.
    if (slotH <= kPageSize / 4 && slotW <= kPageSize && Place(slotW, slotH, page, x, y)) {
        glBindTexture(GL_TEXTURE_2D, pages_[static_cast<size_t>(page)].texture.get());
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, slotW, slotH, GL_RED, GL_UNSIGNED_BYTE, coverage_.data());
        ++pages_[static_cast<size_t>(page)].lines;
        const float size = static_cast<float>(kPageSize);
        t.page = page;
        t.texture = pages_[static_cast<size_t>(page)].texture.get();
        // The box leaves out the border: a 50 pixel line in a slot at x = 100 spans 101/1024 to
        // 151/1024.
        t.u0 = static_cast<float>(x + 1) / size;
        t.v0 = static_cast<float>(y + 1) / size;
        t.u1 = static_cast<float>(x + 1 + t.width) / size;
        t.v1 = static_cast<float>(y + 1 + t.height) / size;
    } else {
        t.own = MakeTexture();
        t.texture = t.own.get();
        glBindTexture(GL_TEXTURE_2D, t.texture);
        // The row length lets GL step over the border in coverage_. Edge clamping does the
        // border's job here, and the default 0..1 box fits the whole texture.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, slotW);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.width, t.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     coverage_.data() + slotW + 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    auto [slot, inserted] = lines_.emplace(std::move(key), std::move(t));
    return &slot->second;
}

// A slot 20 high accepts shelves 20 to 27 high. Width is not checked for a new shelf, so w must
// not exceed kPageSize. Failure leaves the page unchanged.
bool TextCache::PlaceOn(Page& p, int w, int h, int& x, int& y) {
    // The lowest shelf that takes the line without wasting much of its height; lines of one
    // font size are all as tall, so each size soon has shelves of its own.
    Shelf* best = nullptr;
    for (Shelf& shelf : p.shelves)
        if (shelf.height >= h && shelf.height <= h + h / 4 + 2 && shelf.used + w <= kPageSize &&
            (!best || shelf.height < best->height))
            best = &shelf;
    if (!best) {
        if (p.top + h > kPageSize) return false;
        best = &p.shelves.emplace_back(Shelf{p.top, h, 0});
        p.top += h;
    }
    x = best->used;
    y = best->y;
    best->used += w;
    return true;
}

// The texture keeps its old pixels; each new slot overwrites its full rectangle, border included.
// No entry in lines_ may still refer to the page.
void TextCache::Reset(Page& p) {
    p.shelves.clear();
    p.top = 0;
    p.lines = 0;
}

bool TextCache::Place(int w, int h, int& page, int& x, int& y) {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (PlaceOn(pages_[i], w, h, x, y)) {
            page = static_cast<int>(i);
            return true;
        }
    if (pages_.size() < kMostPages) {
        Page& p = pages_.emplace_back();
        p.texture = MakeTexture();
        glBindTexture(GL_TEXTURE_2D, p.texture.get());
        std::vector<uint8_t> empty(static_cast<size_t>(kPageSize) * static_cast<size_t>(kPageSize), 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageSize, kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE, empty.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        page = static_cast<int>(pages_.size() - 1);
        return PlaceOn(p, w, h, x, y);
    }
    // Every page is full: the one with the fewest lines, none of them drawn this frame, is
    // emptied; its lines are rendered again when next asked for.
    int chosen = -1;
    std::vector<bool> inUse(pages_.size(), false);
    for (const auto& [k, line] : lines_)
        if (line.page >= 0 && line.lastUsed == frame_) inUse[static_cast<size_t>(line.page)] = true;
    for (size_t i = 0; i < pages_.size(); ++i)
        if (!inUse[i] && (chosen < 0 || pages_[i].lines < pages_[static_cast<size_t>(chosen)].lines))
            chosen = static_cast<int>(i);
    // Get then falls back to a separate texture for the line.
    if (chosen < 0) return false;
    // Entries go before the page is reused, or they would show other lines' pixels.
    std::erase_if(lines_, [&](const auto& kv) { return kv.second.page == chosen; });
    Page& p = pages_[static_cast<size_t>(chosen)];
    Reset(p);
    page = chosen;
    return PlaceOn(p, w, h, x, y);
}

void TextCache::EndFrame(int keepFrames) {
    ++frame_;
    std::erase_if(lines_, [&](const auto& kv) {
        // The counter has already advanced: a line stamped at 10 survives while the counter is at
        // most 100 and goes at 101, with the default of 90.
        if (frame_ - kv.second.lastUsed <= keepFrames) return false;
        if (kv.second.page >= 0) {
            Page& p = pages_[static_cast<size_t>(kv.second.page)];
            // A page whose every line is gone is free again from the top.
            if (--p.lines == 0) Reset(p);
        }
        return true;
    });
}

}  // namespace render
