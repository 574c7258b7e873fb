/*
 * Finds text by name, first among texts registered in memory and then as a file under the data
 * folder. The registered texts sit in one map behind one mutex, which the lookup and both methods
 * that change the map take. The disk is read with the mutex released, after the name has been
 * checked.
 */
#include "engine/Resources.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>

#include "engine/Paths.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// std::less<> lets LoadText search with a string_view, without building a std::string for the
// lookup.
struct ResourcesState {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> overrides;
};

ResourcesState& State() {
    static ResourcesState state;
    return state;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

bool Resources::IsSafeName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return false;
    }
    // Both slashes count as separators: a name written on another system must not slip
    // a "..\" past the check.
    if (name.front() == '/' || name.front() == '\\') {
        return false;
    }
    if (name.size() >= 2 && name[1] == ':') {
        return false;  // "C:..." drive names
    }
    // Refuses a part only when the whole of it is "..": "a/../b" fails at its second part, while
    // "a..b" is a single part and passes. A trailing slash ends on an empty part, which passes
    // too.
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = name.find_first_of("/\\", start);
        const std::string_view part =
            name.substr(start, end == std::string_view::npos ? name.size() - start : end - start);
        if (part == "..") {
            return false;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return !fs::path(name).is_absolute();
}

// Registered texts are looked up before the name check, so an override may use a name that
// IsSafeName refuses.
std::optional<std::string> Resources::LoadText(std::string_view name) {
    {
        ResourcesState& state = State();
        std::lock_guard lock(state.mutex);
        if (auto found = state.overrides.find(name); found != state.overrides.end()) {
            return found->second;
        }
    }
    if (!IsSafeName(name)) {
        return std::nullopt;
    }
    const fs::path base = Paths::DataDir() / fs::path(name);
    static constexpr std::array<std::string_view, 3> kExtensions{".xml", ".txt", ".json"};
    for (std::string_view extension : kExtensions) {
        fs::path candidate = base;
        // += appends to the whole name, so "Level/a.b" becomes "Level/a.b.xml"; replace_extension
        // would drop the ".b".
        candidate += extension;
        std::error_code error;
        // The first file that is there is the resource; an unreadable one is not
        // replaced by a namesake with another extension.
        if (fs::is_regular_file(candidate, error)) {
            return ReadWholeFile(candidate);
        }
    }
    return std::nullopt;
}

void Resources::SetTextOverride(std::string name, std::string text) {
    ResourcesState& state = State();
    std::lock_guard lock(state.mutex);
    state.overrides.insert_or_assign(std::move(name), std::move(text));
}

void Resources::ClearOverrides() {
    ResourcesState& state = State();
    std::lock_guard lock(state.mutex);
    state.overrides.clear();
}

}  // namespace engine
