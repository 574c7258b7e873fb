#pragma once

#include <filesystem>
#include <optional>

namespace engine {

// Where the game's data (level catalog, maps, default settings) and the player's
// saves live.
class Paths {
public:
    // The data folder: the command line's if given, then the environment's
    // KESTROVA_DATA, then the source tree's data/ when it exists (a developer build
    // run from anywhere), then the installed data folder.
    static std::filesystem::path ResolveDataDir(const std::optional<std::filesystem::path>& commandLine);

    // The save folder: the command line's if given, then KESTROVA_SAVE_DIR, then
    // $XDG_DATA_HOME/kestrova, then ~/.local/share/kestrova. The folder is created
    // when missing; when that fails the error is logged and the path is still
    // returned, so opening the preferences store there reports the failure.
    static std::filesystem::path ResolveSaveDir(const std::optional<std::filesystem::path>& commandLine);

    // The folders in use. Until set they are resolved on first use without a command
    // line. The references stay valid until the next Set call.
    static void SetDataDir(std::filesystem::path dir);
    static const std::filesystem::path& DataDir();
    static void SetSaveDir(std::filesystem::path dir);
    static const std::filesystem::path& SaveDir();
};

}  // namespace engine
