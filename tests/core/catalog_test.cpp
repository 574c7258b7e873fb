/*
 * Parses small hand-written level catalogs, and the one in the data directory, and compares both
 * the resulting levels and the log with what is expected. The parser tests hand XML text straight
 * to ParseLevelInfo, usually with a LogCapture created beforehand so that it sees the messages of
 * the parse. The GetListLevel and GetLevel tests run inside a CoreWorld and call SetCatalog before
 * the first lookup when they need known levels. A bad value or odd numbering must be reported
 * without losing the other levels, while an unusable document gives an empty list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CoreWorld.h"
#include "core/LevelHelper.h"
#include "engine/Paths.h"

using namespace core_test;

namespace {

// The children go in as raw XML, without escaping, so a caller can pass whole elements. The level
// is entry 1 of the catalog.
std::string OneLevel(const std::string& children) {
    return "<Levels><LevelInfoElements><LevelInfo>" + children + "</LevelInfo></LevelInfoElements></Levels>";
}

// Matches a substring at Error level only: the same text logged as a warning does not count.
bool LoggedErrorMentioning(const engine::LogCapture& log, const std::string& part) {
    for (const engine::LogEntry& entry : log.entries())
        if (entry.level == engine::LogLevel::Error && entry.message.find(part) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(LevelCatalog, ReadsEveryMemberByItsElementName) {
    engine::LogCapture log;
    const LevelInfoData data = LevelHelper::ParseLevelInfo(OneLevel(
        "<i>1</i><n>Canyon Run</n><gt>61.5</gt><bt>35.25</bt><env>Desert</env><ccc>11</ccc><scc>12</scc>"
        "<pcc>13</pcc><cpc>4</cpc><levelSource>Level3</levelSource><levelTime>90</levelTime><baseGold>100</"
        "baseGold>"
        "<totalGold>700</totalGold><collectedCoin>9</collectedCoin><currentTime>8000000000</currentTime>"
        "<star>2</star><currentStar>1</currentStar><firstTime>false</firstTime><unlock>true</unlock>"
        "<current>true</current><x2Coin>true</x2Coin><magnet>true</magnet>"));

    ASSERT_EQ(data.LevelInfoElements.size(), 1u);
    LevelModel expected;
    // Most of the numbers differ from one another (11, 12 and 13 for the three coin counts), so
    // two elements read into each other's members would break the comparison. The fractions 61.5
    // and 35.25 are exact in binary, so comparing floats for equality is sound.
    expected.levelId = 1;
    expected.levelName = "Canyon Run";
    expected.goodTime = 61.5f;
    expected.bestTime = 35.25f;
    expected.environment = "Desert";
    expected.collectibleCoinCount = 11;
    expected.successCoinCount = 12;
    expected.perfectCoinCount = 13;
    expected.checkPointCount = 4;
    expected.levelSource = "Level3";
    expected.levelTime = 90.0f;
    expected.baseGold = 100;
    expected.totalGold = 700;
    expected.collectedCoin = 9;
    // Larger than 4,294,967,295, so a member or a parse step of 32 bits would lose part of it.
    expected.currentTime = 8'000'000'000;
    expected.star = 2;
    expected.currentStar = 1;
    expected.firstTime = false;
    expected.unlock = true;
    expected.current = true;
    expected.x2Coin = true;
    expected.magnet = true;
    EXPECT_EQ(data.LevelInfoElements[0], expected);
    EXPECT_TRUE(log.entries().empty());
}

TEST(LevelCatalog, AbsentElementsKeepTheDefaultsAndUnknownOnesAreSkipped) {
    engine::LogCapture log;
    const LevelInfoData data =
        LevelHelper::ParseLevelInfo(OneLevel("<i>1</i><gt>60</gt><difficulty>hard</difficulty>"));

    ASSERT_EQ(data.LevelInfoElements.size(), 1u);
    // levelId is left alone although the XML says <i>1</i>, so the comparison also relies on 1
    // being the default id.
    LevelModel expected;
    expected.goodTime = 60.0f;
    EXPECT_EQ(data.LevelInfoElements[0], expected);
    EXPECT_TRUE(log.entries().empty());
}

TEST(LevelCatalog, AnEmptyTextIsEmptyAndANilTextIsNull) {
    // The xsi prefix has to be declared on the root, or the nil attribute below would not belong
    // to the schema instance namespace.
    const LevelInfoData data = LevelHelper::ParseLevelInfo(
        "<Levels "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><LevelInfoElements><LevelInfo><i>1</i>"
        "<n/><env xsi:nil=\"true\"/></LevelInfo></LevelInfoElements></Levels>");
    ASSERT_EQ(data.LevelInfoElements.size(), 1u);
    // An element that is present without content gives a string of length zero, which differs from
    // the null that xsi:nil gives.
    EXPECT_EQ(data.LevelInfoElements[0].levelName, std::string());
    EXPECT_EQ(data.LevelInfoElements[0].environment, std::nullopt);
}

// Shared by the accepted and the malformed number suites. The malformed cases pass 0 for goodTime
// and their test does not read it; it compares with a default LevelModel instead.
struct ValueCase {
    std::string element;
    std::string text;
    float goodTime;  // what the level ends up with, for the <gt> cases
};

// GoogleTest prints parameters through this operator, so a failing case shows up as <gt>60,5
// instead of a dump of bytes.
std::ostream& operator<<(std::ostream& out, const ValueCase& c) {
    return out << "<" << c.element << ">" << c.text;
}

class InvariantNumberTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(InvariantNumberTest, AcceptsTheSerialisersNumberForms) {
    engine::LogCapture log;
    const LevelInfoData data =
        LevelHelper::ParseLevelInfo(OneLevel("<i>1</i><gt>" + GetParam().text + "</gt>"));
    ASSERT_EQ(data.LevelInfoElements.size(), 1u);
    const float goodTime = data.LevelInfoElements[0].goodTime;
    // NaN compares unequal to itself, so EXPECT_EQ would fail even after a correct parse.
    if (std::isnan(GetParam().goodTime)) {
        EXPECT_TRUE(std::isnan(goodTime));
    } else {
        EXPECT_EQ(goodTime, GetParam().goodTime);
    }
    EXPECT_TRUE(log.entries().empty());
}

// Surrounding white space is dropped (" 60.5\n" gives 60.5), a leading plus and a missing integer
// part are allowed, and 1.5E2 is 150. INF is accepted in capitals; the lower-case inf is among the
// malformed values below.
INSTANTIATE_TEST_SUITE_P(Forms, InvariantNumberTest,
                         ::testing::Values(ValueCase{"gt", "60", 60.0f}, ValueCase{"gt", " 60.5\n", 60.5f},
                                           ValueCase{"gt", "+42", 42.0f}, ValueCase{"gt", "-1.25", -1.25f},
                                           ValueCase{"gt", "1.5E2", 150.0f}, ValueCase{"gt", ".5", 0.5f},
                                           ValueCase{"gt", "INF", INFINITY}, ValueCase{"gt", "NaN", NAN}));

class MalformedValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(MalformedValueTest, IsLoggedAndKeepsTheDefaultWhileTheRestIsRead) {
    engine::LogCapture log;
    const ValueCase& c = GetParam();
    // The bad value sits in the second level, between <bt> and <levelSource>, to show that reading
    // goes on after it and that the message counts entries from 1. When the bad element is the id
    // itself, the valid <i>2</i> is left out so that the level has a single id.
    const LevelInfoData data = LevelHelper::ParseLevelInfo(
        "<Levels><LevelInfoElements><LevelInfo><i>1</i></LevelInfo><LevelInfo>" +
        std::string(c.element == "i" ? "" : "<i>2</i>") + "<bt>40</bt><" + c.element + ">" + c.text + "</" +
        c.element + "><levelSource>Level4</levelSource></LevelInfo></LevelInfoElements></Levels>");

    ASSERT_EQ(data.LevelInfoElements.size(), 2u);
    const LevelModel& level = data.LevelInfoElements[1];
    EXPECT_EQ(level.bestTime, 40.0f);
    EXPECT_EQ(level.levelSource, std::string("Level4"));
    const LevelModel defaults;
    // One branch for each element used in the Values suite. A case with a new element needs its
    // own branch, otherwise nothing checks that its member kept the default.
    if (c.element == "i") {
        EXPECT_EQ(level.levelId, defaults.levelId);
    } else if (c.element == "gt") {
        EXPECT_EQ(level.goodTime, defaults.goodTime);
    } else if (c.element == "unlock") {
        EXPECT_EQ(level.unlock, defaults.unlock);
    } else if (c.element == "currentTime") {
        EXPECT_EQ(level.currentTime, defaults.currentTime);
    }
    // The message must quote the text as written, for example: <gt> of level entry 2 is "60,5".
    EXPECT_TRUE(LoggedErrorMentioning(log, "<" + c.element + "> of level entry 2 is \"" + c.text + "\""));
}

// 60,5 fails because the decimal separator is a point whatever the locale. 1e999 is beyond a
// float, 99999999999 beyond a 32-bit int (2,147,483,647), and the currentTime value beyond a
// signed 64-bit one (about 9.2e18). Booleans are case-sensitive, so True is refused.
INSTANTIATE_TEST_SUITE_P(Values, MalformedValueTest,
                         ::testing::Values(ValueCase{"gt", "fast", 0}, ValueCase{"gt", "60,5", 0},
                                           ValueCase{"gt", "", 0}, ValueCase{"gt", "inf", 0},
                                           ValueCase{"gt", "1e999", 0}, ValueCase{"gt", "6 0", 0},
                                           ValueCase{"i", "1.5", 0}, ValueCase{"i", "99999999999", 0},
                                           ValueCase{"i", "0x10", 0}, ValueCase{"unlock", "yes", 0},
                                           ValueCase{"unlock", "True", 0},
                                           ValueCase{"currentTime", "99999999999999999999", 0}));

TEST(LevelCatalog, ADocumentThatIsNotACatalogGivesNoLevels) {
    for (const std::string xml :
         {"<Levels><LevelInfoElements><LevelInfo>", "not xml at all",
          "<Catalog><LevelInfoElements><LevelInfo><i>1</i></LevelInfo></LevelInfoElements></Catalog>"}) {
        // A new capture for each document, so a message from one cannot satisfy the check for the
        // next. The third document is well-formed and fails because of its root element.
        engine::LogCapture log;
        EXPECT_TRUE(LevelHelper::ParseLevelInfo(xml).LevelInfoElements.empty()) << xml;
        EXPECT_FALSE(log.entries().empty()) << xml;
    }
}

TEST(LevelCatalog, LevelsOutOfOrderAreReportedButKept) {
    engine::LogCapture log;
    const LevelInfoData data = LevelHelper::ParseLevelInfo(
        "<Levels><LevelInfoElements><LevelInfo><i>1</i></LevelInfo><LevelInfo><i>3</i></LevelInfo>"
        "</LevelInfoElements></Levels>");
    // The gap is reported as a warning and the id stays 3: nothing is dropped or renumbered, so
    // entry number and id differ from here on.
    ASSERT_EQ(data.LevelInfoElements.size(), 2u);
    EXPECT_EQ(data.LevelInfoElements[1].levelId, 3);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning,
                     "Level catalog: level entry 2 has id 3; levels must be numbered 1 to N in order"));
}

TEST(LevelCatalog, EveryCallHandsOutAnIndependentList) {
    CoreWorld w;
    SetCatalog(3);
    RecordList<LevelModel> first = LevelHelper::GetListLevel();
    // Index 1 is level 2. If both calls shared one list, these edits would come back from the
    // second call instead of 52 and false.
    first[1].bestTime = 1.0f;
    first[1].unlock = true;

    const RecordList<LevelModel> second = LevelHelper::GetListLevel();

    EXPECT_EQ(second[1].bestTime, 52.0f);
    EXPECT_FALSE(second[1].unlock);
}

TEST(LevelCatalog, GetLevelFindsTheIdOrFallsBackToTheFirstLevel) {
    CoreWorld w;
    SetCatalog(5);
    EXPECT_EQ(LevelHelper::GetLevel(4).levelId, 4);
    EXPECT_EQ(LevelHelper::GetLevel(4).goodTime, 104.0f);
    // An id past the end (99) and one below the first (0) both give level 1.
    EXPECT_EQ(LevelHelper::GetLevel(99).levelId, 1);
    // A default LevelModel has id 1 too, so this time is what proves that the level came from the
    // catalog.
    EXPECT_EQ(LevelHelper::GetLevel(99).goodTime, 101.0f);
    EXPECT_EQ(LevelHelper::GetLevel(0).levelId, 1);
}

TEST(LevelCatalog, AMissingCatalogIsLoggedAndGivesNoLevels) {
    CoreWorld w;
    testing_support::TempDir emptyData;
    const std::filesystem::path dataDir = engine::Paths::DataDir();
    // The data directory is static state that outlives the test, so the old value is kept above
    // and put back before the checks.
    engine::Paths::SetDataDir(emptyData.path());

    const RecordList<LevelModel> levels = LevelHelper::GetListLevel();
    // Without any level there is no first one to fall back to, so the result is a default
    // LevelModel.
    const LevelModel fallback = LevelHelper::GetLevel(2);
    engine::Paths::SetDataDir(dataDir);

    EXPECT_TRUE(levels.empty());
    EXPECT_EQ(fallback, LevelModel());
    EXPECT_TRUE(w.log.Contains(engine::LogLevel::Error, "Level catalog \"Level/LevelInfo\" not found"));
}

TEST(LevelCatalog, TheShippedCatalogListsEveryLevelOfTheLevelSelection) {
    // SetCatalog is not called here, so the levels come from the data directory as the world
    // leaves it.
    CoreWorld w;
    const RecordList<LevelModel> levels = LevelHelper::GetListLevel();

    EXPECT_TRUE(w.log.entries().empty());
    ASSERT_EQ(levels.size(), 103u);  // the level selection shows 103 cells
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelModel& level = levels[i];
        EXPECT_EQ(level.levelId, static_cast<int>(i) + 1);
        // Just the first level starts unlocked.
        EXPECT_EQ(level.unlock, i == 0) << "level " << level.levelId;
        // With a best time of 0, any positive goodTime would pass the next check. With 50,
        // goodTime has to be above about 55.
        EXPECT_GT(level.bestTime, 0.0f) << "level " << level.levelId;
        // The HUD counts down from goodTime; three stars must be within reach before it runs out.
        EXPECT_GT(level.goodTime, level.bestTime * 1.1f) << "level " << level.levelId;
    }
}
