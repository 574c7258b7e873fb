/*
 * Collects SDL events into fingers, keys, mouse buttons and pads, and turns them into the engine's
 * input state once a frame. HandleEvent only updates the members; Write reads them, reports
 * touches, keys and axes, and then uses up the marks left since the frame before. That is why a
 * lifted finger is flagged rather than erased on the spot. Pad buttons are translated to the same
 * key codes as the keyboard's. Positions are stored already converted to drawable pixels, so
 * SetScreen must be current before the events are handled.
 */
#include "render/SdlInput.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace render {

using engine::KeyCode;
using engine::Vector2;

// The three ranges are mapped by offset, which needs the engine's letters, digits and function
// keys to be consecutive: SDLK_c lies 2 past SDLK_a and becomes A + 2.
KeyCode KeyFromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;  // the phone's back key arrives as AC_BACK
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        default: return KeyCode::None;
    }
}

namespace {

// What a pad button means to the game. Start and Back are the back key, so a pad can pause.
std::vector<KeyCode> KeysOfPadButton(int button) {
    // One button may stand for several keys. Presses, releases and the held set in Write all read
    // this list, so a change here reaches the three together.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return {kNitroKey, KeyCode::JoystickButton0};
        case SDL_CONTROLLER_BUTTON_B: return {KeyCode::JoystickButton1};
        case SDL_CONTROLLER_BUTTON_X: return {KeyCode::JoystickButton2};
        case SDL_CONTROLLER_BUTTON_Y: return {KeyCode::JoystickButton3};
        case SDL_CONTROLLER_BUTTON_START: return {KeyCode::JoystickStart, KeyCode::Escape};
        case SDL_CONTROLLER_BUTTON_BACK: return {KeyCode::Escape};
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return {KeyCode::UpArrow};
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return {KeyCode::DownArrow};
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return {KeyCode::LeftArrow};
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return {KeyCode::RightArrow};
        default: return {};
    }
}

// The index goes straight into the three-element button arrays; callers must drop the -1 of other
// buttons first.
int MouseButtonIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// With dt 0.1 the step is 0.3: from 0.6 toward 0 gives 0.3, while from 0.6 toward -1 starts again
// at 0 and gives -0.3. A negative dt counts as 0.
float Ease(float current, float target, float dt) {
    float step = SdlInput::kAxisSensitivity * std::max(0.0f, dt);
    if (target != 0.0f && current != 0.0f && (target > 0.0f) != (current > 0.0f)) current = 0.0f;
    return engine::Mathf::MoveTowards(current, target, step);
}

}  // namespace

