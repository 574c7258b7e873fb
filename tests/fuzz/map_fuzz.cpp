// The level map reader: any text either reads as a map or is refused with LevelFormatError, every
// piece it gives is either inside the documented range or named as outside it, and a map that was
// read writes out as a map that reads again with the same pieces.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "level/LevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    LevelData map;
    try {
        map = ParseLevelData(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const LevelFormatError&) {
        return 0;
    }
    for (const PieceData& piece : map.Pieces) {
        const bool inside = !PieceRangeProblem(piece).has_value();
        const bool finite = std::isfinite(piece.position.x) && std::isfinite(piece.position.y) &&
                            std::isfinite(piece.position.z) && std::isfinite(piece.rotation.x) &&
                            std::isfinite(piece.rotation.y) && std::isfinite(piece.rotation.z) &&
                            std::isfinite(piece.rotation.w);
        if (inside && !finite) fuzz::Broken("a piece with a number that is not finite passed the range check");
    }
    LevelData again;
    try {
        again = ParseLevelData(WriteLevelData(map));
    } catch (const LevelFormatError&) {
        fuzz::Broken("a map that was read does not read again once written");
    }
    if (again.Pieces.size() != map.Pieces.size()) fuzz::Broken("a written map lost or gained pieces");
    for (std::size_t i = 0; i < map.Pieces.size(); ++i) {
        if (again.Pieces[i].name != map.Pieces[i].name) fuzz::Broken("a written map renamed a piece");
    }
    return 0;
}
