/*
 * Decides where the game reads its data and keeps its saves. Each Resolve method walks a list of
 * candidates, from the command line through the environment to a built-in place, and returns the
 * first that applies. The chosen folders sit in one shared state behind a mutex: the Set methods
 * store them, and the getters resolve a folder themselves when none was set.
 */
#include "engine/Paths.h"

#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include "engine/Log.h"

#ifndef KESTROVA_SOURCE_DATA_DIR
#define KESTROVA_SOURCE_DATA_DIR ""
#endif
#ifndef KESTROVA_INSTALL_DATA_DIR
#define KESTROVA_INSTALL_DATA_DIR "/usr/local/share/kestrova/data"
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

struct PathsState {
    std::mutex mutex;
    std::optional<fs::path> dataDir;
    std::optional<fs::path> saveDir;
};

PathsState& State() {
    static PathsState state;
    return state;
}

// An unset and an empty variable mean the same: nothing chosen.
std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

// A relative folder is taken against the working directory at start-up, so a later
// change of directory cannot move the saves.
fs::path Absolute(const fs::path& path) {
    // From /opt/game, ../saves/./a becomes /opt/saves/a. The dots are folded as text, without
    // following symbolic links; if the path cannot be made absolute, it comes back as given.
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal();
}

std::optional<fs::path> HomeDir() {
    if (auto home = Environment("HOME")) {
        return fs::path(*home);
    }
    // The user database is asked only when HOME is unset or empty. A later look-up may overwrite
    // the entry, so its folder is copied at once.
    if (const passwd* entry = getpwuid(getuid());
        entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir) {
        return fs::path(entry->pw_dir);
    }
    return std::nullopt;
}

}  // namespace

fs::path Paths::ResolveDataDir(const std::optional<fs::path>& commandLine) {
    if (commandLine && !commandLine->empty()) {
        return Absolute(*commandLine);
    }
    if (auto fromEnvironment = Environment("KESTROVA_DATA")) {
        return Absolute(*fromEnvironment);
    }
    const fs::path sourceData{KESTROVA_SOURCE_DATA_DIR};
    std::error_code error;
    // With an error code passed in, a failed look-up counts as false instead of throwing, so a
    // missing source tree leads on to the installed folder, which is returned unchecked.
    if (!sourceData.empty() && fs::is_directory(sourceData, error)) {
        return sourceData;
    }
    return fs::path{KESTROVA_INSTALL_DATA_DIR};
}

fs::path Paths::ResolveSaveDir(const std::optional<fs::path>& commandLine) {
    fs::path dir;
    if (commandLine && !commandLine->empty()) {
        dir = Absolute(*commandLine);
    } else if (auto fromEnvironment = Environment("KESTROVA_SAVE_DIR")) {
        dir = Absolute(*fromEnvironment);
    } else if (auto dataHome = Environment("XDG_DATA_HOME"); dataHome && fs::path(*dataHome).is_absolute()) {
        // A relative XDG_DATA_HOME is invalid and must be ignored.
        dir = fs::path(*dataHome) / "kestrova";
    } else if (auto home = HomeDir()) {
        dir = *home / ".local" / "share" / "kestrova";
    } else {
        dir = Absolute("kestrova-save");
        Debug::LogWarning(fmt::format("No home folder found; saving in {}", dir.string()));
    }

    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        Debug::LogError(fmt::format("Cannot create the save folder {}: {}", dir.string(), error.message()));
    } else if (!fs::is_directory(dir, error)) {
        Debug::LogError(fmt::format("The save folder {} is not a folder", dir.string()));
    }
    return dir;
}

void Paths::SetDataDir(fs::path dir) {
    PathsState& state = State();
    std::lock_guard lock(state.mutex);
    state.dataDir = std::move(dir);
}

const fs::path& Paths::DataDir() {
    PathsState& state = State();
    std::lock_guard lock(state.mutex);
    // The lock is held while resolving, so threads arriving together share one result.
    // ResolveDataDir must not call DataDir, since the mutex is not recursive.
    if (!state.dataDir) {
        state.dataDir = ResolveDataDir(std::nullopt);
    }
    return *state.dataDir;
}

void Paths::SetSaveDir(fs::path dir) {
    PathsState& state = State();
    std::lock_guard lock(state.mutex);
    state.saveDir = std::move(dir);
}

const fs::path& Paths::SaveDir() {
    PathsState& state = State();
    std::lock_guard lock(state.mutex);
    // Resolving may create folders and write to the log with the lock held, so logging must not
    // call back into these getters or setters: they would wait on the same mutex.
    if (!state.saveDir) {
        state.saveDir = ResolveSaveDir(std::nullopt);
    }
    return *state.saveDir;
}

}  // namespace engine