// An axis or button event can create a pad entry before its controller is opened, so the pointer
// may be null.
SdlInput::~SdlInput() {
    for (auto& [id, pad] : pads_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
}

int SdlInput::openControllers() const {
    int n = 0;
    for (const auto& [id, pad] : pads_)
        if (pad.controller) ++n;
    return n;
}

// At least 1 each, because FromWindow divides by the window size.
void SdlInput::SetScreen(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight) {
    drawableWidth_ = std::max(1, drawableWidth);
    drawableHeight_ = std::max(1, drawableHeight);
    windowWidth_ = std::max(1, windowWidth);
    windowHeight_ = std::max(1, windowHeight);
}

// Scales window units to drawable pixels and flips y, so that it grows upward. With a 1280x720
// window on a 2560x1440 drawable, (100, 50) becomes (200, 1340).
Vector2 SdlInput::FromWindow(int x, int y) const {
    float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
    float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
    return {static_cast<float>(x) * sx, static_cast<float>(drawableHeight_) - static_cast<float>(y) * sy};
}

// SDL gives touches as fractions of the window with y downward: y 0.25 on a 720-pixel drawable
// becomes 540.
Vector2 SdlInput::FromTouch(float x, float y) const {
    return {x * static_cast<float>(drawableWidth_), (1.0f - y) * static_cast<float>(drawableHeight_)};
}

// Gives the lowest id not in use by a real finger or the mouse's: with 0 and 2 taken it is 1. A
// lifted finger keeps its id until Write has reported its end.
int SdlInput::AllocateFingerId() const {
    for (int id = 0;; ++id) {
        bool taken = mouseFingerActive_ && mouseFinger_.id == id;
        for (const auto& [sdlId, f] : fingers_) taken = taken || f.id == id;
        if (!taken) return id;
    }
}

// The raw range reaches -32768, a little past -1 after the division, hence the lower bound. A raw
// 16384 is about 0.5 and comes out as (0.5 - 0.15) / 0.85, about 0.41.
float SdlInput::AxisValue(Sint16 raw) {
    float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
    float magnitude = std::fabs(v);
    if (magnitude < kStickDeadZone) return 0.0f;
    // Rescaled past the dead zone so the stick still reaches full travel smoothly.
    return std::copysign((magnitude - kStickDeadZone) / (1.0f - kStickDeadZone), v);
}

void SdlInput::Press(KeyCode key) { pressedSinceFrame_.insert(key); }

// A key that went down since the last Write would be gone before the next one looks, so it is kept
// as a tap for one frame. A key pressed in an earlier frame has been seen and simply ends.
void SdlInput::Release(KeyCode key) {
    if (pressedSinceFrame_.count(key)) keysTapped_.insert(key);
}

// Fingers are only flagged, so that the next Write can report them as canceled before dropping
// them.
void SdlInput::CancelEverything() {
    for (auto& [id, f] : fingers_) f.canceled = true;
    if (mouseFingerActive_) mouseFinger_.canceled = true;
    keysHeld_.clear();
    mouseHeld_ = {};
}

void SdlInput::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_FINGERDOWN: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // SDL's copy of the mouse
            Finger f;
            // Picked before the finger enters the map; otherwise its own default id 0 would count
            // as taken.
            f.id = AllocateFingerId();
            f.position = f.reported = FromTouch(e.tfinger.x, e.tfinger.y);
            fingers_[e.tfinger.fingerId] = f;
            break;
        }
        case SDL_FINGERMOTION: {
            auto it = fingers_.find(e.tfinger.fingerId);
            // Motion after the lift is ignored, so the end is reported where the finger left the
            // screen.
            if (it != fingers_.end() && !it->second.released) it->second.position = FromTouch(e.tfinger.x, e.tfinger.y);
            break;
        }
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it != fingers_.end()) {
                it->second.position = FromTouch(e.tfinger.x, e.tfinger.y);
                it->second.released = true;
            }
            break;
        }
        // SDL copies the first finger to the mouse (which = SDL_TOUCH_MOUSEID): the mouse state
        // follows it, as players of a phone game expect, but it never becomes a second finger.
        case SDL_MOUSEMOTION:
            mousePosition_ = FromWindow(e.motion.x, e.motion.y);
            if (e.motion.which != SDL_TOUCH_MOUSEID && mouseFingerActive_ && !mouseFinger_.released)
                mouseFinger_.position = mousePosition_;
            break;
        case SDL_MOUSEBUTTONDOWN: {
            int b = MouseButtonIndex(e.button.button);
            if (b < 0) break;
            mousePosition_ = FromWindow(e.button.x, e.button.y);
            mouseHeld_[static_cast<size_t>(b)] = true;
            // Kept apart from mouseHeld_, which the button's release may clear before the next
            // Write.
            mousePressedSinceFrame_[static_cast<size_t>(b)] = true;
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // Fingers already lifted but not yet reported as ended do not count as being on the
            // screen.
            bool fingerDown = std::any_of(fingers_.begin(), fingers_.end(), [](const auto& kv) { return !kv.second.released; });
            // The mouse plays a finger only while no real finger is on the screen.
            if (b == 0 && !fingerDown && !mouseFingerActive_) {
                // The active flag is set last, because AllocateFingerId would otherwise count the
                // fresh finger's default id 0 as taken.
                mouseFinger_ = Finger{};
                mouseFinger_.id = AllocateFingerId();
                mouseFinger_.position = mouseFinger_.reported = mousePosition_;
                mouseFingerActive_ = true;
            }
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            int b = MouseButtonIndex(e.button.button);
            if (b < 0) break;
            mousePosition_ = FromWindow(e.button.x, e.button.y);
            mouseHeld_[static_cast<size_t>(b)] = false;
            // Only the left button ends the mouse finger. It stays active until Write has reported
            // the end, so a new click before that does not start another.
            if (e.button.which != SDL_TOUCH_MOUSEID && b == 0 && mouseFingerActive_) {
                mouseFinger_.position = mousePosition_;
                mouseFinger_.released = true;
            }
            break;
        }
        case SDL_KEYDOWN: {
            // A repeat would mark a long-held key as newly pressed, and its release would then
            // pass for a tap.
            if (e.key.repeat) break;
            KeyCode k = KeyFromSdl(e.key.keysym.sym);
            if (k == KeyCode::None) break;
            keysHeld_.insert(k);
            Press(k);
            break;
        }
        case SDL_KEYUP: {
            KeyCode k = KeyFromSdl(e.key.keysym.sym);
            if (k == KeyCode::None) break;
            keysHeld_.erase(k);
            Release(k);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // Here "which" is a device index, while the later pad events carry the joystick's
            // instance id. The map is keyed by the instance id, so that is asked for after
            // opening.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                engine::Debug::LogWarning(fmt::format("Game pad cannot be opened: {}", SDL_GetError()));
                break;
            }
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            Pad& pad = pads_[id];
            // SDL can hand back the same controller for a device that is already open; the
            // comparison keeps that one from being closed.
            if (pad.controller && pad.controller != c) SDL_GameControllerClose(pad.controller);
            pad.controller = c;
            engine::Debug::Log(fmt::format("Game pad connected: {}", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it == pads_.end()) break;
            // Buttons still down are released as if let go, so one pressed since the last Write
            // still counts as a tap. Erasing the entry then drops its axes too.
            for (int button : it->second.buttons)
                for (KeyCode k : KeysOfPadButton(button)) Release(k);
            if (it->second.controller) SDL_GameControllerClose(it->second.controller);
            pads_.erase(it);
            engine::Debug::Log("Game pad disconnected");
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) break;
            Pad& pad = pads_[e.caxis.which];
            bool trigger = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
            // Triggers rest at 0 and travel one way, so they are limited to 0..1 and skip the dead
            // zone the sticks get.
            pad.axes[e.caxis.axis] = trigger ? std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, 0.0f, 1.0f)
                                             : AxisValue(e.caxis.value);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            Pad& pad = pads_[e.cbutton.which];
            // The insert fails for a button already down, so a repeated event is not taken for a
            // new press.
            if (pad.buttons.insert(e.cbutton.button).second)
                for (KeyCode k : KeysOfPadButton(e.cbutton.button)) Press(k);
            break;
        }
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads_.find(e.cbutton.which);
            if (it == pads_.end()) break;
            if (it->second.buttons.erase(e.cbutton.button))
                for (KeyCode k : KeysOfPadButton(e.cbutton.button)) Release(k);
            break;
        }
        case SDL_WINDOWEVENT:
            // Keys released while another window has the focus never reach us.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) CancelEverything();
            break;
        default: break;
    }
}

