#pragma once
// Files that are either the old version or the new one, never half of each: the bytes go to
// a temporary file beside the target, are flushed to the disk, and the temporary file is
// renamed over the target. A failure anywhere leaves the target as it was.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` to `file`, creating or replacing it. False, with a one-line reason in
// `error`, when the file could not be written; the previous file is then intact and no
// temporary file is left behind.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error);

}  // namespace engine
