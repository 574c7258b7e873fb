/*
 * Turns input states into JSON lines and back. The recorder appends a line only when the state
 * changes, and the replayer loads the whole file into a map keyed by frame, then fills the gaps by
 * repeating the latest earlier entry. Touch deltas are not stored, so a replayed state needs
 * InputWriter::FinishFrame after Apply to get them back.
 */
#include "engine/InputRecording.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {

using nlohmann::json;

std::string InputStateToJson(int frame, const InputState& s) {
    // Keys in the documented order: f, h, v, keys, touches (mouse last, when used).
    nlohmann::ordered_json j;
    j["f"] = frame;
    j["h"] = s.horizontal;
    j["v"] = s.vertical;
    json keys = json::array();
    // The set iterates in enum order, so equal states give the same text whatever order the keys
    // were pressed in.
    for (KeyCode k : s.held) keys.push_back(std::string(KeyName(k)));
    j["keys"] = keys;
    json touches = json::array();
    for (const Touch& t : s.touches)
        touches.push_back(json::array({t.fingerId, t.position.x, t.position.y, static_cast<int>(t.phase)}));
    j["touches"] = touches;
    // A mouse at the origin with no button held is left out; the reader's default state gives the
    // same values.
    if (s.mouseHeld[0] || s.mouseHeld[1] || s.mouseHeld[2] || s.mousePosition != Vector2{}) {
        j["mouse"] = json::array({s.mousePosition.x, s.mousePosition.y, s.mouseHeld[0], s.mouseHeld[1], s.mouseHeld[2]});
    }
    return j.dump();
}

InputRecorder::InputRecorder(const std::filesystem::path& file) {
    out_ = std::fopen(file.c_str(), "w");
    if (!out_) throw std::runtime_error(fmt::format("cannot write the input recording {}", file.string()));
}

InputRecorder::~InputRecorder() {
    if (out_) std::fclose(out_);
}

void InputRecorder::Capture(int frame, const InputState& state) {
    // any_ lets the first state through even when it equals the default last_. The comparison
    // includes deltaPosition, so a finger that stops moving still causes a line when its delta
    // drops to zero.
    if (any_ && state == last_) return;
    std::string line = InputStateToJson(frame, state);
    std::fprintf(out_, "%s\n", line.c_str());
    // Flushing per line keeps what was captured so far in the file if the game crashes later.
    std::fflush(out_);
    last_ = state;
    any_ = true;
}

InputReplayer::InputReplayer(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(fmt::format("cannot read the input recording {}", file.string()));
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        auto fail = [&](const std::string& why) {
            return std::runtime_error(fmt::format("{}:{}: {}", file.string(), lineNo, why));
        };
        // With exceptions off, bad syntax comes back as a discarded value. Wrong types and a
        // missing "f" throw json::exception further down, which the catch gives the same file and
        // line prefix; errors from fail() are runtime_errors and pass that catch unchanged.
        json j = json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) throw fail("not a JSON object");
        try {
            InputState s;
            int frame = j.at("f").get<int>();
            s.horizontal = j.value("h", 0.0f);
            s.vertical = j.value("v", 0.0f);
            for (const auto& k : j.value("keys", json::array())) {
                auto key = KeyFromName(k.get<std::string>());
                if (!key) throw fail("unknown key " + k.get<std::string>());
                s.held.insert(*key);
            }
            for (const auto& t : j.value("touches", json::array())) {
                if (!t.is_array() || t.size() != 4) throw fail("a touch is [id,x,y,phase]");
                int phase = t[3].get<int>();
                if (phase < 0 || phase > 4) throw fail("bad touch phase");
                s.touches.push_back(Touch{t[0].get<int>(), {t[1].get<float>(), t[2].get<float>()}, {},
                                          static_cast<TouchPhase>(phase)});
            }
            if (j.contains("mouse")) {
                const auto& m = j["mouse"];
                if (!m.is_array() || m.size() != 5) throw fail("mouse is [x,y,left,right,middle]");
                s.mousePosition = {m[0].get<float>(), m[1].get<float>()};
                for (int b = 0; b < 3; ++b) s.mouseHeld[static_cast<size_t>(b)] = m[static_cast<size_t>(b) + 2].get<bool>();
            }
            if (frame < 0) throw fail("negative frame");
            // Lines may come in any order, and a later line for the same frame replaces the
            // earlier one.
            frames_[frame] = std::move(s);
        } catch (const json::exception& ex) {
            throw fail(ex.what());
        }
    }
}

void InputReplayer::Apply(int frame, InputState& state) const {
    // upper_bound finds the first entry after this frame, so the one before it is in force. With
    // entries at 0, 10 and 25, frame 12 finds 25 and steps back to 10; a frame before the first
    // entry gets an empty state.
    auto it = frames_.upper_bound(frame);
    if (it == frames_.begin()) {
        state = InputState{};
        return;
    }
    state = std::prev(it)->second;
}

}  // namespace engine
