#include "render/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "engine/Log.h"

namespace render {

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
                if (!line.empty() && measure(candidate) > maxWidth) {
                    lines.push_back(line);
                    line = std::string(word);
                } else {
                    line = std::move(candidate);
                }
                if (space == std::string_view::npos) break;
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
    fonts_.clear();
    if (initialised_) TTF_Quit();
}

TTF_Font* FontLibrary::Get(int pixelSize, bool bold) {
    if (!available_) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 400);
    auto key = std::make_pair(pixelSize, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    std::filesystem::path file = FontFile(bold);
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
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
        return &it->second;
    }
    TTF_Font* font = fonts_.Get(pixelSize, bold);
    if (!font) return nullptr;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return nullptr;
    // Byte order R, G, B, A whatever the machine, as GL_RGBA with unsigned bytes reads it.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;

    TextTexture t;
    t.texture = MakeTexture();
    t.width = rgba->w;
    t.height = rgba->h;
    t.lastUsed = frame_;
    glBindTexture(GL_TEXTURE_2D, t.texture.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    auto [slot, inserted] = lines_.emplace(std::move(key), std::move(t));
    return &slot->second;
}

void TextCache::EndFrame(int keepFrames) {
    ++frame_;
    std::erase_if(lines_, [&](const auto& kv) { return frame_ - kv.second.lastUsed > keepFrames; });
}

}  // namespace render
