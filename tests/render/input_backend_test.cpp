// The SDL input back end, fed with the events SDL would deliver.

#include <gtest/gtest.h>

#include "engine/Input.h"
#include "render/SdlInput.h"

namespace {

using engine::KeyCode;
using engine::TouchPhase;
using render::SdlInput;

// The default time step; tests that measure easing pass their own, rounder one.
constexpr float kFrame = 1.0f / 60.0f;

// Builds a touch event as SDL reports it, with x and y as fractions of the screen. The id is SDL's
// own and may be any number; the back end turns it into a small game id.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    // Zero stands for a real mouse. SDL marks the mouse events it makes up from touches with
    // SDL_TOUCH_MOUSEID instead, and the two are treated differently.
    e.button.which = 0;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = 0;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// The default pad id has to match the one in the removal event of PadButtonsAreGameKeys, or that
// event would name another pad.
SDL_Event PadButton(Uint32 type, Uint8 button, SDL_JoystickID pad = 7) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    return e;
}

// Sticks run from -32768 to 32767 and triggers from 0 to 32767.
SDL_Event PadAxis(Uint8 axis, Sint16 value, SDL_JoystickID pad = 7) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

class InputBackendTest : public ::testing::Test {
protected:
    // Drawable pixels come first, then window points: 1280 over 640 makes each mouse point two
    // pixels, while touch fractions scale by the drawable size alone.
    void SetUp() override { input.SetScreen(1280, 720, 640, 360); }  // a high-density screen
    // Plays one frame. The state starts empty on each call, so whatever carries over from frame to
    // frame lives in the back end. A call whose result is dropped still moves the phases on.
    engine::InputState Frame(float dt = kFrame) {
        engine::InputState s;
        input.Write(s, dt);
        return s;
    }
    SdlInput input;
};

TEST_F(InputBackendTest, FingersGoThroughTheirPhases) {
    input.HandleEvent(Finger(SDL_FINGERDOWN, 100, 0.25f, 0.5f));
    auto s = Frame();
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(s.touches[0].fingerId, 0);
    // Touch coordinates are a fraction of the screen from the top; the game counts pixels from the bottom.
    EXPECT_EQ(s.touches[0].position, engine::Vector2(320, 360));

    s = Frame();
    // Began lasts for one frame only; with no new event the finger is then reported as resting.
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Stationary);

    input.HandleEvent(Finger(SDL_FINGERMOTION, 100, 0.5f, 0.25f));
    s = Frame();
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Moved);
    // The flip shows here: a quarter from the top is (1 - 0.25) * 720 = 540 from the bottom.
    EXPECT_EQ(s.touches[0].position, engine::Vector2(640, 540));

    input.HandleEvent(Finger(SDL_FINGERUP, 100, 0.5f, 0.25f));
    s = Frame();
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Ended);
    // The ended touch is reported once and gone in the next frame.
    EXPECT_TRUE(Frame().touches.empty());
}

TEST_F(InputBackendTest, ATapShorterThanAFrameBeginsAndThenEnds) {
    input.HandleEvent(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f));
    // Both events arrive before any frame is written, so the release has to wait: reporting only
    // the last state would lose the tap.
    input.HandleEvent(Finger(SDL_FINGERUP, 5, 0.1f, 0.1f));
    auto s = Frame();
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Began);
    s = Frame();
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(Frame().touches.empty());
}

TEST_F(InputBackendTest, FingersTakeTheLowestFreeIds) {
    input.HandleEvent(Finger(SDL_FINGERDOWN, 900, 0.1f, 0.1f));
    input.HandleEvent(Finger(SDL_FINGERDOWN, 901, 0.9f, 0.9f));
    auto s = Frame();
    ASSERT_EQ(s.touches.size(), 2u);
    EXPECT_EQ(s.touches[0].fingerId, 0);
    EXPECT_EQ(s.touches[1].fingerId, 1);
    input.HandleEvent(Finger(SDL_FINGERUP, 900, 0.1f, 0.1f));
    // Two frames are needed: the first reports the finger as ended, the second no longer lists it,
    // and its id is free.
    Frame();
    Frame();
    input.HandleEvent(Finger(SDL_FINGERDOWN, 902, 0.5f, 0.5f));
    s = Frame();
    ASSERT_EQ(s.touches.size(), 2u);
    // The new finger came last but is listed first, so touches follow the game's ids and not the
    // order of arrival.
    EXPECT_EQ(s.touches[0].fingerId, 0) << "the freed id is given again";
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(s.touches[1].fingerId, 1);
    EXPECT_EQ(s.touches[1].phase, TouchPhase::Stationary);
}

