/*
 * Reads the level catalog from XML into LevelModel records. GetListLevel loads the resource text
 * and hands it to ParseLevelInfo, which looks up each child element of a level in kFields;
 * ReadField then chooses the parser by the type of the member that the row points to. A bad value
 * costs only its own field, while malformed XML or a wrong root costs the whole list. Nothing is
 * kept between calls, so GetLevel parses the entire catalog to return one level.
 */
#include "core/LevelHelper.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

constexpr std::string_view kCatalogResource = "Level/LevelInfo";

// The result is a view into the caller's text. Blank input gives an empty view, which the number
// and boolean parsers reject.
std::string_view TrimXmlSpace(std::string_view text) {
    constexpr std::string_view space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

// Numbers are written in the invariant form of the XML serialiser: an optional sign, decimal
// digits, "." for decimals and an exponent; floats may also be INF, -INF or NaN.
std::string_view DropPlus(std::string_view text) {
    // std::from_chars accepts a minus sign but no plus, so "+5" is cut to "5". "+-5" keeps its
    // plus and therefore fails, where cutting it would let it pass as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

template <class Integer>
std::optional<Integer> ParseInteger(std::string_view text) {
    text = DropPlus(TrimXmlSpace(text));
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // from_chars stops at the first character it cannot use: "12abc" yields 12 with the end short
    // of the text, so the end is checked too. A number too large for the type arrives as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view text) {
    text = TrimXmlSpace(text);
    // The three words are matched before the character check below, which would refuse their
    // letters. "+INF" is refused, since its plus is dropped only after this point.
    if (text == "INF") return std::numeric_limits<float>::infinity();
    if (text == "-INF") return -std::numeric_limits<float>::infinity();
    if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
    text = DropPlus(text);
    // from_chars would also take "inf" and "nan" spelled in other ways, which the format does not.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
        return std::nullopt;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Also refuses a number beyond the range of float, such as 1e50.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The match is case-sensitive: "True" gives no value, and the field keeps its default.
std::optional<bool> ParseBool(std::string_view text) {
    text = TrimXmlSpace(text);
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return std::nullopt;
}

using MemberPointer = std::variant<std::int32_t LevelModel::*, std::int64_t LevelModel::*,
                                   float LevelModel::*, bool LevelModel::*, NullableString LevelModel::*>;

// The type of the member selects the parser in ReadField. A member of a new type needs an
// alternative in MemberPointer and a branch there, or it falls through to the whole-number parser.
struct CatalogField {
    std::string_view element;
    MemberPointer member;
};

// The element name of each member; the nine oldest members have short names.
const std::array<CatalogField, 22> kFields{{
    {"i", &LevelModel::levelId},
    {"n", &LevelModel::levelName},
    {"gt", &LevelModel::goodTime},
    {"bt", &LevelModel::bestTime},
    {"env", &LevelModel::environment},
    {"ccc", &LevelModel::collectibleCoinCount},
    {"scc", &LevelModel::successCoinCount},
    {"pcc", &LevelModel::perfectCoinCount},
    {"cpc", &LevelModel::checkPointCount},
    {"levelSource", &LevelModel::levelSource},
    {"levelTime", &LevelModel::levelTime},
    {"baseGold", &LevelModel::baseGold},
    {"totalGold", &LevelModel::totalGold},
    {"collectedCoin", &LevelModel::collectedCoin},
    {"currentTime", &LevelModel::currentTime},
    {"star", &LevelModel::star},
    {"currentStar", &LevelModel::currentStar},
    {"firstTime", &LevelModel::firstTime},
    {"unlock", &LevelModel::unlock},
    {"current", &LevelModel::current},
    {"x2Coin", &LevelModel::x2Coin},
    {"magnet", &LevelModel::magnet},
}};

// Returns null for an unknown element, which ParseLevelInfo takes as the sign to skip it.
const CatalogField* FindField(std::string_view element) {
    for (const CatalogField& field : kFields) {
        if (field.element == element) return &field;
    }
    return nullptr;
}

// The entry is the 1-based position in the document, not the level id, because the id itself may
// be the value that failed.
void LogBadValue(std::size_t entry, std::string_view element, std::string_view text,
                 std::string_view expected) {
    engine::Debug::LogError("Level catalog: <" + std::string(element) + "> of level entry " +
                            std::to_string(entry) + " is \"" + std::string(text) + "\", not " +
                            std::string(expected) + "; the level keeps its default");
}

void ReadField(LevelModel& level, const CatalogField& field, const pugi::xml_node& node, std::size_t entry) {
    // An element without text gives "" here: a valid string, but a logged error for a number or
    // boolean.
    const std::string_view text = node.text().get();
    std::visit(
        [&](auto pointer) {
            using Member = std::remove_reference_t<decltype(level.*pointer)>;
            // The lambda is compiled once per member type, and if constexpr drops the branches
            // whose assignment would not compile for that type.
            if constexpr (std::is_same_v<Member, NullableString>) {
                // A nil element is a text that was null when written, which is not the same as "".
                const bool nil = std::string_view(node.attribute("xsi:nil").value()) == "true";
                // Strings keep their surrounding spaces, unlike numbers and booleans, which are
                // trimmed.
                level.*pointer = nil ? NullableString() : NullableString(std::string(text));
            } else if constexpr (std::is_same_v<Member, bool>) {
                if (auto value = ParseBool(text))
                    level.*pointer = *value;
                else
                    LogBadValue(entry, field.element, text, "true or false");
            } else if constexpr (std::is_same_v<Member, float>) {
                if (auto value = ParseFloat(text))
                    level.*pointer = *value;
                else
                    LogBadValue(entry, field.element, text, "a number");
            } else {
                // Parsing straight into the member's own type checks its range: 3000000000 is
                // refused for a 32-bit member and accepted for a 64-bit one.
                if (auto value = ParseInteger<Member>(text))
                    level.*pointer = *value;
                else
                    LogBadValue(entry, field.element, text, "a whole number");
            }
        },
        field.member);
}

}  // namespace

LevelInfoData LevelHelper::ParseLevelInfo(std::string_view xml) {
    LevelInfoData data;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        engine::Debug::LogError(std::string("Level catalog is not valid XML: ") + parsed.description() +
                                " at offset " + std::to_string(parsed.offset));
        return data;
    }
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "Levels") {
        engine::Debug::LogError("Level catalog: the root element is <" + std::string(root.name()) +
                                ">, expected <Levels>");
        return data;
    }
    std::size_t entry = 0;
    // A missing LevelInfoElements gives a null node with no children, so the loop is skipped and
    // the empty list is logged below.
    for (const pugi::xml_node info : root.child("LevelInfoElements").children("LevelInfo")) {
        ++entry;
        // A fresh object for each entry, so that no value carries over from the level before.
        LevelModel level;
        // Later duplicates win, and unknown elements are skipped, as the serialiser that wrote
        // earlier catalogs does.
        for (const pugi::xml_node child : info.children()) {
            if (child.type() != pugi::node_element) continue;
            if (const CatalogField* field = FindField(child.name())) ReadField(level, *field, child, entry);
        }
        // Other code treats ids as positions: SetLevelData compares levelId with the size of the
        // list to see whether a next level exists, and MergeLevelCatalog pairs saved and catalog
        // levels by index. With 40 levels, id 40 must be the last. A misnumbered entry is still
        // added.
        if (level.levelId != static_cast<std::int32_t>(entry)) {
            engine::Debug::LogWarning("Level catalog: level entry " + std::to_string(entry) + " has id " +
                                      std::to_string(level.levelId) +
                                      "; levels must be numbered 1 to N in order");
        }
        data.LevelInfoElements.push_back(std::move(level));
    }
    if (data.LevelInfoElements.empty()) engine::Debug::LogError("Level catalog lists no levels");
    return data;
}

RecordList<LevelModel> LevelHelper::GetListLevel() {
    const std::optional<std::string> text = engine::Resources::LoadText(kCatalogResource);
    // A missing resource ends in the same empty list as an unreadable one; MergeLevelCatalog then
    // keeps the saved levels.
    if (!text) {
        engine::Debug::LogError("Level catalog \"" + std::string(kCatalogResource) + "\" not found");
        return {};
    }
    return std::move(ParseLevelInfo(*text).LevelInfoElements);
}

LevelModel LevelHelper::GetLevel(int _levelId) {
    RecordList<LevelModel> levels = GetListLevel();
    for (const LevelModel& level : levels) {
        if (level.levelId == _levelId) return level;
    }
    // An empty catalog has been logged already; a default level keeps the caller going.
    if (levels.empty()) return LevelModel();
    // The id is unknown here: asking for 41 in a catalog numbered 1 to 40 gives level 1.
    return levels.front();
}
