// kestrova-map: make and check level maps with the game's own loader and writer.
//
//   kestrova-map generate --difficulty D [--seed S] [--out FILE]   a map for level D (stdout without --out)
//   kestrova-map check MAP...                                      what each map holds; exit 1 if one is broken
//   kestrova-map stats MAP...                                      one JSON line per map
//   kestrova-map catalog --catalog FILE --maps DIR [--times FILE]  fit the level catalog to the maps
//
// A map is broken when a car cannot play it: no start or finish line, a piece the game does
// not know, road pieces on top of each other, a gap no car can cross. Bad input (a missing
// file, a file that is not a map, a bad option) prints one line and exits with 2.

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Catalog.h"
#include "content/Content.h"
#include "content/MapCheck.h"
#include "content/MapGenerator.h"
#include "engine/Log.h"
#include "level/LevelData.h"
#include "level/MapWriter.h"

namespace {

constexpr int kBroken = 1;
constexpr int kBadInput = 2;

struct Failure {
    int code;
    std::string message;
};

LevelData ReadMap(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Failure{kBadInput, fmt::format("{}: cannot read the file", file)};
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return ParseLevelData(text.str());
    } catch (const LevelFormatError& ex) {
        throw Failure{kBadInput, fmt::format("{}: not a level map: {}", file, ex.what())};
    }
}

std::string PieceList(const content::MapReport& r) {
    std::string out;
    for (const auto& [name, count] : r.pieces) out += fmt::format("{}{} {}", out.empty() ? "" : ", ", name, count);
    return out;
}

int Generate(int difficulty, std::uint64_t seed, const std::string& out) {
    LevelData map;
    try {
        map = content::GenerateMap(seed, content::RecipeFor(difficulty));
    } catch (const std::exception& ex) {
        throw Failure{kBroken, ex.what()};
    }
    const content::MapReport report = content::CheckMap(map);
    if (!report.ok()) throw Failure{kBroken, fmt::format("the generated map is broken: {}", report.faults.front())};
    if (out.empty()) {
        std::cout << WriteLevelData(map);
        return 0;
    }
    std::string error;
    if (!SaveMapFile(map, out, error)) throw Failure{kBadInput, error};
    std::printf("%s: %zu pieces, road %.0f m, %d curves, %d jumps, %d coins, %d checkpoints\n", out.c_str(),
                map.Pieces.size(), report.length, report.curves, report.jumps, report.coins, report.checkpoints);
    return 0;
}

int Check(const std::vector<std::string>& files) {
    // Every map is read first: one that cannot be read at all is bad input.
    std::vector<LevelData> maps;
    for (const std::string& f : files) maps.push_back(ReadMap(f));
    int status = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const content::MapReport r = content::CheckMap(maps[i]);
        std::printf("%s: %s: %zu pieces (%s), road %.0f m, start line %s, finish line %s\n", files[i].c_str(),
                    r.ok() ? "ok" : "broken", maps[i].Pieces.size(), PieceList(r).c_str(), r.length,
                    r.hasStart ? "yes" : "no", r.hasFinish ? "yes" : "no");
        for (const std::string& fault : r.faults) std::printf("%s: %s\n", files[i].c_str(), fault.c_str());
        if (!r.ok()) status = kBroken;
    }
    return status;
}

nlohmann::json StatsOf(const std::string& file, const LevelData& map) {
    const content::MapReport r = content::CheckMap(map);
    nlohmann::json pieces = nlohmann::json::object();
    for (const auto& [name, count] : r.pieces) pieces[name] = count;
    return {{"map", file},     {"ok", r.ok()},         {"pieces", pieces},       {"roadPieces", r.roadPieces},
            {"length", r.length}, {"curves", r.curves}, {"jumps", r.jumps},       {"coins", r.coins},
            {"checkpoints", r.checkpoints}, {"faults", r.faults}};
}

int Stats(const std::vector<std::string>& files) {
    std::vector<LevelData> maps;
    for (const std::string& f : files) maps.push_back(ReadMap(f));
    for (size_t i = 0; i < files.size(); ++i) std::printf("%s\n", StatsOf(files[i], maps[i]).dump().c_str());
    return 0;
}

