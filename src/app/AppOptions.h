#pragma once
// Everything the command line can ask of one run of the game.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct AppOptions {
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> saveDir;
    bool headless = false;
    std::string scene;                    // empty: the first scene of the game
    std::optional<int> frames;            // stop after this many frames
    std::optional<double> seconds;        // stop after this much game-loop time
    std::optional<uint64_t> seed;
    std::optional<std::string> now;       // ISO-8601 UTC start time of the clock
    std::optional<int> level;             // play this level directly
    std::optional<int> levels;            // a career (--autopilot without --level) ends after this many
    bool routeMap = false;                // a career chooses its levels on the route map
    std::optional<std::string> map;       // the authoring scene's map number, or a map of data/Level a level plays instead of its own
    bool autopilot = false;
    bool offline = false;
    std::optional<std::string> ads;       // fill, nofill or fail: what every ad load answers
    std::optional<std::filesystem::path> recordInputs;
    std::optional<std::filesystem::path> replayInputs;
    std::optional<std::filesystem::path> telemetry;
    std::optional<std::filesystem::path> screenshot;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool benchmark = false;
    bool verbose = false;
    // File path or http(s) address of the remote configuration; empty: none.
    std::string remoteConfig;
    double remoteConfigTimeout = 5.0;
};
