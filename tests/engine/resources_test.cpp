/*
 * Checks how a resource name is turned into text: it is looked up below the data folder with a
 * fixed order of extensions, can be replaced from memory, and is refused when it would leave that
 * folder. The fixture points the process-wide data folder at a temporary directory, so each test
 * writes real files and reads them back through the same static calls. The data folder and the
 * overrides outlive a single test, which is why the fixture puts both back afterwards.
 */
#include "engine/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "support/TestWorld.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A data folder of its own below a temporary root, with a file beside it that no
// resource name may reach.
class ResourcesTest : public ::testing::Test {
protected:
    // The old data folder has to be read before SetDataDir replaces it, or TearDown would have
    // nothing to restore.
    void SetUp() override {
        fs::create_directories(data_ / "Level");
        Write(root_ / "secret.xml", "outside the data folder");
        previousDataDir_ = Paths::DataDir();
        Paths::SetDataDir(data_);
    }
    // Runs before the members are destroyed, so the data folder no longer points below temp_ when
    // temp_ goes away.
    void TearDown() override {
        Resources::ClearOverrides();
        Paths::SetDataDir(previousDataDir_);
    }
    static void Write(const fs::path& path, const std::string& text) {
        // An output stream does not create missing folders, so the parents come first.
        fs::create_directories(path.parent_path());
        // Binary mode keeps line endings as given. The unnamed stream closes at the end of this
        // statement, so the text is written out before a test loads it.
        std::ofstream(path, std::ios::binary) << text;
    }

    // Members are initialised in declaration order: root_ needs temp_, and data_ needs root_.
    testing_support::TempDir temp_;
    const fs::path root_ = temp_.path();
    const fs::path data_ = root_ / "data";
    fs::path previousDataDir_;
};

TEST_F(ResourcesTest, ReadsTheFileBelowTheDataFolderByteForByte) {
    // Mixes CRLF, a bare LF, a tab and a two-byte UTF-8 character, so newline translation or
    // re-encoding would show up.
    const std::string catalog =
        "<?xml version=\"1.0\"?>\r\n<ArrayOfLevelModel>\n\t\xC3\xA9\n</ArrayOfLevelModel>";
    Write(data_ / "Level" / "LevelInfo.xml", catalog);
    // The explicit length 3 keeps the zero byte; without it the string would end after "a".
    Write(data_ / "Level" / "Level3.xml", std::string("a\0b", 3));

    EXPECT_EQ(Resources::LoadText("Level/LevelInfo"), catalog);
    EXPECT_EQ(Resources::LoadText("Level/Level3"), std::string("a\0b", 3));
    EXPECT_EQ(Resources::LoadText("Level/./Level3"), std::string("a\0b", 3));
    // An existing but empty file yields an empty string, which differs from the no-value result of
    // a missing one.
    Write(data_ / "Empty.txt", "");
    EXPECT_EQ(Resources::LoadText("Empty"), std::string());
}

// Each file holds its own extension as text, so the loaded text tells which file won.
struct ExtensionCase {
    std::vector<const char*> present;
    const char* expected;
};

class ResourcesExtensionTest : public ResourcesTest, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(ResourcesExtensionTest, TriesXmlThenTxtThenJson) {
    for (const char* extension : GetParam().present) {
        Write(data_ / (std::string("Settings") + extension), extension);
    }
    EXPECT_EQ(Resources::LoadText("Settings"), GetParam().expected);
}

// The last case writes .json before .xml and still expects .xml, so the order of creation does not
// matter.
INSTANTIATE_TEST_SUITE_P(Resources, ResourcesExtensionTest,
                         ::testing::Values(ExtensionCase{{".xml", ".txt", ".json"}, ".xml"},
                                           ExtensionCase{{".txt", ".json"}, ".txt"},
                                           ExtensionCase{{".json"}, ".json"},
                                           ExtensionCase{{".json", ".xml"}, ".xml"}));

