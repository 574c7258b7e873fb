/*
 * Checks the service that appends each attribution event to a file as a line of JSON, with a name,
 * a set of text values and a time. Events go in through SendEvent, and the tests read the file
 * back to check the order of values, the size limit and the errors. A fixed clock makes the time
 * predictable, and TearDown restores the clock and the service that the process shares.
 */
#include "platform/AttributionJsonLines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/Paths.h"
#include "support/TestWorld.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

std::vector<std::string> ReadLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class JsonLinesAttributionTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Clock::SetFixed(*engine::Clock::ParseIso8601("2027-05-06T07:08:09Z")); }
    void TearDown() override {
        engine::Clock::UseSystem();
        Attribution::UseDefault();
    }
    TempDir dir;
};

TEST_F(JsonLinesAttributionTest, OneLinePerEventWithTheValuesInTheOrderGiven) {
    const fs::path file = dir.path() / "attribution.jsonl";
    JsonLinesAttribution service(file);
    service.SendEvent("ad_impression", {{"ad_platform", "Brelvik"},
                                        {"ad_source", "Say \"hi\"\nnow"},
                                        {"currency", "USD"},
                                        {"value", ""}});
    service.SendEvent("af_level_achieved", {{"af_param_1", "1"}});

    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    // The raw text is compared, not parsed JSON, so the order of the values counts. The quotes and
    // the line break must be escaped, and the empty value must be kept.
    EXPECT_EQ(lines[0],
              R"({"name":"ad_impression","values":{"ad_platform":"Brelvik","ad_source":"Say \"hi\"\nnow",)"
              R"("currency":"USD","value":""},"time":"2027-05-06T07:08:09Z"})");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["values"]["af_param_1"], "1");
}

TEST_F(JsonLinesAttributionTest, TheFileRotatesAtItsSizeLimit) {
    const fs::path file = dir.path() / "attribution.jsonl";
    // A line takes about 85 bytes, so two fit within 200 and a third does not; ten events move the
    // file aside several times.
    JsonLinesAttribution service(file, 200);
    for (int n = 0; n < 10; ++n) service.SendEvent("af_level_achieved", {{"af_level", std::to_string(n)}});
    EXPECT_LE(fs::file_size(file), 200u);
    // file_size throws if the file does not exist, so this also proves that a move took place.
    EXPECT_LE(fs::file_size(dir.path() / "attribution.jsonl.1"), 200u);
    EXPECT_EQ(nlohmann::json::parse(ReadLines(file).back())["values"]["af_level"], "9");
}

TEST_F(JsonLinesAttributionTest, AnUnwritableFileThrowsAnAttributionError) {
    // Construction lies outside EXPECT_THROW, so the missing folder must go unreported until an
    // event is sent.
    JsonLinesAttribution service(dir.path() / "missing" / "attribution.jsonl");
    EXPECT_THROW(service.SendEvent("af_level_achieved", {}), AttributionError);
}

TEST_F(JsonLinesAttributionTest, TheDefaultServiceWritesIntoTheSaveFolder) {
    engine::Paths::SetSaveDir(dir.path());
    Attribution::UseDefault();
    Attribution::Service()->SendEvent("af_level_achieved", {{"af_level", "3"}});
    const auto lines = ReadLines(dir.path() / Attribution::kFileName);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["values"]["af_level"], "3");
}

}  // namespace
}  // namespace platform
