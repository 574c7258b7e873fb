#pragma once
// A level map: the list of placed track pieces, read from and written to XML.
//
//   <LevelData>
//     <FinishTime>0</FinishTime>
//     <Pieces>
//       <ps><p><x/><y/><z/></p><r><x/><y/><z/><w/><eulerAngles>...</eulerAngles></r><n>Road</n><t>0</t></ps>
//     </Pieces>
//   </LevelData>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

struct PieceData {
    engine::Vector3 position;
    // All zero when the map does not give it, as the map format's default.
    engine::Quaternion rotation{0, 0, 0, 0};
    std::optional<std::string> name;
    float transitTime = 0.0f;
};

struct LevelData {
    float totalTransitTime = 0.0f;
    std::vector<PieceData> Pieces;
};

// A map that cannot be read: the message says what and where.
class LevelFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The range a placed piece must lie in. The shipped tracks stay within a few hundred units of the
// level root; a coordinate beyond kMaxPieceCoordinate (or one that is not finite) would only break
// the physics (the broadphase cannot hold it), so such a piece is never built. A rotation is a unit
// quaternion, each component within ±1; kMaxRotationComponent leaves room for rounding in hand-written
// maps. The all-zero quaternion of a map that gives no rotation stands for no rotation.
inline constexpr float kMaxPieceCoordinate = 100000.0f;
inline constexpr float kMaxRotationComponent = 1.01f;

// The most pieces a map may hold. The longest shipped level has under 150; a map of 10,000
// loads in well under a tenth of a second and a few hundred megabytes on a phone. A bigger one
// (a generator gone wrong, a hand-edited file) is refused whole, before anything is built, so it
// can neither exhaust memory nor freeze the game for seconds while it loads.
inline constexpr size_t kMaxMapPieces = 10000;

// Why a piece lies outside that range ("position.x is 1e+30, beyond ±100000"), or nothing when it
// lies inside.
std::optional<std::string> PieceRangeProblem(const PieceData& piece);

// Throws LevelFormatError for XML that does not parse, a wrong root element, a number
// that is not a number or more than kMaxMapPieces pieces. Missing elements keep their defaults.
LevelData ParseLevelData(std::string_view xml);
// The document shape the loader reads, with numbers in their shortest exact form.
std::string WriteLevelData(const LevelData& data);
