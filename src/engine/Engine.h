#pragma once
// The frame loop. One Tick runs, in order: input, fixed steps (FixedUpdate, scene systems such
// as physics with their trigger and collision callbacks), Update, sequences and delayed calls,
// tweens, clip animations, LateUpdate, drawing, end-of-frame sequences, the destroy queue and a pending scene load.
// The Start, FixedUpdate, Update and LateUpdate passes walk the scenes' frame lists
// (engine/FrameRegistry.h): only live components whose class overrides the hook, in scene order.

#include <functional>

namespace engine {

class Engine {
public:
    // Back ends hook in here: the input source writes InputWriter::State(), the renderer draws.
    static inline std::function<void()> inputHook;
    static inline std::function<void()> drawHook;
    // Runs after every fixed step (telemetry, recordings).
    static inline std::function<void()> afterFixedStepHook;
    // True while a renderer draws the frames (a draw hook is set). Headless runs draw nothing,
    // so work that only shapes the picture (a decal's placement) can be skipped there.
    static bool Drawing() { return static_cast<bool>(drawHook); }

    static void Tick(float unscaledDeltaSeconds);
    // Tears everything down: scenes (also the persistent one), sequences, delayed calls,
    // tweens, time and input. The scene registry stays.
    static void Reset();
    // Notifies every component (application sent to background and back).
    static void ApplicationPause(bool paused);

    // Counts for tests and benchmarks.
    static size_t RunningSequenceCount();
    static size_t PendingInvokeCount();
};

}  // namespace engine
