/*
 * Checks that recorded input comes back unchanged on replay, that malformed recordings are refused
 * with their location, and that touch movement is worked out per finger. Frames are captured into
 * a JSON Lines file, which a replayer then reads and applies by frame number.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/InputRecording.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TempDir;

namespace {

InputState Sample(float h, float v, std::initializer_list<KeyCode> keys, std::vector<Touch> touches = {}) {
    InputState s;
    s.horizontal = h;
    s.vertical = v;
    s.held = keys;
    s.touches = std::move(touches);
    return s;
}

}  // namespace

TEST(InputRecording, ReplayGivesBackEveryRecordedFrameExactly) {
    TempDir dir;
    auto file = dir.path() / "inputs.jsonl";
    // Values that do not survive a careless decimal round trip.
    std::vector<InputState> frames = {
        Sample(0, 0, {}),
        Sample(0.1f, 1.0f / 3.0f, {KeyCode::UpArrow}),
        Sample(0.1f, 1.0f / 3.0f, {KeyCode::UpArrow}),  // unchanged: not written again
        Sample(-0.7071068f, 1, {KeyCode::UpArrow, KeyCode::LeftShift},
               {Touch{3, {101.25f, 77.5f}, {}, TouchPhase::Began}}),
        Sample(0, 0, {}, {Touch{3, {120.0f, 80.125f}, {}, TouchPhase::Moved}}),
    };
    {
        // The inner scope destroys the recorder before the file is opened for reading, so its
        // output is complete by then. Frame numbers start at 1.
        InputRecorder rec(file);
        for (size_t i = 0; i < frames.size(); ++i) rec.Capture(static_cast<int>(i + 1), frames[i]);
    }
    std::ifstream in(file);
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    // Five frames were captured, but the third equals the second and adds no line.
    EXPECT_EQ(lines, 4);

    InputReplayer replay(file);
    for (size_t i = 0; i < frames.size(); ++i) {
        // Starts out empty every time, so the replayer must fill in the whole state, even for the
        // frame that has no line of its own.
        InputState got;
        replay.Apply(static_cast<int>(i + 1), got);
        EXPECT_EQ(got, frames[i]) << "frame " << i + 1;
    }
    InputState after;
    replay.Apply(100, after);  // past the end the last state holds
    EXPECT_EQ(after, frames.back());
}

TEST(InputRecording, BadRecordingsNameTheFileAndLine) {
    TempDir dir;
    struct Case {
        const char* text;
        const char* why;
    };
    // Each expected text is looked up inside the exception message. The last row has no frame
    // number and checks just the location.
    const Case cases[] = {
        {"{\"f\":1}\nnot json\n", ":2: not a JSON object"},
        {"{\"f\":1,\"keys\":[\"Warp\"]}\n", ":1: unknown key Warp"},
        {"{\"f\":1,\"touches\":[[1,2]]}\n", ":1: a touch is [id,x,y,phase]"},
        {"{\"h\":1}\n", ":1: "},
    };
    for (const Case& c : cases) {
        auto file = dir.path() / "bad.jsonl";
        // The temporary stream closes at the end of this statement, so the replayer below finds
        // the full text.
        std::ofstream(file) << c.text;
        try {
            InputReplayer r(file);
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& ex) {
            EXPECT_NE(std::string(ex.what()).find(c.why), std::string::npos) << ex.what();
        }
    }
    EXPECT_THROW(InputReplayer(dir.path() / "missing.jsonl"), std::runtime_error);
}

TEST(InputWriter, TouchDeltasComeFromTheSameFingersLastPosition) {
    testing_support::TestWorld world;
    InputWriter::State().touches = {Touch{1, {10, 10}, {}, TouchPhase::Began}};
    InputWriter::FinishFrame();
    InputWriter::BeginFrame();
    // Finger 1 went from (10, 10) to (15, 12), a delta of (5, 2). Finger 2 has no earlier
    // position, so its delta is zero.
    InputWriter::State().touches = {Touch{1, {15, 12}, {}, TouchPhase::Moved}, Touch{2, {50, 50}, {}, TouchPhase::Began}};
    InputWriter::FinishFrame();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 2));
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(0, 0));
}
