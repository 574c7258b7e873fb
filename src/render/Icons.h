#pragma once
// The game's pictures, drawn in code: each icon is a few shapes (polygons, discs, rings, bars)
// in a unit square, added or cut away in order, then rasterised once into an alpha atlas that
// the UI tints with the image's colour. An image whose sprite names one of these shows it.
//
// Names: "arrow_left", "arrow_right", "arrow_up", "arrow_down", "pedal_gas", "pedal_brake",
// "nitro", "pause", "play", "coin", "star", "lock", "steering_wheel", "close", "check",
// "retry", "home", "settings", "circle", "magnet", "clock", "gift", "car", "sound", "music",
// "video", "cart".

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace render {

struct IconShape {
    enum class Kind { Polygon, Disc, Ring, Bar };
    Kind kind = Kind::Polygon;
    bool cut = false;                     // removes what the shapes before it drew
    std::vector<engine::Vector2> points;  // polygon corners, in order
    engine::Vector2 centre;               // disc and ring
    float radius = 0.0f;                  // disc and ring outer radius
    float inner = 0.0f;                   // ring inner radius
    // Ring: the arc kept, in degrees counter-clockwise from +x; a full ring when equal.
    float fromDegrees = 0.0f, toDegrees = 0.0f;
    engine::Vector2 a, b;                 // bar ends (round caps)
    float width = 0.0f;                   // bar width
    // The box round the shape, worked out once, so points far from it are answered quickly.
    engine::Vector2 lo{-1e9f, -1e9f}, hi{1e9f, 1e9f};
    void ComputeBounds();
};

struct Icon {
    std::string name;
    std::vector<IconShape> shapes;
    // True when the point (unit square, y up) is covered.
    bool Covers(engine::Vector2 p) const;
};

const std::vector<Icon>& BuiltInIcons();
const Icon* FindIcon(std::string_view name);

struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// All icons in one single-channel texture, bottom row first.
struct IconAtlas {
    int width = 0;
    int height = 0;
    int cell = 0;
    std::vector<uint8_t> alpha;
    std::map<std::string, UvRect, std::less<>> uv;

    uint8_t At(int x, int y) const { return alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// Rasterises every built-in icon into `cell` x `cell` pixels, smoothing the edges with 4x4
// samples per pixel.
IconAtlas BuildIconAtlas(int cell = 128);

}  // namespace render
