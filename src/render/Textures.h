#pragma once
// The surfaces' textures, painted by code when the renderer starts: one layer per
// engine::Surface in a mipmapped texture array. A texel's colour multiplies the material's
// colour; where its alpha drops below 1 the surface shows white paint instead (kerb blocks,
// warning stripes), so one red rail material draws red and white stripes.

#include <cstdint>
#include <vector>

#include "engine/Rendering.h"
#include "render/Gl.h"

namespace render {

constexpr int kTextureSize = 256;
constexpr int kSurfaceCount = static_cast<int>(engine::Surface::Count);

// How a surface is laid on the faces: one repeat every `tile` metres, shifted by `offset`
// repeats (a coin's face is centred on the coin).
struct SurfaceMapping {
    float tile;
    float offset;
};
SurfaceMapping MappingOf(engine::Surface surface);

// The RGBA texels of one surface, kTextureSize square, top row first. Seamless when tiled.
std::vector<uint8_t> PaintSurface(engine::Surface surface);

// Cloud cover for the sky: one channel, seamless, kCloudSize square.
constexpr int kCloudSize = 256;
std::vector<uint8_t> PaintClouds();

class SurfaceTextures {
public:
    // Paints and uploads every surface; needs a current GL context.
    SurfaceTextures();
    GLuint id() const { return texture_.get(); }
    // Trilinear at least; `anisotropy` above 1 where the driver offers it.
    void SetFiltering(bool trilinear, float anisotropy);

private:
    GlTexture texture_;
    float maxAnisotropy_ = 1.0f;
};

}  // namespace render