TEST_F(ResourcesTest, MissingResourcesGiveNothingAndLogNothing) {
    Write(data_ / "Level" / "LevelInfo", "a file without extension is not the resource");
    Write(data_ / "Level" / "Level9.yaml", "nor is one with another extension");
    // A folder whose name matches name plus extension must not count as a file.
    fs::create_directories(data_ / "Folder.xml");
    LogCapture capture;
    EXPECT_FALSE(Resources::LoadText("Level/LevelInfo"));
    EXPECT_FALSE(Resources::LoadText("Level/Level9"));
    // The extension belongs to the lookup, not to the name, so spelling it out does not open the
    // file as it stands.
    EXPECT_FALSE(Resources::LoadText("Level/Level9.yaml"));
    EXPECT_FALSE(Resources::LoadText("Nowhere/AtAll"));
    EXPECT_FALSE(Resources::LoadText("Folder"));
    EXPECT_TRUE(capture.entries().empty());
}

TEST_F(ResourcesTest, OverridesWinOverFilesUntilCleared) {
    Write(data_ / "Level" / "LevelInfo.xml", "from file");
    Resources::SetTextOverride("Level/LevelInfo", "from memory");
    Resources::SetTextOverride("Level/Level7", "only in memory");
    EXPECT_EQ(Resources::LoadText("Level/LevelInfo"), "from memory");
    EXPECT_EQ(Resources::LoadText("Level/Level7"), "only in memory");
    Resources::SetTextOverride("Level/LevelInfo", "replaced");
    EXPECT_EQ(Resources::LoadText("Level/LevelInfo"), "replaced");

    Resources::ClearOverrides();
    EXPECT_EQ(Resources::LoadText("Level/LevelInfo"), "from file");
    EXPECT_FALSE(Resources::LoadText("Level/Level7"));
}

class ResourcesEscapeTest : public ResourcesTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ResourcesEscapeTest, NamesLeavingTheDataFolderAreRefused) {
    const std::string& name = GetParam();
    LogCapture capture;
    EXPECT_FALSE(Resources::LoadText(name)) << name;
    EXPECT_FALSE(Resources::IsSafeName(name)) << name;
    EXPECT_TRUE(capture.entries().empty());
}

// Each of these would reach <root>/secret.xml (or another real file) if it were
// simply joined to the data folder.
INSTANTIATE_TEST_SUITE_P(Resources, ResourcesEscapeTest,
                         ::testing::Values("../secret", "Level/../../secret", "./../secret", "..\\secret",
                                           "Level\\..\\..\\secret", "Level/..", "..", "",
                                           std::string("Lev\0el", 6)));

TEST_F(ResourcesTest, AbsoluteNamesAreRefusedEvenWhenTheFileExists) {
    const std::string absolute = (root_ / "secret").string();
    // Proves the target exists, so the refusal below comes from the name and not from a missing
    // file. Joining an absolute path to a folder with std::filesystem drops the folder, which is
    // how such a name could reach it.
    ASSERT_TRUE(fs::exists(absolute + ".xml"));
    EXPECT_FALSE(Resources::LoadText(absolute));
    EXPECT_FALSE(Resources::IsSafeName("/etc/passwd"));
    EXPECT_FALSE(Resources::IsSafeName("\\Windows\\win"));
    EXPECT_FALSE(Resources::IsSafeName("C:/secret"));
}

// Only a whole path component of two dots is a parent step; a plain search for ".." would wrongly
// reject both names.
TEST_F(ResourcesTest, DotsInsideANameAreNotAParentStep) {
    Write(data_ / "Level" / "v1..2.xml", "fine");
    Write(data_ / "..hidden.txt", "fine too");
    EXPECT_EQ(Resources::LoadText("Level/v1..2"), "fine");
    EXPECT_EQ(Resources::LoadText("..hidden"), "fine too");
}

}  // namespace
}  // namespace engine
