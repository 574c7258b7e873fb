/*
 * Turns measured facts about levels into catalog entries: target times, environment, coin and
 * checkpoint counts, and names. UpdateCatalog loads the XML, matches entries to facts by id,
 * rewrites their elements and saves the whole document in one go; entries without facts keep their
 * content. It writes the name already held in LevelFacts and does not call NameFor itself.
 * Failures come back as false with a message in error.
 */
#include "Catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <sstream>
#include <vector>

#include "content/MapGenerator.h"

#include <pugixml.hpp>

#include "engine/AtomicFile.h"
#include "level/MapWriter.h"

// An autopilot time of 42 s gives 63, which rounds up to 65; 40 s gives exactly 60 and stays
// there.
float GoodTimeFor(float autopilot) {
    // Half as long again as the autopilot takes, in whole five seconds: room for a first try.
    return std::ceil(autopilot * 1.5f / 5.0f) * 5.0f;
}

// Rounds down to whole seconds: 42 s gives 40.74 and so 40.
float BestTimeFor(float autopilot) {
    // A little under the autopilot: three stars (within 10 % of it) ask for a clean, quick run.
    return std::floor(autopilot * 0.97f);
}

namespace {

// Indexed by chapter, ten levels to each, so the order here decides which levels get which
// environment.
constexpr std::array<const char*, 10> kEnvironments{"Meadow", "Canyon", "Harbour", "Desert", "Forest",
                                                    "Glacier", "Volcano", "City", "Storm", "Night"};

// How a piece reads in a level's name.
std::string PieceWords(const std::string& piece) {
    static const std::map<std::string, std::string> words{
        {"BoostPad", "Boost Pads"},      {"Crate", "Crates"},          {"Clock", "Clocks"},
        {"Barrier", "Barriers"},         {"NosTub", "Nitro"},          {"RockFall", "Rockfall"},
        {"Gate", "Gates"},               {"Elevator", "Lifts"},        {"Accident", "Barrels"},
        {"Ferry", "Ferries"},            {"FixItem", "Loose Parts"},   {"Squirrel", "Squirrels"},
        {"CrumblingSign", "Falling Signs"}, {"SurpriseArch", "Arches"}, {"Spinner", "Spinners"},
        {"LEDLamp", "Lamps"},            {"LEDChain", "Light Chains"}, {"NosBar", "Nitro Hints"},
        {"HitSparks", "Sparks"},         {"FogBank", "Fog"},           {"MountainClouds", "Clouds"},
        {"DecorationBase", "Monuments"}, {"Meteor", "Meteors"},        {"Corridor", "Corridors"},
    };
    if (auto it = words.find(piece); it != words.end()) return it->second;
    // CamelCase into words.
    std::string out;
    for (char c : piece) {
        // Each capital after the first character gets a space, so a run of capitals is split
        // letter by letter; a piece such as LEDLamp needs its entry in the table above. The cast
        // matters because isupper is undefined for negative char values.
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += ' ';
        out += c;
    }
    return out;
}

}  // namespace

std::string EnvironmentFor(int level) {
    // Levels 1 to 10 give chapter 0 and 11 starts chapter 1; the clamp keeps levels past 100 in
    // the last environment and those below 1 in the first.
    const int chapter = std::clamp((level - 1) / 10, 0, static_cast<int>(kEnvironments.size()) - 1);
    return kEnvironments[static_cast<size_t>(chapter)];
}

std::string NameFor(int level, const LevelFacts& facts, const std::string& newPiece) {
    const content::MapReport& m = facts.map;
    // A newly introduced piece names the level outright, whatever else the map contains.
    if (!newPiece.empty()) return EnvironmentFor(level) + " " + PieceWords(newPiece);
    // What the map is known for; levels take turns among what fits them.
    std::vector<std::string> fits;
    std::string mostHazard;
    int most = 0;
    // The strict comparison lets the first listed piece win a tie, and a piece with a count of
    // zero is never chosen.
    for (const std::string& piece : content::HazardPieces())
        if (auto it = m.pieces.find(piece); it != m.pieces.end() && it->second > most) {
            most = it->second;
            mostHazard = piece;
        }
    if (!mostHazard.empty()) fits.push_back(PieceWords(mostHazard));
    if (m.jumps >= 4) fits.emplace_back("Leaps");
    // Curves per 100 m: 12 curves over 1500 m make 0.8 and qualify. The length test comes first to
    // avoid dividing by zero.
    if (m.length > 0 && static_cast<float>(m.curves) * 100.0f / m.length > 0.7f) fits.emplace_back("Bends");
    if (m.pieces.count("Obstacle") && m.pieces.at("Obstacle") >= 5) fits.emplace_back("Slalom");
    if (m.length > 1500.0f) fits.emplace_back("Marathon");
    static constexpr std::array<const char*, 8> kPlain{"Run", "Dash", "Sprint", "Circuit", "Loop", "Trail", "Drive", "Rally"};
    // Guarantees at least one entry, which the modulo below needs.
    if (fits.empty()) fits.emplace_back(kPlain[static_cast<size_t>(level) % kPlain.size()]);
    // With two fitting words, level 12 takes the first and level 13 the second, so neighbours with
    // the same traits still differ.
    return EnvironmentFor(level) + " " + fits[static_cast<size_t>(level) % fits.size()];
}

bool UpdateCatalog(const std::filesystem::path& catalog, const std::map<int, LevelFacts>& levels, std::string& error) {
    pugi::xml_document doc;
    // The default flags drop comments and the XML declaration, and saving would then erase them
    // from the catalog.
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
        // A missing element goes right after its named neighbour, or at the end if that is missing
        // too. The calls below therefore run in element order, each one placing the anchor for the
        // next.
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
        // Levels 1 to 3 keep the times already in the catalog, as does a level without a positive
        // autopilot time.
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
    // The document is serialised in memory first, so the file is replaced only with complete text.
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return engine::WriteFileAtomically(catalog, out.str(), error);
}