void SdlInput::Write(engine::InputState& state, float dt) {
    // Touches, in finger id order so the list reads the same every frame.
    state.touches.clear();
    std::vector<std::pair<int, Finger*>> order;
    for (auto& [sdlId, f] : fingers_) order.emplace_back(f.id, &f);
    if (mouseFingerActive_) order.emplace_back(mouseFinger_.id, &mouseFinger_);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [id, f] : order) {
        engine::Touch t;
        t.fingerId = f->id;
        t.position = f->position;
        // The order of these tests matters. Began goes first, so a finger that was put down and
        // lifted between two frames reports Began now and Ended on the next Write; a cancel wins
        // over a lift.
        if (f->began) {
            t.phase = engine::TouchPhase::Began;
            f->began = false;
        } else if (f->canceled) {
            t.phase = engine::TouchPhase::Canceled;
        } else if (f->released) {
            t.phase = engine::TouchPhase::Ended;
        } else {
            t.phase = f->position == f->reported ? engine::TouchPhase::Stationary : engine::TouchPhase::Moved;
        }
        // The next frame compares against this position to choose between Moved and Stationary.
        f->reported = f->position;
        state.touches.push_back(t);
    }
    // A finger whose end has been reported is gone; one released in the frame it began ends next frame.
    for (const engine::Touch& t : state.touches) {
        if (t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled) continue;
        // Ids are unique across the mouse finger and the real ones, so the id alone tells which to
        // remove.
        if (mouseFingerActive_ && mouseFinger_.id == t.fingerId) {
            mouseFingerActive_ = false;
            continue;
        }
        std::erase_if(fingers_, [&](const auto& kv) { return kv.second.id == t.fingerId; });
    }

    state.mousePosition = mousePosition_;
    for (size_t i = 0; i < 3; ++i) state.mouseHeld[i] = mouseHeld_[i] || mousePressedSinceFrame_[i];
    mousePressedSinceFrame_ = {};

    // Keys: the keyboard's, the pads', and the ones tapped too quickly to be held at a frame.
    std::set<KeyCode> held = keysHeld_;
    // Of several pads the one pushed furthest counts, per axis, and they are not summed: -0.4 and
    // 0.7 give 0.7.
    float padHorizontal = 0.0f, padVertical = 0.0f;
    for (const auto& [id, pad] : pads_) {
        for (int button : pad.buttons)
            for (KeyCode k : KeysOfPadButton(button)) held.insert(k);
        float h = pad.axes[SDL_CONTROLLER_AXIS_LEFTX];
        // Stick up (negative in SDL) and the right trigger drive forward, the left trigger brakes.
        float v = std::clamp(-pad.axes[SDL_CONTROLLER_AXIS_LEFTY] + pad.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] -
                                 pad.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT],
                             -1.0f, 1.0f);
        if (std::fabs(h) > std::fabs(padHorizontal)) padHorizontal = h;
        if (std::fabs(v) > std::fabs(padVertical)) padVertical = v;
    }
    // Taps join the held keys for this frame only. Clearing the pressed marks means a key still
    // down now will not become a tap when it is released later.
    held.insert(keysTapped_.begin(), keysTapped_.end());
    keysTapped_.clear();
    pressedSinceFrame_.clear();
    state.held = held;

    // The held set includes pad keys, so the D-pad steers through the eased part like the arrow
    // keys. Opposite keys together give a target of 0.
    auto down = [&](KeyCode a, KeyCode b) { return held.count(a) > 0 || held.count(b) > 0; };
    float targetH = (down(KeyCode::RightArrow, KeyCode::D) ? 1.0f : 0.0f) - (down(KeyCode::LeftArrow, KeyCode::A) ? 1.0f : 0.0f);
    float targetV = (down(KeyCode::UpArrow, KeyCode::W) ? 1.0f : 0.0f) - (down(KeyCode::DownArrow, KeyCode::S) ? 1.0f : 0.0f);
    // Only this key-driven part is eased and remembered between frames; stick and trigger values
    // pass through without easing.
    horizontal_ = Ease(horizontal_, targetH, dt);
    vertical_ = Ease(vertical_, targetV, dt);
    // Whichever of keyboard and stick is pushed further wins.
    state.horizontal = std::fabs(horizontal_) >= std::fabs(padHorizontal) ? horizontal_ : padHorizontal;
    state.vertical = std::fabs(vertical_) >= std::fabs(padVertical) ? vertical_ : padVertical;
}

}  // namespace render
