#pragma once
// The player's hands, from SDL events to the engine's input state: fingers become touches
// with their phases, the mouse stands in for a finger while no finger is down, keys become
// the engine's key codes and the "Horizontal" and "Vertical" axes, and game pads (plugged in
// or out at any time) drive the same axes and keys.
//
// Events are collected as they arrive (HandleEvent); once per frame Write turns what happened
// since the previous frame into the engine's state, so a tap that begins and ends between two
// frames is still seen: it begins in one frame and ends in the next.

#include <SDL2/SDL.h>

#include <array>
#include <map>
#include <set>
#include <vector>

#include "engine/Input.h"

namespace render {

// Pad buttons as the game reads them: the bottom face button is the nitro.
inline constexpr engine::KeyCode kNitroKey = engine::KeyCode::LeftShift;

class SdlInput {
public:
    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Where the pixels are: the drawable size and the window size in SDL's coordinates
    // (they differ on high-density screens).
    void SetScreen(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight);
    void HandleEvent(const SDL_Event& event);
    // Writes this frame's input; `dt` eases the keyboard axes.
    void Write(engine::InputState& state, float dt);

    // The keyboard axes move toward their key's direction at this rate per second, fall back
    // at the same rate, and jump to 0 first when reversing.
    static constexpr float kAxisSensitivity = 3.0f;
    static constexpr float kStickDeadZone = 0.15f;

    int openControllers() const;

private:
    struct Finger {
        int id = 0;                // the engine's finger id
        engine::Vector2 position;
        engine::Vector2 reported;  // where the previous frame saw it
        bool began = true;         // not yet reported
        bool released = false;
        bool canceled = false;
    };
    struct Pad {
        SDL_GameController* controller = nullptr;
        float axes[SDL_CONTROLLER_AXIS_MAX] = {};
        std::set<int> buttons;
    };

    int AllocateFingerId() const;
    engine::Vector2 FromWindow(int x, int y) const;
    engine::Vector2 FromTouch(float x, float y) const;
    void CancelEverything();
    static float AxisValue(Sint16 raw);

    int drawableWidth_ = 1280, drawableHeight_ = 720;
    int windowWidth_ = 1280, windowHeight_ = 720;

    std::map<SDL_FingerID, Finger> fingers_;  // real fingers by SDL id
    bool mouseFingerActive_ = false;
    Finger mouseFinger_;
    engine::Vector2 mousePosition_;
    std::array<bool, 3> mouseHeld_{};
    std::array<bool, 3> mousePressedSinceFrame_{};  // a click shorter than a frame still shows

    void Press(engine::KeyCode key);
    void Release(engine::KeyCode key);

    std::set<engine::KeyCode> keysHeld_;          // keyboard
    std::set<engine::KeyCode> pressedSinceFrame_;  // any source, since the last Write
    std::set<engine::KeyCode> keysTapped_;         // pressed and released within one frame
    std::map<SDL_JoystickID, Pad> pads_;

    float horizontal_ = 0.0f, vertical_ = 0.0f;  // eased keyboard part
};

// The engine's key for an SDL key, or None.
engine::KeyCode KeyFromSdl(SDL_Keycode key);

}  // namespace render
