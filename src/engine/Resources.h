#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Templates.h"

namespace engine {

// Text resources from the data folder (Paths::DataDir()).
class Resources {
public:
    // "Level/LevelInfo" reads <data>/Level/LevelInfo.xml, else .txt, else .json; the
    // name carries no extension. A missing or unreadable resource gives nullopt and
    // logs nothing, because each caller writes its own message. Names come partly from
    // level files, so a name that could leave the data folder (absolute, or with a
    // ".." part) is treated as missing.
    static std::optional<std::string> LoadText(std::string_view name);

    // Text registered in memory wins over the files, until ClearOverrides (tests).
    static void SetTextOverride(std::string name, std::string text);
    static void ClearOverrides();

    // The template registered under this path ("GameItem/Coin"), or null.
    static const Template* LoadTemplate(std::string_view path) { return Templates::Load(path); }

    // Whether the name stays inside the data folder.
    static bool IsSafeName(std::string_view name);
};

}  // namespace engine
