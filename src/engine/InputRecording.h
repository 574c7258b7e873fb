#pragma once
// Input recording and replay: the base for replays, ghosts and reproducible bug reports.
// A recording is JSON lines, one per frame in which the input changed:
//   {"f":frame,"h":horizontal,"v":vertical,"keys":["UpArrow"],"touches":[[id,x,y,phase],...]}
// Replaying feeds the same states back on the same frames, so a headless replay repeats the
// recorded run exactly.

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "engine/Input.h"

namespace engine {

class InputRecorder {
public:
    // Throws std::runtime_error when the file cannot be created.
    explicit InputRecorder(const std::filesystem::path& file);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    // Writes the current state when it differs from the last one written.
    void Capture(int frame, const InputState& state);

private:
    std::FILE* out_ = nullptr;
    InputState last_;
    bool any_ = false;
};

class InputReplayer {
public:
    // Throws std::runtime_error with the file name and line number on a bad recording.
    explicit InputReplayer(const std::filesystem::path& file);
    // Writes the state recorded for this frame (or the last earlier one) into `state`.
    void Apply(int frame, InputState& state) const;
    int lastFrame() const { return frames_.empty() ? 0 : frames_.rbegin()->first; }

private:
    std::map<int, InputState> frames_;
};

std::string InputStateToJson(int frame, const InputState& state);

}  // namespace engine
