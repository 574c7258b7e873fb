/*
 * Checks how the data and save folders are chosen: an explicit path first, then the matching
 * KESTROVA variable, then the fallbacks, with relative paths made absolute and the save folder
 * created on the way. The choice depends on environment variables, which belong to the whole
 * process, so the fixture saves them before a test runs and puts them back afterwards. In between,
 * the tests set them through EnvironmentGuard::Set and keep their own folders below root_, inside
 * a temporary folder.
 */
#include "engine/Paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "support/TestWorld.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The variables the folders are chosen from, saved and put back around each test so
// that the test run's own settings (ctest sets KESTROVA_DATA) survive.
class EnvironmentGuard {
public:
    EnvironmentGuard() {
        for (const char* name : {"KESTROVA_DATA", "KESTROVA_SAVE_DIR", "XDG_DATA_HOME", "HOME"}) {
            const char* value = getenv(name);
            // The text is copied because a later setenv may invalidate the pointer from getenv. An
            // unset variable is kept as nullopt, apart from an empty one, so that the destructor
            // can remove it again.
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    ~EnvironmentGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // No value removes the variable, while an empty string sets it to nothing; the tests need
    // both. The destructor restores just the four names listed in the constructor, so a test that
    // sets another one must add it there.
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class PathsTest : public ::testing::Test {
protected:
    EnvironmentGuard environment_;
    testing_support::TempDir temp_;
    // Initialised from temp_, so it must stay declared after it.
    const fs::path root_ = temp_.path();
};

// The repository's data folder, named by the build (a compiler cache may make __FILE__ relative).
fs::path SourceDataDir() { return fs::path(KESTROVA_TEST_SOURCE_DIR) / "data"; }

TEST_F(PathsTest, DataDirPrefersCommandLineThenEnvironmentThenSourceTree) {
    // Neither folder is ever created, so a chosen data folder is expected back even if it does not
    // exist.
    const fs::path fromCommandLine = root_ / "cli-data";
    const fs::path fromEnvironment = root_ / "env-data";

    EnvironmentGuard::Set("KESTROVA_DATA", fromEnvironment.string());
    EXPECT_EQ(Paths::ResolveDataDir(fromCommandLine), fromCommandLine);
    EXPECT_EQ(Paths::ResolveDataDir(std::nullopt), fromEnvironment);
    // An empty command-line value is no choice at all.
    EXPECT_EQ(Paths::ResolveDataDir(fs::path()), fromEnvironment);

    for (const std::optional<std::string>& unset :
         {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        EnvironmentGuard::Set("KESTROVA_DATA", unset);
        const fs::path resolved = Paths::ResolveDataDir(std::nullopt);
        // Must hold before the next check, since fs::equivalent throws on a path that does not
        // exist. That check asks whether both paths name the same folder, so a different spelling
        // of the path does no harm.
        ASSERT_TRUE(fs::is_directory(resolved)) << resolved;
        EXPECT_TRUE(fs::equivalent(resolved, SourceDataDir())) << resolved;
    }
}

TEST_F(PathsTest, RelativeFoldersAreMadeAbsolute) {
    const fs::path resolvedData = Paths::ResolveDataDir(fs::path("some/data"));
    EXPECT_TRUE(resolvedData.is_absolute());
    EXPECT_EQ(resolvedData, (fs::current_path() / "some/data").lexically_normal());

    // The current folder belongs to the whole process, so it is put back before the checks. The
    // relative path has to be resolved during the call: afterwards the result still names root_ /
    // "saves".
    const fs::path previous = fs::current_path();
    fs::current_path(root_);
    const fs::path resolvedSave = Paths::ResolveSaveDir(fs::path("saves"));
    fs::current_path(previous);
    EXPECT_EQ(resolvedSave, root_ / "saves");
    EXPECT_TRUE(fs::is_directory(root_ / "saves"));
}

struct SaveCase {
    const char* what;
    bool commandLine;
    bool saveDirVariable;
    std::optional<std::string> xdgDataHome;  // "<root>" is replaced by the test folder
    const char* expected;                    // below the test folder
};

class SaveDirTest : public PathsTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveDirTest, ResolvesByPrecedenceAndCreatesTheFolder) {
    const SaveCase& c = GetParam();
    // HOME always points into the test folder, so the fallback to the home folder cannot reach the
    // real one.
    EnvironmentGuard::Set("HOME", (root_ / "home").string());
    EnvironmentGuard::Set("KESTROVA_SAVE_DIR", c.saveDirVariable
                                                   ? std::optional<std::string>((root_ / "env-save").string())
                                                   : std::nullopt);
    std::optional<std::string> xdg = c.xdgDataHome;
    // Searching backwards from position 0 makes this a test for the prefix. The 6 is the length of
    // "<root>", so "<root>/xdg" becomes the test folder plus "/xdg". The placeholder is needed
    // because the table is built before the fixture has made its folder.
    if (xdg && xdg->rfind("<root>", 0) == 0) {
        xdg = root_.string() + xdg->substr(6);
    }
    EnvironmentGuard::Set("XDG_DATA_HOME", xdg);

    const std::optional<fs::path> commandLine =
        c.commandLine ? std::optional<fs::path>(root_ / "cli-save") : std::nullopt;
    const fs::path resolved = Paths::ResolveSaveDir(commandLine);
    EXPECT_EQ(resolved, root_ / c.expected) << c.what;
    EXPECT_TRUE(fs::is_directory(resolved)) << c.what;
}

// Each of the first four rows drops the strongest choice of the row before it, and the last two
// show unusable XDG values falling through to the home folder. The subfolder "kestrova" is added
// below the shared XDG and home locations, but not to a folder named for the game directly.
INSTANTIATE_TEST_SUITE_P(
    Paths, SaveDirTest,
    ::testing::Values(
        SaveCase{"command line first", true, true, "<root>/xdg", "cli-save"},
        SaveCase{"then KESTROVA_SAVE_DIR", false, true, "<root>/xdg", "env-save"},
        SaveCase{"then XDG_DATA_HOME", false, false, "<root>/xdg", "xdg/kestrova"},
        SaveCase{"then the home folder", false, false, std::nullopt, "home/.local/share/kestrova"},
        SaveCase{"empty XDG_DATA_HOME is unset", false, false, "", "home/.local/share/kestrova"},
        SaveCase{"relative XDG_DATA_HOME is ignored", false, false, "relative/xdg",
                 "home/.local/share/kestrova"}));

TEST_F(PathsTest, SaveDirThatCannotBeCreatedIsLoggedWithItsPath) {
    // A file where the folder should go.
    std::ofstream(root_ / "blocked") << "not a folder";
    // The parent of this path is a regular file, so creating the folder fails even for root.
    const fs::path wanted = root_ / "blocked" / "saves";
    LogCapture capture;
    // The failure does not throw: the wanted path is returned all the same, and one logged error
    // tells of it.
    EXPECT_EQ(Paths::ResolveSaveDir(wanted), wanted);
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].level, LogLevel::Error);
    EXPECT_NE(capture.entries()[0].message.find(wanted.string()), std::string::npos)
        << capture.entries()[0].message;
}

TEST_F(PathsTest, SetFoldersAreTheOnesInUse) {
    // Should nothing have chosen a save folder yet, the first use resolves one: keep it
    // out of the real home folder.
    EnvironmentGuard::Set("KESTROVA_SAVE_DIR", (root_ / "first-use").string());
    const fs::path previousData = Paths::DataDir();
    const fs::path previousSave = Paths::SaveDir();
    Paths::SetDataDir(root_ / "data");
    Paths::SetSaveDir(root_ / "save");
    // EXPECT lets the test go on after a failure, so the lines that put the previous folders back
    // still run.
    EXPECT_EQ(Paths::DataDir(), root_ / "data");
    EXPECT_EQ(Paths::SaveDir(), root_ / "save");
    Paths::SetDataDir(previousData);
    Paths::SetSaveDir(previousSave);
}

}  // namespace
}  // namespace engine
