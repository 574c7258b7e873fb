#include "level/MapWriter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <cmath>

#include "engine/AtomicFile.h"

std::string FormatMapNumber(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    return fmt::format("{}", value);
}

std::string TemplateNameOf(std::string_view objectName) {
    // Every match of the pattern (\(+\w+\)) goes: one or more "(", one or more word
    // characters, then ")", the suffixes copies and instances get; matches are found left to
    // right without overlapping, as a regular-expression replace finds them.
    const auto word = [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; };
    std::string name;
    size_t i = 0;
    while (i < objectName.size()) {
        if (objectName[i] == '(') {
            size_t j = i;
            while (j < objectName.size() && objectName[j] == '(') ++j;
            size_t k = j;
            while (k < objectName.size() && word(static_cast<unsigned char>(objectName[k]))) ++k;
            if (k > j && k < objectName.size() && objectName[k] == ')') {
                i = k + 1;
                continue;
            }
        }
        name += objectName[i++];
    }
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(name.begin(), name.end(), space);
    auto e = std::find_if_not(name.rbegin(), name.rend(), space).base();
    return b < e ? std::string(b, e) : std::string();
}

LevelData SortPieces(LevelData rawData) {
    engine::Vector3 reference{0, 0, 0};
    for (const PieceData& p : rawData.Pieces)
        if (p.name && *p.name == "StartLine") {
            reference = p.position;
            break;
        }
    // A piece at a position that is not a number goes last, so the order stays an order.
    auto distance = [&](const PieceData& p) {
        const float d = engine::Vector3::Distance(p.position, reference);
        return std::isnan(d) ? std::numeric_limits<float>::infinity() : d;
    };
    std::stable_sort(rawData.Pieces.begin(), rawData.Pieces.end(),
                     [&](const PieceData& a, const PieceData& b) { return distance(a) < distance(b); });
    return rawData;
}

std::filesystem::path MapFilePath(const std::filesystem::path& dataDir, int level) {
    return dataDir / "Level" / ("Level" + std::to_string(level) + ".xml");
}

bool SaveMapFile(const LevelData& data, const std::filesystem::path& file, std::string& error) {
    std::string text;
    try {
        text = WriteLevelData(data);
    } catch (const std::exception& ex) {
        error = ex.what();
        return false;
    }
    return engine::WriteFileAtomically(file, text, error);
}
