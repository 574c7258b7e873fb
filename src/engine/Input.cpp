/*
 * Keeps two snapshots of the input, one for the frame being played and one for the frame before,
 * and answers the game's queries from them. Pressed and released edges come from comparing the
 * two, so BeginFrame has to copy the old state before a back end writes the new one, and
 * FinishFrame has to follow those writes to work out touch movement. BeginFrame leaves the current
 * snapshot as it was, so a key or axis keeps its value until it is written again.
 */
#include "engine/Input.h"

#include <algorithm>

#include "engine/Math.h"

namespace engine {
namespace {
InputState current;
InputState previous;

// Indexed by KeyCode value, so the order must match the enum; the assert below compares only the
// counts. Recordings store these names, and a renamed key makes older files fail to load.
constexpr std::string_view kKeyNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6",
    "Alpha7", "Alpha8", "Alpha9", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Space", "Return",
    "Escape", "Backspace", "Tab", "LeftShift", "RightShift", "LeftControl", "RightControl", "F1", "F2", "F3",
    "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "JoystickButton0", "JoystickButton1",
    "JoystickButton2", "JoystickButton3", "JoystickStart"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(KeyCode::Count));
}  // namespace

std::string_view KeyName(KeyCode key) {
    auto i = static_cast<size_t>(key);
    return i < std::size(kKeyNames) ? kKeyNames[i] : "None";
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

float Input::GetAxis(std::string_view name) {
    if (name == "Horizontal") return current.horizontal;
    if (name == "Vertical") return current.vertical;
    return 0.0f;
}
bool Input::GetKey(KeyCode key) { return current.held.count(key) > 0; }
bool Input::GetKeyDown(KeyCode key) { return current.held.count(key) && !previous.held.count(key); }
bool Input::GetKeyUp(KeyCode key) { return !current.held.count(key) && previous.held.count(key); }
int Input::touchCount() { return static_cast<int>(current.touches.size()); }
// A negative index becomes a huge size_t, so at() throws std::out_of_range for it as for one past
// the end.
const Touch& Input::GetTouch(int index) { return current.touches.at(static_cast<size_t>(index)); }
const std::vector<Touch>& Input::touches() { return current.touches; }
Vector2 Input::mousePosition() { return current.mousePosition; }
static bool ValidButton(int b) { return b >= 0 && b < 3; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && current.mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && current.mouseHeld[b] && !previous.mouseHeld[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && !current.mouseHeld[b] && previous.mouseHeld[b]; }

void InputWriter::BeginFrame() { previous = current; }
InputState& InputWriter::State() { return current; }
const InputState& InputWriter::Previous() { return previous; }
void InputWriter::SetAxis(std::string_view name, float value) {
    value = Mathf::Clamp(value, -1.0f, 1.0f);
    if (name == "Horizontal") current.horizontal = value;
    else if (name == "Vertical") current.vertical = value;
}
void InputWriter::SetKey(KeyCode key, bool held) {
    if (held) current.held.insert(key);
    else current.held.erase(key);
}
void InputWriter::FinishFrame() {
    for (Touch& t : current.touches) {
        t.deltaPosition = {};
        // A new touch keeps a zero delta even if its finger id was in use last frame. Otherwise a
        // finger going from (100,50) to (110,45) gets (10,-5).
        if (t.phase == TouchPhase::Began) continue;
        for (const Touch& p : previous.touches)
            if (p.fingerId == t.fingerId) t.deltaPosition = t.position - p.position;
    }
}

void InputWriter::Reset() {
    // With both snapshots cleared, a key held before the reset reports no release after it.
    current = {};
    previous = {};
    Input::multiTouchEnabled = true;
}

}  // namespace engine
