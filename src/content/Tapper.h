#pragma once
// Taps UI buttons the way a finger does: a touch begins on the button's centre in one frame
// and ends there in the next, and the event system turns it into a click. The autopilot plays
// the popups through it, and tests press buttons with it, so nothing reaches a button that a
// player could not reach.
//
//   content::Tapper tapper;
//   engine::Engine::inputHook = [&] { tapper.WriteTouches(engine::InputWriter::State()); };
//   tapper.Tap(*button);   // clicked during the next two frames

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Button;
}

namespace content {

class Tapper {
public:
    // A finger id no player's thumb uses at the same time.
    static constexpr int kFingerId = 9;

    // Starts a tap on the button's centre. False (and nothing happens) when a tap is still
    // under way or the button is not on screen and taking presses.
    bool Tap(engine::Button& button);
    // Writes this frame's part of the tap into the input state.
    void WriteTouches(engine::InputState& state);
    bool busy() const { return phase_ != Phase::Idle; }

    // Where a button's centre is on screen, in pixels from the bottom-left corner.
    static engine::Vector2 ScreenCentre(engine::Button& button);
    // The button is active, interactable and the top-most target at its own centre.
    static bool Reachable(engine::Button& button);

private:
    enum class Phase { Idle, Down, Up };
    Phase phase_ = Phase::Idle;
    engine::Vector2 at_;
};

}  // namespace content