TEST_F(InputBackendTest, TheMousePlaysAFingerWhenNoFingerIsDown) {
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 60));
    auto s = Frame();
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Began);
    // Window points are half the drawable's pixels here, counted from the top.
    EXPECT_EQ(s.touches[0].position, engine::Vector2(200, 600));
    EXPECT_TRUE(s.mouseHeld[0]);
    EXPECT_EQ(s.mousePosition, engine::Vector2(200, 600));

    input.HandleEvent(MouseMove(110, 60));
    s = Frame();
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Moved);
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 110, 60));
    s = Frame();
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Ended);
    EXPECT_FALSE(s.mouseHeld[0]);
    EXPECT_TRUE(Frame().touches.empty());
}

TEST_F(InputBackendTest, TheMouseStaysAMouseWhileAFingerIsDown) {
    input.HandleEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    auto s = Frame();
    // The real finger stays the only touch, while the button still shows in the mouse state.
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_TRUE(s.mouseHeld[0]);
}

TEST_F(InputBackendTest, SdlsMouseCopyOfAFingerMovesTheMouseOnly) {
    input.HandleEvent(Finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f));
    // The same spot as the finger in window points: 0.25 * 640 = 160 and 0.5 * 360 = 180.
    SDL_Event copy = MouseButton(SDL_MOUSEBUTTONDOWN, 160, 180);
    copy.button.which = SDL_TOUCH_MOUSEID;
    input.HandleEvent(copy);
    // The finger lifts before its mouse copy does, so the copy's release arrives when no finger is
    // down. Even then it must not be taken for a mouse playing a finger.
    input.HandleEvent(Finger(SDL_FINGERUP, 1, 0.25f, 0.5f));
    copy.type = SDL_MOUSEBUTTONUP;
    input.HandleEvent(copy);
    auto s = Frame();
    EXPECT_EQ(s.touches.size(), 1u) << "not a second finger";
    EXPECT_EQ(s.mousePosition, engine::Vector2(320, 360));
    EXPECT_TRUE(s.mouseHeld[0]) << "the tap shows as a click";
    // The second frame carries the touch's end, so only the third can be empty.
    s = Frame();
    EXPECT_FALSE(s.mouseHeld[0]);
    EXPECT_TRUE(Frame().touches.empty()) << "no mouse finger was left behind";
}

TEST_F(InputBackendTest, AClickShorterThanAFrameStillShows) {
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_RIGHT));
    // Index 1 is the right button. The press is kept for one frame although the release has
    // already arrived.
    EXPECT_TRUE(Frame().mouseHeld[1]);
    EXPECT_FALSE(Frame().mouseHeld[1]);
}

TEST_F(InputBackendTest, KeysAreHeldUntilReleasedAndQuickTapsAreSeen) {
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    auto s = Frame();
    EXPECT_TRUE(s.held.count(KeyCode::Escape));
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_ESCAPE, true));  // auto-repeat changes nothing
    EXPECT_TRUE(Frame().held.count(KeyCode::Escape));
    input.HandleEvent(Key(SDL_KEYUP, SDLK_ESCAPE));
    EXPECT_FALSE(Frame().held.count(KeyCode::Escape));

    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_r));
    input.HandleEvent(Key(SDL_KEYUP, SDLK_r));
    EXPECT_TRUE(Frame().held.count(KeyCode::R)) << "held for one frame, so it counts as pressed";
    EXPECT_FALSE(Frame().held.count(KeyCode::R));
}

TEST(KeyMappingTest, SdlKeysMapToEngineKeys) {
    // Letters and digits are checked at both ends of their ranges, which would show a mapping that
    // is off by one.
    EXPECT_EQ(render::KeyFromSdl(SDLK_a), KeyCode::A);
    EXPECT_EQ(render::KeyFromSdl(SDLK_z), KeyCode::Z);
    EXPECT_EQ(render::KeyFromSdl(SDLK_0), KeyCode::Alpha0);
    EXPECT_EQ(render::KeyFromSdl(SDLK_9), KeyCode::Alpha9);
    EXPECT_EQ(render::KeyFromSdl(SDLK_F12), KeyCode::F12);
    EXPECT_EQ(render::KeyFromSdl(SDLK_LEFT), KeyCode::LeftArrow);
    // The back key of an Android device acts as Escape, so the game handles one key for both.
    EXPECT_EQ(render::KeyFromSdl(SDLK_AC_BACK), KeyCode::Escape);
    EXPECT_EQ(render::KeyFromSdl(SDLK_LSHIFT), KeyCode::LeftShift);
    // A key the game has no use for maps to None rather than to a neighbouring key.
    EXPECT_EQ(render::KeyFromSdl(SDLK_CAPSLOCK), KeyCode::None);
}

