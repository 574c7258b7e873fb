#pragma once
// Where a frame's time goes, for finding what to make cheaper. With KESTROVA_PASS_TIMES set
// (to anything but "0") every pass waits for the driver to finish it, so a software renderer's
// work is charged to the pass that asked for it; the means per frame are printed to stderr when
// the renderer goes. Off, a mark costs one branch: the frame is not slowed.

#include <chrono>
#include <string>
#include <vector>

namespace render {

class PassTimes {
public:
    static PassTimes& Get();
    bool on() const { return on_; }
    // Ends the pass that began at the previous mark and charges it to `pass` (a literal).
    void Mark(const char* pass);
    // Starts a frame's accounting without charging the time since the last mark.
    void Restart();
    void EndFrame() { frames_ += on_ ? 1 : 0; }
    // "pass times (ms per frame over N frames): shadow 1.20, scene 8.10, ..."
    std::string Report() const;

private:
    PassTimes();
    struct Pass {
        const char* name;
        double seconds;
    };
    bool on_ = false;
    long frames_ = 0;
    std::chrono::steady_clock::time_point last_;
    std::vector<Pass> passes_;
};

}  // namespace render
