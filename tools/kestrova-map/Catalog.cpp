#include "Catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <sstream>

#include <pugixml.hpp>

#include "engine/AtomicFile.h"
#include "level/MapWriter.h"

float GoodTimeFor(float autopilot) {
    // Half as long again as the autopilot takes, in whole five seconds: room for a first try.
    return std::ceil(autopilot * 1.5f / 5.0f) * 5.0f;
}

float BestTimeFor(float autopilot) {
    // A little under the autopilot: three stars (within 10 % of it) ask for a clean, quick run.
    return std::floor(autopilot * 0.97f);
}

namespace {

constexpr std::array<const char*, 10> kEnvironments{"Meadow", "Canyon", "Harbour", "Desert", "Forest",
                                                    "Glacier", "Volcano", "City", "Storm", "Night"};

// How a piece reads in a level's name.
std::string PieceWords(const std::string& piece) {
    static const std::map<std::string, std::string> words{
        {"Accelerator", "Boost Pads"}, {"BoostPad", "Boost Pads"},   {"RockFall", "Rockfall"},
        {"Crate", "Crates"},           {"CrateStack", "Crates"},     {"Barrier", "Barriers"},
        {"Elevator", "Lifts"},         {"HorizontalElevator", "Ferries"}, {"Gate", "Gates"},
        {"Clock", "Clocks"},           {"Timer", "Clocks"},          {"NosTub", "Nitro"},
        {"Lamp", "Lights"},            {"LEDNode", "Lights"},        {"Squirrel", "Squirrels"},
    };
    if (auto it = words.find(piece); it != words.end()) return it->second;
    // CamelCase into words.
    std::string out;
    for (char c : piece) {
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += ' ';
        out += c;
    }
    return out;
}

}  // namespace

std::string EnvironmentFor(int level) {
    const int chapter = std::clamp((level - 1) / 10, 0, static_cast<int>(kEnvironments.size()) - 1);
    return kEnvironments[static_cast<size_t>(chapter)];
}

std::string NameFor(int level, const LevelFacts& facts, const std::string& newPiece) {
    const content::MapReport& m = facts.map;
    std::string word;
    if (!newPiece.empty())
        word = PieceWords(newPiece);
    else if (m.jumps >= 4)
        word = "Leaps";
    else if (m.length > 0 && static_cast<float>(m.curves) * 100.0f / m.length > 1.0f)
        word = "Bends";
    else if (m.pieces.count("Obstacle") && m.pieces.at("Obstacle") >= 6)
        word = "Slalom";
    else if (m.length > 1200.0f)
        word = "Marathon";
    else {
        static constexpr std::array<const char*, 4> kPlain{"Run", "Dash", "Sprint", "Circuit"};
        word = kPlain[static_cast<size_t>(level) % kPlain.size()];
    }
    return EnvironmentFor(level) + " " + word;
}

bool UpdateCatalog(const std::filesystem::path& catalog, const std::map<int, LevelFacts>& levels, std::string& error) {
    pugi::xml_document doc;
    const unsigned flags = pugi::parse_default | pugi::parse_comments | pugi::parse_declaration;
    if (pugi::xml_parse_result parsed = doc.load_file(catalog.c_str(), flags); !parsed) {
        error = fmt::format("cannot read the catalog {}: {}", catalog.string(), parsed.description());
        return false;
    }
    pugi::xml_node list = doc.child("Levels").child("LevelInfoElements");
    if (!list) {
        error = fmt::format("{} is not a level catalog (no <Levels><LevelInfoElements>)", catalog.string());
        return false;
    }
    // Element order as the catalog's own: short names first.
    auto set = [](pugi::xml_node entry, const char* element, const std::string& value, const char* after) {
        pugi::xml_node node = entry.child(element);
        if (!node) {
            pugi::xml_node anchor = entry.child(after);
            node = anchor ? entry.insert_child_after(element, anchor) : entry.append_child(element);
        }
        node.text() = value.c_str();
    };
    for (pugi::xml_node entry : list.children("LevelInfo")) {
        const int id = entry.child("i").text().as_int();
        auto it = levels.find(id);
        if (it == levels.end()) continue;
        const LevelFacts& f = it->second;
        if (!f.name.empty()) set(entry, "n", f.name, "i");
        if (id > 3 && f.autopilotTime > 0.0f) {
            set(entry, "gt", FormatMapNumber(GoodTimeFor(f.autopilotTime)), "n");
            set(entry, "bt", FormatMapNumber(BestTimeFor(f.autopilotTime)), "gt");
        }
        set(entry, "env", EnvironmentFor(id), "bt");
        set(entry, "ccc", std::to_string(f.map.coins), "env");
        set(entry, "scc", std::to_string(f.map.coins / 2), "ccc");
        set(entry, "pcc", std::to_string(f.map.coins), "scc");
        set(entry, "cpc", std::to_string(f.map.checkpoints), "pcc");
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return engine::WriteFileAtomically(catalog, out.str(), error);
}
