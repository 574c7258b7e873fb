#pragma once
// Input state as the game reads it. A back end (SDL, a replay file, the autopilot or a test)
// writes it before each frame through InputWriter; the game only reads.

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position;        // pixels, origin bottom-left
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    bool operator==(const Touch&) const = default;
};

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, Return, Escape, Backspace, Tab, LeftShift, RightShift, LeftControl, RightControl,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    JoystickButton0, JoystickButton1, JoystickButton2, JoystickButton3, JoystickStart,
    Count
};
std::string_view KeyName(KeyCode key);
std::optional<KeyCode> KeyFromName(std::string_view name);

class Input {
public:
    static float GetAxis(std::string_view name);     // "Horizontal", "Vertical": -1..1
    static float GetAxisRaw(std::string_view name) { return GetAxis(name); }
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);             // pressed this frame
    static bool GetKeyUp(KeyCode key);               // released this frame
    static int touchCount();
    static const Touch& GetTouch(int index);
    static const std::vector<Touch>& touches();
    static Vector2 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static inline bool multiTouchEnabled = true;
    // Screen size in pixels, written by the window (or the headless default 1920x1080).
    static inline int screenWidth = 1920;
    static inline int screenHeight = 1080;
};

// The full state for one frame, also what input recording and replay store.
struct InputState {
    float horizontal = 0.0f;
    float vertical = 0.0f;
    std::set<KeyCode> held;
    std::vector<Touch> touches;
    Vector2 mousePosition;
    std::array<bool, 3> mouseHeld{};
    bool operator==(const InputState&) const = default;
};

class InputWriter {
public:
    // Called by the frame loop before the back end writes: the previous frame's state becomes
    // the base for "down this frame" and "up this frame".
    static void BeginFrame();
    static InputState& State();
    static const InputState& Previous();
    static void SetAxis(std::string_view name, float value);
    static void SetKey(KeyCode key, bool held);
    // Called by the frame loop after the back end wrote the frame: derives each touch's
    // deltaPosition from the same finger's position in the previous frame.
    static void FinishFrame();
    static void Reset();
};

}  // namespace engine