// Measured times: the level runs' summary lines, {"level":n,"result":"finished","time":t,...}.
std::map<int, float> ReadTimes(const std::string& file) {
    std::map<int, float> times;
    if (file.empty()) return times;
    std::ifstream in(file);
    if (!in) throw Failure{kBadInput, fmt::format("{}: cannot read the file", file)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("level") || !j.contains("time") ||
            !j["level"].is_number_integer() || !j["time"].is_number())
            throw Failure{kBadInput, fmt::format("{}:{}: not a level run summary", file, number)};
        if (j.value("result", "") != "finished")
            throw Failure{kBadInput, fmt::format("{}:{}: level {} was not finished", file, number, j["level"].get<int>())};
        times[j["level"].get<int>()] = j["time"].get<float>();
    }
    return times;
}

int Catalog(const std::string& catalog, const std::string& mapsDir, const std::string& timesFile) {
    const std::map<int, float> times = ReadTimes(timesFile);
    std::map<int, LevelFacts> levels;
    std::set<std::string> seen;
    std::map<std::string, int> names;
    for (int level = 1;; ++level) {
        const std::string file = fmt::format("{}/Level{}.xml", mapsDir, level + 2);
        if (!std::ifstream(file)) break;
        LevelFacts facts;
        facts.map = content::CheckMap(ReadMap(file));
        if (!facts.map.ok()) throw Failure{kBroken, fmt::format("{}: {}", file, facts.map.faults.front())};
        if (auto t = times.find(level); t != times.end()) facts.autopilotTime = t->second;
        // The first level to use a hazard or prop is named after it.
        std::string newPiece;
        for (const std::string& piece : content::HazardPieces())
            if (facts.map.pieces.count(piece) && !seen.count(piece)) {
                if (newPiece.empty()) newPiece = piece;
                seen.insert(piece);
            }
        if (level > 3) {
            // A name met before gets a number: "Night Leaps II".
            static constexpr const char* kNumbers[] = {"", " II", " III", " IV", " V", " VI", " VII", " VIII"};
            const std::string base = NameFor(level, facts, newPiece);
            const int seenBefore = names[base]++;
            facts.name = base + (seenBefore < 8 ? kNumbers[seenBefore] : " " + std::to_string(seenBefore + 1));
        }
        levels[level] = std::move(facts);
    }
    if (levels.empty()) throw Failure{kBadInput, fmt::format("{}: no maps Level3.xml, Level4.xml, ...", mapsDir)};
    std::string error;
    if (!UpdateCatalog(catalog, levels, error)) throw Failure{kBadInput, error};
    std::printf("%s: %zu levels fitted to their maps\n", catalog.c_str(), levels.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Make and check Kestrova level maps"};
    app.require_subcommand(1);
    int difficulty = 1;
    std::uint64_t seed = 1;
    std::string out, catalog, mapsDir, times;
    std::vector<std::string> files;
    CLI::App* generate = app.add_subcommand("generate", "lay out a map from a seed and a difficulty");
    generate->add_option("--difficulty", difficulty, "the level the map is for, 1 to 103")->required()->check(CLI::Range(1, 1000));
    generate->add_option("--seed", seed, "the same seed gives the same map");
    generate->add_option("--out", out, "write the map here (replaced in one step) instead of stdout");
    CLI::App* check = app.add_subcommand("check", "report what maps hold; exit 1 if one is broken");
    check->add_option("maps", files, "map files")->required();
    CLI::App* stats = app.add_subcommand("stats", "one JSON line of figures per map");
    stats->add_option("maps", files, "map files")->required();
    CLI::App* cat = app.add_subcommand("catalog", "fit names, environments, counts and times of the catalog to the maps");
    cat->add_option("--catalog", catalog, "the level catalog, LevelInfo.xml")->required();
    cat->add_option("--maps", mapsDir, "the folder of the maps Level3.xml ...")->required();
    cat->add_option("--times", times, "summary lines of autopilot runs (kestrova --headless --level N --autopilot)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string msg = e.what();
        for (char& c : msg)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "kestrova-map: %s (see --help)\n", msg.c_str());
        return kBadInput;
    }
    // The tool speaks for itself: the game's debug log stays quiet.
    engine::Debug::SetEcho(false);
    content::RegisterContent();
    try {
        if (*generate) return Generate(difficulty, seed, out);
        if (*check) return Check(files);
        if (*stats) return Stats(files);
        if (*cat) return Catalog(catalog, mapsDir, times);
    } catch (const Failure& f) {
        std::fprintf(stderr, "kestrova-map: %s\n", f.message.c_str());
        return f.code;
    }
    return kBadInput;
}
