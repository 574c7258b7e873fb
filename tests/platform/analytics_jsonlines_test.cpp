/*
 * Checks the service that appends each analytics event to a file as one line of JSON, by logging
 * events and then reading the file back. Most checks parse the lines again, while a few look at
 * the raw text where key order or escaping matters. The tests also cover what happens when the
 * file reaches its size limit, cannot be opened, or is chosen by the default service. The clock is
 * fixed so that the time field is predictable, and the files live in a temporary folder. Files are
 * read while the service still exists, so an event must have reached the disk when LogEvent
 * returns.
 */
#include "platform/AnalyticsJsonLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/Paths.h"
#include "platform/Analytics.h"
#include "support/TestWorld.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::TempDir;

std::vector<std::string> ReadLines(const fs::path& file) {
    // Binary mode keeps a stray carriage return visible instead of letting the platform translate
    // it. A file that cannot be opened gives an empty list, which the callers notice through their
    // size checks or at().
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The clock and the analytics service are shared by the whole process, so TearDown puts both back
// for the tests that follow.
class JsonLinesAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Clock::SetFixed(*engine::Clock::ParseIso8601("2027-01-02T03:04:05Z")); }
    void TearDown() override {
        engine::Clock::UseSystem();
        Analytics::UseDefault();
    }

    TempDir dir;
    // The initializer uses dir, and members are built in the order they are declared, so dir must
    // stay above this one.
    fs::path file = dir.path() / "analytics.jsonl";
};

TEST_F(JsonLinesAnalyticsTest, OneLinePerEventWithParametersInOrderAndTheirKinds) {
    JsonLinesAnalytics service(file);
    const std::vector<AnalyticsParameter> level = {
        AnalyticsParameter::Text("deviceUniqueIdentifier", "abc"),
        AnalyticsParameter::Long("timeStamp", 17'988'012'450'000'000),
        AnalyticsParameter::Text("mode_id", "1"),
        AnalyticsParameter::Double("revenue", 0.25),
    };
    service.LogEvent("LevelStart", level);
    service.LogEvent("Openad_call", {});

    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    const json first = json::parse(lines[0]);
    // Comparing parsed objects ignores the order of their keys but not the order of the params
    // array, so key order needs the separate check on the raw text below. There, rfind with
    // position 0 is a test for a prefix.
    EXPECT_EQ(first, json::parse(R"({"name":"LevelStart","params":[
        {"name":"deviceUniqueIdentifier","kind":"string","value":"abc"},
        {"name":"timeStamp","kind":"long","value":17988012450000000},
        {"name":"mode_id","kind":"string","value":"1"},
        {"name":"revenue","kind":"double","value":0.25}],
        "time":"2027-01-02T03:04:05Z"})"));
    // Key order is part of what a person reading the file sees.
    EXPECT_EQ(lines[0].rfind(R"({"name":"LevelStart","params":[{"name":"deviceUniqueIdentifier")", 0), 0u);
    // An event without parameters still writes an empty array, so a reader can rely on the key
    // being there.
    EXPECT_EQ(json::parse(lines[1]), json::parse(R"({"name":"Openad_call","params":[],"time":"2027-01-02T03:04:05Z"})"));
}

TEST_F(JsonLinesAnalyticsTest, LargeIntegersSurviveExactly) {
    JsonLinesAnalytics service(file);
    // A double holds whole numbers exactly only up to 2^53, so these two values would change if
    // they passed through one on the way to the file.
    const std::vector<AnalyticsParameter> extremes = {
        AnalyticsParameter::Long("max", std::numeric_limits<std::int64_t>::max()),
        AnalyticsParameter::Long("min", std::numeric_limits<std::int64_t>::min()),
    };
    service.LogEvent("Extremes", extremes);
    const json event = json::parse(ReadLines(file).at(0));
    EXPECT_EQ(event["params"][0]["value"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(event["params"][1]["value"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
}

TEST_F(JsonLinesAnalyticsTest, AwkwardTextIsEscapedAndReadsBackUnchanged) {
    struct Case {
        const char* label;
        std::string text;
    };
    // The null character is added as a one-character string because a literal turned into
    // std::string ends at its first null. The last case would close the value and the event early
    // if its quotes were not escaped.
    const std::vector<Case> cases = {
        {"quotes and backslash", R"(say "hi" \ bye)"},
        {"new lines and tabs", "line one\nline two\r\n\tend"},
        {"control character", std::string("bell\x07") + std::string(1, '\0') + "nul"},
        {"accents", "Caf\xC3\xA9 cr\xC3\xA8me"},
        {"other scripts", "\xE6\x97\xA5\xE6\x9C\xAC \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
        {"outside the basic plane", "\xF0\x9F\x9A\x97 car"},
        {"json lookalike", R"(","kind":"long","value":1}]})"},
    };
    JsonLinesAnalytics service(file);
    for (const Case& c : cases) {
        const std::vector<AnalyticsParameter> parameters = {AnalyticsParameter::Text("message", c.text)};
        // The text serves as the event name as well as a value, so both places must escape it.
        service.LogEvent(c.text, parameters);
    }

    const std::string bytes = ReadAll(file);
    for (char byte : bytes) {
        ASSERT_TRUE(static_cast<unsigned char>(byte) < 0x80) << "a line holds a raw non-ASCII byte";
    }
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), cases.size()) << "a raw line break split an event";
    for (size_t i = 0; i < cases.size(); ++i) {
        const json event = json::parse(lines[i]);
        EXPECT_EQ(event["name"].get<std::string>(), cases[i].text) << cases[i].label;
        EXPECT_EQ(event["params"][0]["value"].get<std::string>(), cases[i].text) << cases[i].label;
    }
    EXPECT_NE(lines[3].find(R"(Caf\u00e9)"), std::string::npos);
    // A character beyond U+FFFF needs two escapes in JSON: U+1F697 less 0x10000 is 0xF697, whose
    // upper and lower ten bits give d83d and de97.
    EXPECT_NE(lines[5].find(R"(\ud83d\ude97)"), std::string::npos);
}

