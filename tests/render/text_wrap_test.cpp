// How a label's text breaks into lines.

#include <gtest/gtest.h>

#include "render/Text.h"

namespace {

// Every character ten pixels wide.
float Measure(std::string_view s) { return static_cast<float>(s.size()) * 10.0f; }

struct WrapCase {
    const char* text;
    float width;
    std::vector<std::string> lines;
};

class WrapTextTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTextTest, BreaksAtNewlinesAndBetweenWords) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(render::WrapText(c.text, c.width, Measure), c.lines) << '"' << c.text << "\" in " << c.width;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTextTest,
    ::testing::Values(WrapCase{"LEVEL 12", 200, {"LEVEL 12"}},
                      WrapCase{"LEVEL 12", 80, {"LEVEL 12"}},       // exactly fits
                      WrapCase{"LEVEL 12", 79, {"LEVEL", "12"}},
                      WrapCase{"WATCH AN AD TO REVIVE", 120, {"WATCH AN AD", "TO REVIVE"}},
                      WrapCase{"EXTRAORDINARY", 50, {"EXTRAORDINARY"}},  // one long word keeps its line
                      WrapCase{"A\nB C", 0, {"A", "B C"}},            // no width: only newlines break
                      WrapCase{"TIME\n00:42", 500, {"TIME", "00:42"}},
                      WrapCase{"", 100, {""}},
                      WrapCase{"GOLD\n\nx2", 100, {"GOLD", "", "x2"}}));

}  // namespace
