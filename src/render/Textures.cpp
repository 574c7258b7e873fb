/*
 * Computes the surface and cloud images on the CPU from an integer hash and layered noise.
 * PaintSurface visits every texel, has Paint choose a colour as floats, and packs the result into
 * bytes; the SurfaceTextures constructor uploads each image to the array layer numbered by its
 * enumerator, then builds the mipmaps and sets the filtering. Nothing is kept between calls and
 * all seeds are fixed, so a surface gets the same pattern each time.
 */
#include "render/Textures.h"

#include <algorithm>
#include <cmath>

namespace render {

using engine::Surface;

namespace {

constexpr int N = kTextureSize;

// Unsigned arithmetic wraps by definition, so the overflow here is intended and repeatable.
// Changing a constant changes every pattern built on it.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Keeps 24 bits, which a float holds exactly, and divides by the largest such value, so both 0 and
// 1 can occur.
float Random01(int x, int y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) & 0xffffff) / 16777215.0f; }

// Value noise on a grid of `cells` per side that wraps, so the texture tiles without seams.
float Noise(float u, float v, int cells, uint32_t seed) {
    float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // Smoothstep flattens the slope at the grid lines, which would otherwise show as creases: 0.25
    // becomes 0.15625.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // The second modulo brings negative indices into range: with 4 cells, 4 maps to 0 and -1 to 3.
    auto at = [&](int i, int j) { return Random01(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
    float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves of noise, 0..1 around 0.5.
float Fractal(float u, float v, int cells, int octaves, uint32_t seed) {
    // Each octave doubles the grid and halves the strength: 4 cells and 3 octaves give grids of 4,
    // 8 and 16 weighted 1, 0.5 and 0.25, divided by 1.75. Whole cell counts keep every octave
    // tiling. At least one octave is needed, or the division is 0 by 0.
    float sum = 0, weight = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += Noise(u, v, cells << o, seed + static_cast<uint32_t>(o) * 17u) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

struct Texel {
    float r, g, b, a;
};

Texel Grey(float v, float a = 1.0f) { return {v, v, v, a}; }

// Works in brightness factors where 1 leaves the material's colour unchanged and values up to 2
// survive packing. Noise takes u and v so that its scale is independent of the texture size; grain
// takes x and y so that it differs from texel to texel.
Texel Paint(Surface s, float u, float v, int x, int y) {
    switch (s) {
        case Surface::Plain:
            return Grey(1.0f);
        case Surface::Asphalt: {
            // Coarse patches, fine grain and bright stone chips.
            float patch = Fractal(u, v, 4, 3, 11);
            float grain = Random01(x, y, 5);
            float chip = grain > 0.97f ? 0.25f : 0.0f;
            return Grey(0.82f + 0.22f * patch + 0.12f * (grain - 0.5f) + chip);
        }
        case Surface::RoadPaint: {
            // Paint worn through to the asphalt where the tyres run.
            float wear = Fractal(u, v, 6, 3, 23);
            float grain = Random01(x, y, 7);
            // Wear begins at 0.58 and is complete about 0.17 higher, which gives the patches
            // short, soft edges.
            float worn = std::clamp((wear - 0.58f) * 6.0f, 0.0f, 1.0f);
            float paint = 0.92f + 0.08f * grain;
            return Grey(paint * (1.0f - worn) + 0.32f * worn);
        }
        case Surface::Kerb: {
            // Four bands across u, the odd ones white: u = 0.3 gives 1.2, band 1. An even count
            // keeps the colours alternating across the repeat.
            bool white = (static_cast<int>(std::floor(u * 4.0f)) & 1) != 0;
            float grain = 0.9f + 0.1f * Random01(x, y, 9);
            return {grain, grain, grain, white ? 0.0f : 1.0f};
        }
        case Surface::RailStripe: {
            // Moving one repeat along either axis adds 4 to the product, an even number, so the
            // diagonal stripes join up.
            bool white = (static_cast<int>(std::floor((u + v) * 4.0f)) & 1) != 0;
            float grime = 0.85f + 0.15f * Fractal(u, v, 8, 2, 13);
            return {grime, grime, grime, white ? 0.0f : 1.0f};
        }
        case Surface::Concrete: {
            float n = Fractal(u, v, 4, 4, 31);
            float speck = Random01(x, y, 3);
            // Formwork seams every half repeat.
            bool seam = (x % (N / 2)) < 2 || (y % (N / 2)) < 2;
            float c = 0.8f + 0.3f * n + 0.06f * (speck - 0.5f);
            return Grey(seam ? c * 0.72f : c);
        }
        case Surface::Grass: {
            float n = Fractal(u, v, 4, 4, 41);
            float blade = Random01(x, y, 43);
            float dry = Fractal(u, v, 2, 2, 47);
            return {0.85f + 0.35f * dry + 0.1f * blade, 0.85f + 0.25f * n + 0.15f * blade, 0.7f + 0.2f * n, 1.0f};
        }
        case Surface::Chequer: {
            bool dark = ((x / (N / 4)) + (y / (N / 4))) % 2 == 0;
            return Grey(dark ? 0.1f : 1.0f);
        }
        case Surface::CoinFace: {
            // A raised rim and a five-pointed star, centred.
            float dx = u - 0.5f, dy = v - 0.5f;
            // Doubled so that r is 1 where the circle touches the texture's sides.
            float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
            float angle = std::atan2(dy, dx);
            // The cosine peaks five times a turn, moving the star's edge between 0.084 and 0.42,
            // well inside the rim that starts at 0.78.
            float star = 0.42f * (0.6f + 0.4f * std::cos(5.0f * angle)) ;
            float shade = 0.8f;
            if (r > 0.86f) shade = 1.15f;
            else if (r > 0.78f) shade = 0.6f;
            else if (r < star) shade = 1.2f - 0.3f * r;
            return Grey(shade);
        }
        case Surface::Metal: {
            float streak = Noise(u * 0.05f, v, 64, 53);
            return Grey(0.86f + 0.18f * streak);
        }
        case Surface::Tyre: {
            // At 256 texels, grooves are 8 rows deep in every 32, crossed by channels 5 texels
            // wide in the middle of every 64 columns.
            bool groove = (y % (N / 8)) < N / 32 || std::abs((x % (N / 4)) - N / 8) < 3;
            return Grey(groove ? 0.45f : 1.0f + 0.1f * Random01(x, y, 59));
        }
        case Surface::Rock: {
            float n = Fractal(u, v, 3, 5, 61);
            // Darkens only where the noise is close to its midpoint, which traces thin winding
            // lines rather than spots.
            float crack = std::abs(Noise(u, v, 6, 67) - 0.5f) < 0.02f ? 0.55f : 1.0f;
            return Grey((0.7f + 0.55f * n) * crack);
        }
        case Surface::Bark: {
            float n = Noise(u * 8.0f, v * 0.5f, 16, 71);
            return {0.8f + 0.35f * n, 0.8f + 0.3f * n, 0.8f + 0.25f * n, 1.0f};
        }
        case Surface::Leaves: {
            float n = Fractal(u, v, 8, 3, 73);
            float light = Random01(x, y, 79) > 0.9f ? 0.2f : 0.0f;
            return {0.7f + 0.5f * n + light, 0.75f + 0.5f * n + light, 0.7f + 0.4f * n, 1.0f};
        }
        case Surface::Facade: {
            // One window per repeat: a dark pane with a frame, some panes lit.
            int wx = x % N, wy = y % N;
            bool pane = wx > N / 5 && wx < N * 4 / 5 && wy > N / 4 && wy < N * 4 / 5;
            float wall = 0.9f + 0.1f * Fractal(u, v, 4, 2, 83);
            if (!pane) return Grey(wall);
            // The pane is lightest at small wy, about 0.49, and falls to 0.35 at its other end.
            float sky = 0.35f + 0.25f * static_cast<float>(N * 4 / 5 - wy) / static_cast<float>(N);
            return {sky * 0.8f, sky * 0.9f, sky * 1.2f, 1.0f};
        }
        case Surface::Sand: {
            // Six whole waves per repeat meet at the seam; the noise, which tiles too, bends them.
            float ripple = 0.5f + 0.5f * std::sin((v * 6.0f + Fractal(u, v, 4, 2, 89) * 1.5f) * 6.2831853f);
            return Grey(0.9f + 0.08f * ripple + 0.08f * (Random01(x, y, 97) - 0.5f));
        }
        case Surface::Count:
            break;
    }
    return Grey(1.0f);
}

// Clamps before rounding, so out-of-range colours saturate instead of wrapping: 1.2 gives 255.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

SurfaceMapping MappingOf(Surface s) {
    switch (s) {
        case Surface::Asphalt: return {6.0f, 0.0f};
        case Surface::RoadPaint: return {3.0f, 0.0f};
        case Surface::Kerb: return {2.0f, 0.0f};
        case Surface::RailStripe: return {1.6f, 0.0f};
        case Surface::Concrete: return {4.0f, 0.0f};
        case Surface::Grass: return {9.0f, 0.0f};
        // Four squares a repeat, each a tenth of the lane (9.2 m) that the start and finish lines
        // cross, so the squares meet the painted block's edges.
        case Surface::Chequer: return {3.68f, 0.0f};
        case Surface::CoinFace: return {1.2f, 0.5f};
        case Surface::Metal: return {2.0f, 0.0f};
        case Surface::Tyre: return {0.6f, 0.0f};
        case Surface::Rock: return {3.0f, 0.0f};
        case Surface::Bark: return {1.0f, 0.0f};
        case Surface::Leaves: return {2.0f, 0.0f};
        case Surface::Facade: return {3.2f, 0.0f};
        case Surface::Sand: return {7.0f, 0.0f};
        // Plain lands here; it is a single flat colour, so its tile size cannot be seen.
        default: return {4.0f, 0.0f};
    }
}

std::vector<uint8_t> PaintSurface(Surface s) {
    std::vector<uint8_t> out(static_cast<size_t>(N) * N * 4);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // Samples at texel centres, so the first and last columns lie equally far from the
            // seam.
            float u = (static_cast<float>(x) + 0.5f) / N, v = (static_cast<float>(y) + 0.5f) / N;
            Texel t = Paint(s, u, v, x, y);
            // Colours above 1 brighten; stored halved and doubled in the shader.
            uint8_t* p = &out[(static_cast<size_t>(y) * N + static_cast<size_t>(x)) * 4];
            // A factor of 1 is stored as 128 and 1.35 as 172; anything above 2 is cut off. Alpha
            // is a 0..1 mask and is not halved.
            p[0] = Byte(t.r * 0.5f);
            p[1] = Byte(t.g * 0.5f);
            p[2] = Byte(t.b * 0.5f);
            p[3] = Byte(t.a);
        }
    return out;
}

std::vector<uint8_t> PaintClouds() {
    std::vector<uint8_t> out(static_cast<size_t>(kCloudSize) * kCloudSize);
    for (int y = 0; y < kCloudSize; ++y)
        for (int x = 0; x < kCloudSize; ++x) {
            float u = static_cast<float>(x) / kCloudSize, v = static_cast<float>(y) / kCloudSize;
            // Cover never exceeds 1, so it is stored at full scale, unlike the surface colours.
            out[static_cast<size_t>(y) * kCloudSize + static_cast<size_t>(x)] = Byte(Fractal(u, v, 4, 5, 101));
        }
    return out;
}

SurfaceTextures::SurfaceTextures() {
    texture_ = MakeTexture();
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture_.get());
    // Allocates all layers without data; the loop then fills them one at a time.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, N, N, kSurfaceCount, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (int i = 0; i < kSurfaceCount; ++i) {
        // Relies on the enumerators running from 0 up to Count without gaps.
        std::vector<uint8_t> texels = PaintSurface(static_cast<Surface>(i));
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, i, N, N, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    // Must follow the last upload, since the smaller levels are averaged from the base level of
    // every layer.
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Without the extension the limit stays 1, and SetFiltering leaves anisotropy alone. The query
    // has to come before that call.
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
    SetFiltering(true, 1.0f);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

// Can be called again at any time; it leaves the array bound on the active texture unit. Passing
// false for trilinear samples the nearest mipmap level instead of blending two. A request of 16
// where the driver's limit is 8 becomes 8.
void SurfaceTextures::SetFiltering(bool trilinear, float anisotropy) {
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture_.get());
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER,
                    trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    if (maxAnisotropy_ > 1.0f)
        glTexParameterf(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::clamp(anisotropy, 1.0f, maxAnisotropy_));
}

}  // namespace render
