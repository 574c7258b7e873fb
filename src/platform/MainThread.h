#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// Service completions (analytics start-up, remote configuration fetches) arrive on the
// services' own threads. They are posted here and run on the game's main thread when
// the frame loop drains the queue, so they never touch the game while a frame runs.
class MainThreadDispatcher {
public:
    // Safe from any thread. Work posted while a drain runs (also from inside a posted
    // task) waits for the next drain, so one frame's drain always ends.
    static void Post(std::function<void()> work);

    // Runs everything posted before the call, in the order it was posted. A task that
    // throws is logged as an error and the others still run. Returns the number run.
    static size_t Drain();

    static size_t PendingCount();
    // Drops the queued work unrun (tests, shutdown).
    static void Clear();
};

}  // namespace platform
