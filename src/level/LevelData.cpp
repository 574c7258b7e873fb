/*
 * Turns map XML into a list of track pieces and back, and checks whether a piece lies in the
 * buildable range. Parsing stops at the first problem by throwing LevelFormatError, so a caller
 * gets a whole map or none. It does not apply the range check: a piece with a huge or infinite
 * coordinate parses, and PieceRangeProblem has to be asked before it is built. Each rotation is
 * written both as a quaternion and as Euler angles, and the angles win on reading.
 */
#include "level/LevelData.h"

#include "level/MapWriter.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <utility>
#include <pugixml.hpp>
#include <sstream>

namespace {

// Uses from_chars, which ignores the locale, so a decimal point works under any system language.
// It accepts neither leading blanks nor a plus sign, hence the trimming: " +1.5 " becomes "1.5".
// It does accept "inf" and "nan", which PieceRangeProblem rejects later for positions and
// rotations.
float ParseFloat(const pugi::xml_node& node) {
    std::string text = node.child_value();
    // Surrounding white space is allowed, as XML readers allow it.
    size_t b = text.find_first_not_of(" \t\r\n");
    size_t e = text.find_last_not_of(" \t\r\n");
    std::string_view v = b == std::string::npos ? std::string_view{} : std::string_view(text).substr(b, e - b + 1);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    float out = 0.0f;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // The end pointer must reach the end of the text, or "1.5x" would pass as 1.5. An empty
    // element and a number too large for a float, such as 1e50, are errors too.
    if (v.empty() || ec != std::errc() || ptr != v.data() + v.size()) {
        throw LevelFormatError(fmt::format("'{}' in element <{}> is not a number", text, node.name()));
    }
    return out;
}

// Reads an optional numeric child, keeping `value` when the child is absent.
void ReadFloat(const pugi::xml_node& parent, const char* name, float& value) {
    // Only an absent element keeps the default; one that is present but empty throws.
    if (pugi::xml_node n = parent.child(name)) value = ParseFloat(n);
}

// Infinities and not-a-number as the platform's XML serialiser spells them.
std::string Num(float f) { return FormatMapNumber(f); }

}  // namespace

// Reports the first offending component, positions before rotations.
std::optional<std::string> PieceRangeProblem(const PieceData& piece) {
    // The finite test is needed because a comparison with not-a-number is false and would let it
    // through. The limit itself is allowed: 100000 passes.
    const auto outside = [](float value, float limit) { return !std::isfinite(value) || std::fabs(value) > limit; };
    const std::pair<const char*, float> position[] = {
        {"position.x", piece.position.x}, {"position.y", piece.position.y}, {"position.z", piece.position.z}};
    for (const auto& [what, value] : position) {
        if (outside(value, kMaxPieceCoordinate))
            return fmt::format("{} is {}, beyond ±{}", what, value, kMaxPieceCoordinate);
    }
    const std::pair<const char*, float> rotation[] = {{"rotation.x", piece.rotation.x},
                                                      {"rotation.y", piece.rotation.y},
                                                      {"rotation.z", piece.rotation.z},
                                                      {"rotation.w", piece.rotation.w}};
    // Each component is bounded on its own and the length is not checked, so the all-zero default
    // rotation passes.
    for (const auto& [what, value] : rotation) {
        if (outside(value, kMaxRotationComponent))
            return fmt::format("{} is {}, beyond ±{}", what, value, kMaxRotationComponent);
    }
    return std::nullopt;
}

LevelData ParseLevelData(std::string_view xml) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        throw LevelFormatError(fmt::format("the map is not valid XML ({} at offset {})", parsed.description(),
                                           parsed.offset));
    }
    pugi::xml_node root = doc.child("LevelData");
    if (!root) throw LevelFormatError("the map has no <LevelData> root element");

    LevelData data;
    ReadFloat(root, "FinishTime", data.totalTransitTime);
    // A missing Pieces element yields a null node with no children, so such a map loads as an
    // empty track instead of failing.
    for (pugi::xml_node ps : root.child("Pieces").children("ps")) {
        // Tested before the piece is read, so exactly 10000 pieces load and the next one throws.
        if (data.Pieces.size() == kMaxMapPieces)
            throw LevelFormatError(fmt::format("the map has more than {} pieces, the most a map may hold", kMaxMapPieces));
        PieceData piece;
        if (pugi::xml_node p = ps.child("p")) {
            ReadFloat(p, "x", piece.position.x);
            ReadFloat(p, "y", piece.position.y);
            ReadFloat(p, "z", piece.position.z);
        }
        if (pugi::xml_node r = ps.child("r")) {
            // These are parsed even when Euler angles follow, so a malformed w fails the map
            // although the angles then replace the whole quaternion.
            ReadFloat(r, "x", piece.rotation.x);
            ReadFloat(r, "y", piece.rotation.y);
            ReadFloat(r, "z", piece.rotation.z);
            ReadFloat(r, "w", piece.rotation.w);
            // The same orientation again as Euler angles; it is applied last.
            if (pugi::xml_node e = r.child("eulerAngles")) {
                engine::Vector3 euler;
                ReadFloat(e, "x", euler.x);
                ReadFloat(e, "y", euler.y);
                ReadFloat(e, "z", euler.z);
                piece.rotation = engine::Quaternion::Euler(euler);
            }
        }
        // An absent name stays unset while an empty element gives an empty string; WriteLevelData
        // keeps the two apart.
        if (pugi::xml_node n = ps.child("n")) piece.name = std::string(n.child_value());
        ReadFloat(ps, "t", piece.transitTime);
        data.Pieces.push_back(std::move(piece));
    }
    return data;
}

std::string WriteLevelData(const LevelData& data) {
    pugi::xml_document doc;
    // Appended before the root because an XML declaration has to open the document.
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("LevelData");
    root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    // The temporary string lives until the end of the statement and pugixml copies the text, so
    // passing c_str() here and below leaves no dangling pointer.
    root.append_child("FinishTime").text() = Num(data.totalTransitTime).c_str();
    pugi::xml_node pieces = root.append_child("Pieces");
    for (const PieceData& piece : data.Pieces) {
        pugi::xml_node ps = pieces.append_child("ps");
        pugi::xml_node p = ps.append_child("p");
        p.append_child("x").text() = Num(piece.position.x).c_str();
        p.append_child("y").text() = Num(piece.position.y).c_str();
        p.append_child("z").text() = Num(piece.position.z).c_str();
        pugi::xml_node r = ps.append_child("r");
        r.append_child("x").text() = Num(piece.rotation.x).c_str();
        r.append_child("y").text() = Num(piece.rotation.y).c_str();
        r.append_child("z").text() = Num(piece.rotation.z).c_str();
        r.append_child("w").text() = Num(piece.rotation.w).c_str();
        // Derived from the quaternion so that both forms describe the same orientation.
        // ParseLevelData rebuilds the rotation from these angles, so a saved and reloaded piece
        // may differ from the original by rounding.
        engine::Vector3 e = piece.rotation.eulerAngles();
        pugi::xml_node eu = r.append_child("eulerAngles");
        eu.append_child("x").text() = Num(e.x).c_str();
        eu.append_child("y").text() = Num(e.y).c_str();
        eu.append_child("z").text() = Num(e.z).c_str();
        if (piece.name) ps.append_child("n").text() = piece.name->c_str();
        ps.append_child("t").text() = Num(piece.transitTime).c_str();
    }
    std::ostringstream out;
    // The encoding must match the one named in the declaration above.
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}
