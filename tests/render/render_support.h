#pragma once
// A real OpenGL context for the render tests, with or without a display: SDL's offscreen
// driver on Mesa (EGL) first, else a private Xvfb server started for this test run. When
// neither works the GL tests are skipped with the reason, never failed.
//
//   TEST_F(RenderTest, DrawsTheRoad) {
//       ... build a scene ...
//       render::Pixels frame = Draw();
//   }

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Input.h"
#include "engine/Rendering.h"
#include "render/Renderer.h"
#include "render/Window.h"
#include "support/TestWorld.h"

namespace render_test {

// The process-wide window and renderer, opened on first use.
class GlContext {
public:
    // Opens the context on first use.
    static GlContext& Get();
    // The context as it stands, without opening it.
    static GlContext& Instance();
    bool ok() const { return window_ != nullptr; }
    const std::string& reason() const { return reason_; }
    render::Renderer& renderer() { return *renderer_; }
    render::Window& window() { return *window_; }
    void Close();

private:
    void Open();
    std::unique_ptr<render::Window> window_;
    std::unique_ptr<render::Renderer> renderer_;
    std::string reason_;
    bool tried_ = false;
    int xvfbPid_ = 0;
};

// Where the tests leave their pictures for a person to look at.
std::filesystem::path OutputDir();

// A clean world and the look every test starts from.
class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 270;

    void SetUp() override;
    void TearDown() override;
    // Renders the scenes as they stand and reads the frame back.
    render::Pixels Draw(int width = kWidth, int height = kHeight);
    void Save(const render::Pixels& pixels, const std::string& name);
    render::Renderer& renderer() { return GlContext::Get().renderer(); }

    std::unique_ptr<testing_support::TestWorld> world_;
};

// Colour helpers for reading pixels.
struct Rgb {
    int r, g, b;
};
inline Rgb PixelAt(const render::Pixels& p, int x, int y) {
    const uint8_t* px = p.At(x, y);
    return {px[0], px[1], px[2]};
}
// Pixels (top row first) in the rectangle [x0, x1) x [y0, y1) that pass the test.
template <class Pred>
int CountPixels(const render::Pixels& p, int x0, int y0, int x1, int y1, Pred pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pred(PixelAt(p, x, y))) ++n;
    return n;
}

}  // namespace render_test
