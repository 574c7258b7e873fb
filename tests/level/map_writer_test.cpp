// Writing maps: template names from laid-out objects, the order pieces are written in, numbers
// as the platform's XML serialiser spells them, and a map file replaced in one step.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "level/LevelData.h"
#include "level/MapWriter.h"
#include "support/TestWorld.h"

using engine::Vector3;

namespace {

// The name goes in as a std::string because the field can also be empty, a case that Names shows
// as "?". The rotation is set to identity so that each test varies only the name and the position.
PieceData Piece(const char* name, Vector3 at) {
    PieceData p;
    p.name = std::string(name);
    p.position = at;
    p.rotation = engine::Quaternion::identity();
    return p;
}

std::vector<std::string> Names(const LevelData& d) {
    std::vector<std::string> out;
    for (const PieceData& p : d.Pieces) out.push_back(p.name.value_or("?"));
    return out;
}

// Binary mode keeps the bytes as they were written, with no line-end translation. A file that
// cannot be opened reads as an empty string.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(MapWriter, TemplateNameDropsCopyAndCloneSuffixes) {
    // A bracket group is dropped only if its inside is one word: "(12)" and "(x_1)" go, while "(a
    // b)" stays because of the space. In "Coin ((2))" the stretch "((2)" goes, and the space and
    // the last ")" remain. A name that is nothing but a suffix becomes empty.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Road (12)", "Road"},         {"Road(Clone)", "Road"},         {"Road", "Road"},
        {"  Ramp (3)  ", "Ramp"},      {"Gate(Clone)(Clone)", "Gate"},  {"Coin ((2))", "Coin )"},
        {"Road (a b)", "Road (a b)"},  {"Curve_Left (x_1)", "Curve_Left"}, {"(Clone)", ""},
    };
    for (const auto& [object, name] : cases) EXPECT_EQ(TemplateNameOf(object), name) << object;
}

TEST(MapWriter, SortsByDistanceFromTheStartLineKeepingTies) {
    LevelData d;
    // Distances from the start line at z 20 are Near 3, TieA 10, TieB 10 and Far 80. Measured from
    // the origin, TieB would come before TieA, so the expected order proves both the reference
    // point and the stable sort.
    d.Pieces = {Piece("Far", {0, 0, 100}), Piece("TieA", {0, 0, 30}), Piece("StartLine", {0, 0, 20}),
                Piece("TieB", {0, 0, 10}), Piece("Near", {3, 0, 20})};
    EXPECT_EQ(Names(SortPieces(d)), (std::vector<std::string>{"StartLine", "Near", "TieA", "TieB", "Far"}));

    // Without a start line the origin is the reference; a position that is not a number goes last.
    LevelData loose;
    // Distances from the origin are A 2, B 5 and C 5, so B stays ahead of C. NaN compares false
    // with every number, so a plain less-than on distances would give the sort no consistent
    // order.
    loose.Pieces = {Piece("Nan", {std::numeric_limits<float>::quiet_NaN(), 0, 0}), Piece("B", {0, 0, 5}),
                    Piece("A", {0, 0, -2}), Piece("C", {0, 0, 5})};
    EXPECT_EQ(Names(SortPieces(loose)), (std::vector<std::string>{"A", "B", "C", "Nan"}));
}

TEST(MapWriter, NonFiniteNumbersUseTheSerialisersSpelling) {
    EXPECT_EQ(FormatMapNumber(std::numeric_limits<float>::infinity()), "INF");
    EXPECT_EQ(FormatMapNumber(-std::numeric_limits<float>::infinity()), "-INF");
    EXPECT_EQ(FormatMapNumber(std::numeric_limits<float>::quiet_NaN()), "NaN");
    // 0.1f is not exactly 0.1, yet the text must be the short form without the float's trailing
    // digits. A whole number gets no decimal point.
    EXPECT_EQ(FormatMapNumber(0.1f), "0.1");
    EXPECT_EQ(FormatMapNumber(-20.0f), "-20");

    LevelData d;
    d.Pieces = {Piece("Road20", {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()})};
    const std::string xml = WriteLevelData(d);
    EXPECT_NE(xml.find("<x>INF</x>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<y>-INF</y>"), std::string::npos);
    EXPECT_NE(xml.find("<z>NaN</z>"), std::string::npos);
    // The search is case-sensitive and covers the whole document, so it catches a lowercase
    // spelling in any element, not just in the position.
    EXPECT_EQ(xml.find("inf"), std::string::npos);
    EXPECT_EQ(xml.find("nan"), std::string::npos);
    // And our own reader takes them back.
    const LevelData back = ParseLevelData(xml);
    EXPECT_TRUE(std::isinf(back.Pieces[0].position.x) && back.Pieces[0].position.x > 0);
    EXPECT_TRUE(std::isinf(back.Pieces[0].position.y) && back.Pieces[0].position.y < 0);
    // NaN is unequal even to itself, so this value needs isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(back.Pieces[0].position.z));
}

TEST(MapWriter, SaveReplacesTheFileInOneStep) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Level");
    const std::filesystem::path file = MapFilePath(dir.path(), 7);
    EXPECT_EQ(file, dir.path() / "Level" / "Level7.xml");

    LevelData first;
    first.Pieces = {Piece("StartLine", {0, 0, 0})};
    std::string error;
    ASSERT_TRUE(SaveMapFile(first, file, error)) << error;
    // The second map has one piece more than the first. Reading back exactly two shows that the
    // new text took the place of the old.
    LevelData second = first;
    second.Pieces.push_back(Piece("Road20", {0, 0, 20}));
    ASSERT_TRUE(SaveMapFile(second, file, error)) << error;
    EXPECT_EQ(ParseLevelData(Read(file)).Pieces.size(), 2u);
    // Nothing but the map is left in the folder.
    int files = 0;
    // Counting the entries catches a temporary file left beside the map, which reading the map
    // alone would not show.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "Level")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(MapWriter, AFolderThatCannotBeWrittenLeavesThePreviousMap) {
    testing_support::TempDir dir;
    // A file where the folder should be: nothing can be created inside it, even as root.
    const std::filesystem::path notAFolder = dir.path() / "Level";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // save is tried.
    std::ofstream(notAFolder) << "previous";
    LevelData d;
    d.Pieces = {Piece("StartLine", {0, 0, 0})};
    std::string error;
    EXPECT_FALSE(SaveMapFile(d, MapFilePath(dir.path(), 3), error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    // The message must fit on a single line, so it may hold no line break.
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(Read(notAFolder), "previous");
}
