/*
 * Checks what a LogCapture records and what the log echoes to stderr. Messages go in through the
 * static Debug functions; a capture collects them while it lives and holds back the echo. To read
 * the echo, a helper points the process's stderr at a temporary file and puts it back before the
 * text is examined. The echo and verbose switches are static too, so the fixture resets them after
 * every test.
 */
#include "engine/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Sends this process's stderr into a temporary file for the lifetime of the object.
class StderrToFile {
public:
    StderrToFile() : file_(std::tmpfile()) {
        // Flushed first, so that text already buffered still goes to the old stderr and not into
        // the file.
        std::fflush(stderr);
        // Keeps a second descriptor for the real stderr, since dup2 closes the one it replaces.
        saved_ = dup(STDERR_FILENO);
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~StderrToFile() {
        Restore();
        std::fclose(file_);
    }
    // Ends the redirection before reading, so call it after the last message to be checked:
    // anything logged later goes to the real stderr.
    std::string Text() {
        Restore();
        // The redirected descriptor shares its file position with file_, so reading would
        // otherwise begin at the end of the written text.
        std::rewind(file_);
        std::string text;
        char buffer[256];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
            text.append(buffer, read);
        }
        return text;
    }

private:
    // Runs from both Text and the destructor. Setting saved_ to -1 makes the second call do
    // nothing instead of closing the descriptor twice. The flush sends pending output to the file
    // before stderr is switched back.
    void Restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }
    std::FILE* file_;
    int saved_ = -1;
};

class LogTest : public ::testing::Test {
protected:
    void TearDown() override {
        Debug::SetEcho(true);
        Debug::SetVerbose(false);
    }
};

TEST_F(LogTest, CaptureRecordsEachLevelWithTheExactMessage) {
    LogCapture capture;
    Debug::Log("Piece not found : Ramp");
    Debug::LogWarning("Ad not ready");
    Debug::LogError("Error while loading level : bad  Piece :Road");

    // Stops the test on a wrong count, because the lines below index the entries.
    ASSERT_EQ(capture.entries().size(), 3u);
    EXPECT_EQ(capture.entries()[0].level, LogLevel::Info);
    EXPECT_EQ(capture.entries()[1].level, LogLevel::Warning);
    EXPECT_EQ(capture.entries()[2].level, LogLevel::Error);
    EXPECT_EQ(capture.entries()[2].message, "Error while loading level : bad  Piece :Road");

    EXPECT_TRUE(capture.Contains("Piece not found : Ramp"));
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "Piece not found : Ramp"));
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "Piece not found : Ramp"));
    // Exact match only: neither a prefix nor an extra space counts.
    EXPECT_FALSE(capture.Contains("Piece not found :"));
    EXPECT_FALSE(capture.Contains("Piece not found : Ramp "));
}

TEST_F(LogTest, CountAndClear) {
    LogCapture capture;
    Debug::Log("tick");
    Debug::LogWarning("tick");
    Debug::LogError("tock");
    // Counts across levels: one of the two came from Log, the other from LogWarning.
    EXPECT_EQ(capture.Count("tick"), 2u);
    EXPECT_EQ(capture.Count("tock"), 1u);
    EXPECT_EQ(capture.Count("tack"), 0u);

    capture.Clear();
    EXPECT_TRUE(capture.entries().empty());
    Debug::Log("tick");
    EXPECT_EQ(capture.Count("tick"), 1u);
}

TEST_F(LogTest, NestedCapturesEachSeeTheirOwnLifetime) {
    LogCapture outer;
    Debug::Log("before");
    {
        LogCapture inner;
        Debug::Log("during");
        EXPECT_FALSE(inner.Contains("before"));
        EXPECT_TRUE(inner.Contains("during"));
    }
    Debug::Log("after");
    // The outer capture also gets what was logged while the inner one existed.
    ASSERT_EQ(outer.entries().size(), 3u);
    EXPECT_EQ(outer.entries()[1].message, "during");
    EXPECT_EQ(outer.entries()[2].message, "after");
}

TEST_F(LogTest, EchoesWarningsAndErrorsButNotInformationByDefault) {
    StderrToFile err;
    Debug::Log("quiet line");
    Debug::LogWarning("Ad not ready");
    Debug::LogError("Save failed");
    EXPECT_EQ(err.Text(), "[warning] Ad not ready\n[error] Save failed\n");
}

TEST_F(LogTest, VerboseEchoesInformationToo) {
    StderrToFile err;
    Debug::SetVerbose(true);
    Debug::Log("Level loaded");
    EXPECT_EQ(err.Text(), "[info] Level loaded\n");
}

TEST_F(LogTest, EchoOffAndCapturesSilenceStderr) {
    StderrToFile err;
    Debug::SetVerbose(true);
    Debug::SetEcho(false);
    Debug::LogError("not echoed when echo is off");
    Debug::SetEcho(true);
    {
        LogCapture capture;
        Debug::LogError("not echoed while captured");
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "not echoed while captured"));
    }
    // The capture has gone out of scope, so the echo works again without any switch being set.
    Debug::LogError("echoed again");
    EXPECT_EQ(err.Text(), "[error] echoed again\n");
}

TEST_F(LogTest, EntriesFromManyThreadsAreAllKeptWhole) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, because t changes while the thread runs.
        threads.emplace_back([t] {
            // Every thread repeats its own letter 64 times, so text cut short or mixed with
            // another thread's would no longer match in Count.
            const std::string message =
                "thread " + std::to_string(t) + std::string(64, static_cast<char>('a' + t));
            for (int i = 0; i < kPerThread; ++i) {
                if (i % 2 == 0) {
                    Debug::Log(message);
                } else {
                    Debug::LogWarning(message);
                }
            }
        });
    }
    // All writers must have finished before the entries are read.
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 8 threads with 500 messages each make 4000 entries. A lost one shows up here, a damaged one
    // in the counts below.
    ASSERT_EQ(capture.entries().size(), static_cast<size_t>(kThreads * kPerThread));
    for (int t = 0; t < kThreads; ++t) {
        const std::string message =
            "thread " + std::to_string(t) + std::string(64, static_cast<char>('a' + t));
        EXPECT_EQ(capture.Count(message), static_cast<size_t>(kPerThread)) << message;
    }
}

}  // namespace
}  // namespace engine