TEST_F(InputBackendTest, KeyboardAxesEaseTowardTheirKeys) {
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_RIGHT));
    // The axis moves 3 units a second: 0.1 s gives 0.3, and a second such frame gives 0.6.
    EXPECT_NEAR(Frame(0.1f).horizontal, 0.3f, 1e-5f);
    EXPECT_NEAR(Frame(0.1f).horizontal, 0.6f, 1e-5f);
    // 0.6 + 0.5 * 3 would be 2.1, so the value is held at 1.
    EXPECT_NEAR(Frame(0.5f).horizontal, 1.0f, 1e-5f) << "never past full";
    // Reversing jumps to 0 before moving the other way.
    input.HandleEvent(Key(SDL_KEYUP, SDLK_RIGHT));
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_a));
    // Starting again from 0 gives -0.3; easing down from 1 would have given 0.7. The arrow and
    // letter keys drive the same axis.
    EXPECT_NEAR(Frame(0.1f).horizontal, -0.3f, 1e-5f);
    // Let go: it falls back to rest at the same rate.
    input.HandleEvent(Key(SDL_KEYUP, SDLK_a));
    EXPECT_NEAR(Frame(0.05f).horizontal, -0.15f, 1e-5f);
    // Only 0.15 is left while the step is 0.3, so the value stops at 0 instead of swinging to the
    // other side.
    EXPECT_NEAR(Frame(0.1f).horizontal, 0.0f, 1e-5f);

    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_w));
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_s));
    EXPECT_NEAR(Frame(0.1f).vertical, 0.0f, 1e-5f) << "both ways at once cancel out";
    input.HandleEvent(Key(SDL_KEYUP, SDLK_s));
    // W was held all along, so letting go of S is enough to start the axis moving.
    EXPECT_NEAR(Frame(0.1f).vertical, 0.3f, 1e-5f);
}

TEST_F(InputBackendTest, PadButtonsAreGameKeys) {
    input.HandleEvent(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
    input.HandleEvent(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START));
    auto s = Frame();
    // One pad button can hold several keys: A gives the nitro key and its own button code, and
    // start gives its own code and Escape.
    EXPECT_TRUE(s.held.count(render::kNitroKey));
    EXPECT_TRUE(s.held.count(KeyCode::JoystickButton0));
    EXPECT_TRUE(s.held.count(KeyCode::JoystickStart));
    EXPECT_TRUE(s.held.count(KeyCode::Escape)) << "start pauses like the back key";
    input.HandleEvent(PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A));
    s = Frame();
    EXPECT_FALSE(s.held.count(render::kNitroKey));
    EXPECT_TRUE(s.held.count(KeyCode::Escape));

    // Pulling the pad out lets go of everything it held.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // The same id as the default in PadButton, so this is the pad that still holds start.
    removed.cdevice.which = 7;
    input.HandleEvent(removed);
    EXPECT_FALSE(Frame().held.count(KeyCode::Escape));
}

TEST_F(InputBackendTest, PadHeldWithKeyboardKeepsTheKeyboardKey) {
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_LSHIFT));
    input.HandleEvent(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
    // Writes a frame with both held, so that the release below ends a real hold and not a tap
    // within one frame.
    Frame();
    input.HandleEvent(PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A));
    // Keyboard and pad holds are kept apart: a pad release must not clear a key that the keyboard
    // still holds down.
    EXPECT_TRUE(Frame().held.count(KeyCode::LeftShift));
}

TEST_F(InputBackendTest, SticksAndTriggersDriveTheAxes) {
    input.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    input.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    auto s = Frame();
    // A single frame reaches full deflection, where a key would have moved the axis by only 0.05.
    EXPECT_FLOAT_EQ(s.horizontal, 1.0f) << "sticks are not eased";
    EXPECT_FLOAT_EQ(s.vertical, 1.0f);

    // 3000 of 32767 is about 0.09 of the way, small enough to be taken as a stick at rest.
    input.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 3000));  // inside the dead zone
    // The right trigger is let go first, so that the left one alone decides the vertical axis.
    input.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0));
    input.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384));
    s = Frame();
    EXPECT_FLOAT_EQ(s.horizontal, 0.0f);
    // 16384 / 32767 is a hair over one half, hence the tolerance.
    EXPECT_NEAR(s.vertical, -0.5f, 1e-3f) << "the left trigger brakes";

    input.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0));
    input.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768));  // stick pushed up
    // SDL counts a stick pushed up as negative, so the sign is turned round. The range is uneven,
    // and -32768 must still come out as 1 and not slightly more.
    EXPECT_FLOAT_EQ(Frame().vertical, 1.0f);
}

TEST_F(InputBackendTest, LosingFocusLetsGoOfEverything) {
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_UP));
    input.HandleEvent(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    // Lets the finger be reported as begun before focus goes, so the next frame holds only what
    // the loss of focus does.
    Frame();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input.HandleEvent(focus);
    auto s = Frame();
    EXPECT_FALSE(s.held.count(KeyCode::UpArrow));
    ASSERT_EQ(s.touches.size(), 1u);
    // Canceled rather than Ended, so the game can tell a broken-off touch from a finger that was
    // lifted. It too is reported for a single frame.
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Canceled);
    EXPECT_TRUE(Frame().touches.empty());
}

}  // namespace
