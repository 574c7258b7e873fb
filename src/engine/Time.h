#pragma once
// Frame time. Game time follows timeScale (0 freezes it); real time always runs. In headless
// runs "real" time is the sum of the fixed frame steps, so runs repeat exactly.

namespace engine {

struct Time {
    static inline float timeScale = 1.0f;
    // Seconds of game time of the current frame (inside FixedUpdate: fixedDeltaTime).
    static inline float deltaTime = 0.0f;
    static inline float unscaledDeltaTime = 0.0f;
    static inline float fixedDeltaTime = 0.02f;
    // A frame never advances game time by more than this, so a stall cannot explode physics.
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline double time = 0.0;           // game time since start
    static inline double unscaledTime = 0.0;   // real time since start
    static inline double fixedTime = 0.0;      // game time of the last fixed step
    static inline int frameCount = 0;
    static inline bool inFixedStep = false;
    static double realtimeSinceStartup() { return unscaledTime; }
    static void Reset() {
        timeScale = 1.0f;
        deltaTime = unscaledDeltaTime = 0.0f;
        fixedDeltaTime = 0.02f;
        maximumDeltaTime = 1.0f / 3.0f;
        time = unscaledTime = fixedTime = 0.0;
        frameCount = 0;
        inFixedStep = false;
    }
};

}  // namespace engine
