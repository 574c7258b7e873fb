#pragma once
// The windowed game loop: SDL window, renderer, input and sound around a GameSession.

#include "app/AppOptions.h"
#include "app/Session.h"

// Opens the window and plays until the session ends or the window is closed.
// Returns the process exit status.
int RunWindowed(GameSession& session, const AppOptions& options);
