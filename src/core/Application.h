#pragma once

// Settings of the running application that the frame loop in the executable honours.
struct Application {
    // Frames per second the frame loop aims for; -1 lets it run as fast as the display allows.
    static inline int targetFrameRate = -1;
};
