/*
 * Adds up wall-clock seconds per pass name: each Mark charges the time since the last Mark or
 * Restart, and Report averages the sums over the counted frames.
 */
#include "render/PassTimes.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <cstdlib>
#include <cstring>

namespace render {

PassTimes& PassTimes::Get() {
    static PassTimes times;
    return times;
}

PassTimes::PassTimes() {
    const char* v = std::getenv("KESTROVA_PASS_TIMES");
    // An empty value also leaves timing off.
    on_ = v && *v && std::strcmp(v, "0") != 0;
    last_ = std::chrono::steady_clock::now();
}

void PassTimes::Restart() {
    if (!on_) return;
    glFinish();
    last_ = std::chrono::steady_clock::now();
}

void PassTimes::Mark(const char* pass) {
    if (!on_) return;
    // Waits before reading the clock; otherwise unfinished GL work would be charged to a later
    // pass.
    glFinish();
    auto now = std::chrono::steady_clock::now();
    double s = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    for (Pass& p : passes_)
        if (std::strcmp(p.name, pass) == 0) {
            p.seconds += s;
            return;
        }
    // Keeps the pointer, not the text, so the name must outlive this object.
    passes_.push_back({pass, s});
}

std::string PassTimes::Report() const {
    std::string out = fmt::format("pass times (ms per frame over {} frames):", frames_);
    double total = 0;
    for (const Pass& p : passes_) {
        // 0.5 s over 100 frames gives 5.00 ms; with no frames counted it gives 0 instead of
        // dividing by zero.
        double ms = frames_ > 0 ? p.seconds * 1000.0 / static_cast<double>(frames_) : 0.0;
        total += ms;
        out += fmt::format(" {} {:.2f},", p.name, ms);
    }
    out += fmt::format(" total {:.2f}", total);
    return out;
}

}  // namespace render
