#pragma once
// Pictures of the screen as PNG files.

#include <filesystem>
#include <string>

#include "render/Renderer.h"

namespace render {

// Writes the picture; false with a reason when the file cannot be written.
bool WritePng(const Pixels& pixels, const std::filesystem::path& path, std::string& error);

// A new file name in `folder` for a screenshot taken now ("screenshot-20270102-000100.png",
// with "-2", "-3", ... when that name is taken).
std::filesystem::path NextScreenshotPath(const std::filesystem::path& folder);

}  // namespace render
