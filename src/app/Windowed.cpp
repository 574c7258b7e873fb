#include "app/Windowed.h"

#include <cstdio>

// Stand-in until the renderer is wired in: runs the session headless at 60 frames per second.
int RunWindowed(GameSession& session, const AppOptions& options) {
    std::fprintf(stderr, "kestrova: no window support in this build, running headless\n");
    while (session.Frame(1.0f / 60.0f)) {
    }
    return session.Finish();
}
