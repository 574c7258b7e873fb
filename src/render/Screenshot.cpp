/*
 * Turns RGBA pixels into a PNG file through stb_image_write, and picks a time-stamped file name
 * that is not yet taken. The two functions share no state: the path one returns can be handed to
 * the other, which makes its folder. Failures to write come back as false with a text in error.
 */
#include "render/Screenshot.h"

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <system_error>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/Clock.h"

namespace render {

bool WritePng(const Pixels& pixels, const std::filesystem::path& path, std::string& error) {
    if (pixels.empty() || pixels.width <= 0 || pixels.height <= 0) {
        error = "there is no picture to write";
        return false;
    }
    std::error_code ec;
    // The error is not looked at here: without the folder the partial file cannot be opened, and
    // the write below reports that.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Written next to the target and renamed, so a reader never sees half a file.
    std::filesystem::path partial = path;
    partial += ".partial";
    // Rows are packed at four bytes a pixel, so a 1280-pixel row has a stride of 5120.
    int ok = stbi_write_png(partial.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4);
    if (!ok) {
        std::filesystem::remove(partial, ec);
        error = fmt::format("cannot write {}", path.string());
        return false;
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        error = fmt::format("cannot write {}: {}", path.string(), ec.message());
        return false;
    }
    return true;
}

std::filesystem::path NextScreenshotPath(const std::filesystem::path& folder) {
    // The local clock already carries the player's offset, so its UTC fields are local time.
    std::time_t now = std::chrono::system_clock::to_time_t(engine::Clock::LocalNow());
    std::tm local{};
    gmtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    std::filesystem::path candidate = folder / fmt::format("screenshot-{}.png", stamp);
    // The stamp counts whole seconds, so a second shot within the same one finds the name taken
    // and gets "-2".
    for (int n = 2; std::filesystem::exists(candidate); ++n) candidate = folder / fmt::format("screenshot-{}-{}.png", stamp, n);
    return candidate;
}

}  // namespace render
