#pragma once
// Shared by the fuzz harnesses: the engine's debug log stays quiet (a fuzzer feeds millions of
// broken inputs, each of which the game logs), and a broken promise stops the run as a crash.

#include <cstdio>
#include <cstdlib>

#include "engine/Log.h"

namespace fuzz {

inline void QuietLog() {
    static const bool quiet = [] {
        engine::Debug::SetEcho(false);
        return true;
    }();
    (void)quiet;
}

// A property the readers promise broke: stop here, so libFuzzer keeps the input as a crash.
[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

}  // namespace fuzz
