// kestrova: the game. With a display it opens a window; --headless runs the same game loop
// with a fixed 1/60 s frame, no window and no audio, and repeats exactly. The `kestrova` build
// carries no window libraries and starts `kestrova-window` for a windowed run.

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "app/AppOptions.h"
#include "app/Session.h"
#ifndef KESTROVA_WINDOW_PROGRAM
#include "app/Windowed.h"
#endif

namespace {

// Splits "1280x720" into its two numbers.
bool ParseSize(const std::string& text, int& w, int& h) {
    // The outputs are written as each part is read, so a refused size can leave w or h changed,
    // and the caller must stop on false. "1280x720" splits at index 4: used comes back as 4 for
    // the width, then 3 for the height.
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    try {
        size_t used = 0;
        w = std::stoi(text.substr(0, x), &used);
        // stoi stops quietly at the first character that is not a digit. "12a0x720" would read as
        // 12 with used at 2, and the mismatch with x at 4 refuses it.
        if (used != x) return false;
        std::string rest = text.substr(x + 1);
        h = std::stoi(rest, &used);
        if (used != rest.size()) return false;
    } catch (const std::exception&) {
        // stoi throws when a part has no digits, as in "x720", and when the number does not fit an
        // int.
        return false;
    }
    // Both limits are inclusive. Zero and negative numbers get through stoi and are refused here.
    return w >= 160 && h >= 120 && w <= 16384 && h <= 16384;
}

#ifdef KESTROVA_WINDOW_PROGRAM
// This build carries no window: the same command line goes to the windowed program that sits
// next to it. Returns only when that program cannot be started.
int HandOverToWindow(char** argv) {
    std::error_code ec;
    // The link names the running program's real file, so its neighbour is found even when the game
    // was started through PATH or a symbolic link. argv[0] is only the fallback, taken relative to
    // the current folder.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv[0], ec);
    const std::string program = (self.parent_path() / KESTROVA_WINDOW_PROGRAM).string();
    // The string behind this pointer must stay alive until execv has taken the arguments. The rest
    // of argv, with its closing null, goes on unchanged.
    argv[0] = const_cast<char*>(program.c_str());
    ::execv(program.c_str(), argv);
    // execv returns only on failure, with the reason left in errno.
    std::fprintf(stderr, "kestrova: cannot open a window: %s cannot be started: %s (--headless runs without one)\n",
                 program.c_str(), std::strerror(errno));
    return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    AppOptions o;
    CLI::App app{"Kestrova: car stunt racing on elevated tracks"};
    // These are parsed as plain strings and copied into the options further down only when not
    // empty, so an option that was not given stays unset there.
    std::string dataDir, saveDir, size, recordInputs, replayInputs, telemetry, screenshot;
    app.add_option("--data", dataDir, "folder with the game data (default: KESTROVA_DATA, then the built-in one)");
    app.add_option("--save-dir", saveDir, "folder of the save store (default: KESTROVA_SAVE_DIR, then XDG data)");
    app.add_flag("--headless", o.headless, "run without window and audio, fixed 1/60 s frames");
    app.add_option("--scene", o.scene, "start in this scene");
    // The lower limits here and on --seconds let at least one frame run: Frame() tests its bounds
    // before it ticks, so a bound of 0 would end the run at once.
    app.add_option("--frames", o.frames, "stop after N frames")->check(CLI::Range(1, 1000000000));
    app.add_option("--seconds", o.seconds, "stop after S seconds of game loop")->check(CLI::Range(0.001, 1e7));
    app.add_option("--seed", o.seed, "seed of the game's random numbers");
    app.add_option("--now", o.now, "start the clock at this UTC time, e.g. 2027-01-02T00:01:00Z");
    app.add_option("--level", o.level, "play this level directly")->check(CLI::Range(1, 100000));
    app.add_flag("--autopilot", o.autopilot, "let the autopilot drive the level; without --level it plays a career through the menus");
    // Zero is kept out because Start() passes 0 to the career pilot when no count was given. The
    // count also sets the default time limit: 5 levels allow 3000 seconds.
    app.add_option("--levels", o.levels, "with --autopilot and no --level: stop after K levels")->check(CLI::Range(1, 100000));
    app.add_flag("--route-map", o.routeMap, "with --autopilot and no --level: choose the levels on the route map");
    app.add_option("--map", o.map, "with --scene MapAuthoring: the map number N (Level<N>.xml) to edit; else play data/Level/NAME.xml as the level's map (level 1 unless --level)");
    app.add_flag("--offline", o.offline, "behave as if the internet were unreachable");
    app.add_option("--ads", o.ads, "what every ad load answers: fill, nofill or fail (headless default: fill)")
        ->check(CLI::IsMember({"fill", "nofill", "fail"}));
    app.add_option("--record-inputs", recordInputs, "write the input of every changed frame as JSON lines");
    app.add_option("--replay-inputs", replayInputs, "play back inputs recorded with --record-inputs");
    app.add_option("--telemetry", telemetry, "write one JSON line per physics step");
    app.add_option("--screenshot", screenshot, "write the last frame as PNG on exit");
    app.add_option("--size", size, "window size, e.g. 1280x720");
    app.add_flag("--fullscreen", o.fullscreen, "full-screen window");
    app.add_flag("--benchmark", o.benchmark, "print frame rate and frame times at exit");
    app.add_flag("--verbose", o.verbose, "echo information lines of the debug log");
    app.add_option("--remote-config", o.remoteConfig, "fetch the remote configuration from this file or http(s) URL");
    app.add_option("--remote-config-timeout", o.remoteConfigTimeout, "seconds before a remote configuration fetch gives up")
        ->check(CLI::Range(0.05, 120.0));

    // The help request is itself a kind of ParseError in CLI11, so its handler has to come first
    // or --help would end as an error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string msg = e.what();
        // The parser's message can span several lines; joining them keeps the refusal to one line.
        for (char& c : msg)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "kestrova: %s (see --help)\n", msg.c_str());
        // Status 2 means the run was refused before it began, here and when Start() fails.
        // Finish() answers with 0, 1 or 3.
        return 2;
    }
    if (!size.empty() && !ParseSize(size, o.width, o.height)) {
        std::fprintf(stderr, "kestrova: --size: '%s' is not a size such as 1280x720\n", size.c_str());
        return 2;
    }
    if (!dataDir.empty()) o.dataDir = dataDir;
    if (!saveDir.empty()) o.saveDir = saveDir;
    if (!recordInputs.empty()) o.recordInputs = recordInputs;
    if (!replayInputs.empty()) o.replayInputs = replayInputs;
    if (!telemetry.empty()) o.telemetry = telemetry;
    if (!screenshot.empty()) o.screenshot = screenshot;

#ifdef KESTROVA_WINDOW_PROGRAM
    // The handover waits until the command line has been checked, so --help and bad options are
    // answered here without starting the other program, which receives the same arguments again.
    if (!o.headless) return HandOverToWindow(argv);
#endif

    // The session keeps its own copy of the options. Defaults that Start() fills in, such as the
    // 600 second limit, do not show up in o.
    GameSession session(o);
    std::string error;
    if (!session.Start(error)) {
        std::fprintf(stderr, "kestrova: %s\n", error.c_str());
        return 2;
    }
    if (o.headless) {
        // Each call advances the game by the same step whatever the real time, and nothing waits
        // between calls. With --seconds 10 and no earlier end, 600 frames run and the next call
        // returns false.
        while (session.Frame(1.0f / 60.0f)) {
        }
        return session.Finish();
    }
#ifdef KESTROVA_WINDOW_PROGRAM
    return 1;  // not reached: a windowed run was handed over before its session started
#else
    return RunWindowed(session, o);
#endif
}