TEST_F(JsonLinesAnalyticsTest, TextThatIsNotUtf8StillGetsLoggedWithReplacementCharacters) {
    JsonLinesAnalytics service(file);
    const std::vector<AnalyticsParameter> parameters = {AnalyticsParameter::Text("message", "bad \xFF\xFE byte")};
    service.LogEvent("PushOpen", parameters);
    const json event = json::parse(ReadLines(file).at(0));
    // FF and FE can never occur in UTF-8. Each bad byte becomes one U+FFFD, written here as EF BF
    // BD, and the text around them survives.
    EXPECT_EQ(event["params"][0]["value"].get<std::string>(), "bad \xEF\xBF\xBD\xEF\xBF\xBD byte");
}

TEST_F(JsonLinesAnalyticsTest, AppendsToWhatEarlierRunsWrote) {
    // Each temporary service is gone by the end of its statement, so the second one opens a file
    // that already has a line and must not truncate it.
    JsonLinesAnalytics(file).LogEvent("First", {});
    JsonLinesAnalytics(file).LogEvent("Second", {});
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["name"], "First");
    EXPECT_EQ(json::parse(lines[1])["name"], "Second");
}

TEST_F(JsonLinesAnalyticsTest, AFileAtItsSizeLimitMovesAsideAndOnlyThePreviousOneIsKept) {
    // An event here takes about 100 bytes, so a file holds three or four lines and 40 events force
    // many moves. The limit is checked after each event, since a later move could hide a file that
    // had grown too large.
    constexpr std::uintmax_t kLimit = 400;
    JsonLinesAnalytics service(file, kLimit);
    const fs::path previous = dir.path() / "analytics.jsonl.1";
    constexpr int kEvents = 40;
    for (int n = 0; n < kEvents; ++n) {
        const std::vector<AnalyticsParameter> parameters = {AnalyticsParameter::Text("n", std::to_string(n))};
        service.LogEvent("Event", parameters);
        ASSERT_LE(fs::file_size(file), kLimit) << "after event " << n;
        if (fs::exists(previous)) {
            ASSERT_LE(fs::file_size(previous), kLimit) << "after event " << n;
        }
    }

    // The two files together hold the newest events, whole and in order; nothing else is kept.
    std::vector<std::string> lines = ReadLines(previous);
    for (const std::string& line : ReadLines(file)) lines.push_back(line);
    ASSERT_GE(lines.size(), 4u);
    // With 7 lines left, for example, first is 33 and the lines must read 33 to 39: no gap, no
    // repeat, and the newest last.
    const int first = kEvents - static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(json::parse(lines[i])["params"][0]["value"], std::to_string(first + static_cast<int>(i)));
    }
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u);
}

TEST_F(JsonLinesAnalyticsTest, ALineLongerThanTheLimitStillGetsWritten) {
    // Even an event without parameters is longer than 50 bytes. Each line therefore gets a file to
    // itself, and the second event pushes the first aside.
    JsonLinesAnalytics service(file, 50);
    service.LogEvent("First", {});
    service.LogEvent("Second", {});
    EXPECT_EQ(json::parse(ReadLines(file).at(0))["name"], "Second");
    EXPECT_EQ(json::parse(ReadLines(dir.path() / "analytics.jsonl.1").at(0))["name"], "First");
}

TEST_F(JsonLinesAnalyticsTest, AnUnwritableFileThrowsAnAnalyticsErrorNamingIt) {
    const fs::path missing = dir.path() / "no-such-folder" / "analytics.jsonl";
    // The constructor stands outside the try block, so it must accept the missing folder; the
    // error belongs to the first write.
    JsonLinesAnalytics service(missing);
    try {
        service.LogEvent("LevelStart", {});
        FAIL() << "no error";
    } catch (const AnalyticsError& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("LevelStart"), std::string::npos) << what;
        EXPECT_NE(what.find(missing.string()), std::string::npos) << what;
    }
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(JsonLinesAnalyticsTest, TheDefaultServiceWritesIntoTheSaveFolder) {
    // The save folder is set before the default service is requested, so the service finds the
    // temporary folder whether it looks up the path early or late.
    engine::Paths::SetSaveDir(dir.path());
    Analytics::UseDefault();
    Analytics::Service()->LogEvent("LevelStart", {});
    const auto lines = ReadLines(dir.path() / Analytics::kFileName);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(json::parse(lines[0])["name"], "LevelStart");
}

}  // namespace
}  // namespace platform
