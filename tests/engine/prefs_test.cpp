/*
 * Exercises the preferences store, a SQLite file named prefs.db in a given folder, from single
 * values to damaged, locked and forbidden files and killed writers. The store, its busy timeout
 * and the clock are static, so the fixture's TearDown resets them between tests. The damage tests
 * put bad bytes in the file, open the folder, and look for a logged error, the old bytes under a
 * "prefs.db.unreadable-" name and a working store in their place. Where opening must be refused,
 * they check instead that the bytes are unchanged and nothing was moved. A raw SQLite connection
 * and forked children play the part of other processes.
 */
#include "engine/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "support/TestWorld.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened reads as an empty string and not as an error, so tests that depend
// on a file being there check for it separately.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is closed by the end of the statement and the next line
// can open it with the bytes in place.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Counts by prefix, so a "-wal" file moved along with a store is in the list too. The order is
// whatever the folder gives; index 0 is used only where the size is known to be 1.
std::vector<fs::path> KeptFiles(const fs::path& dir) {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind("prefs.db.unreadable-", 0) == 0) {
            kept.push_back(entry.path());
        }
    }
    return kept;
}

// A raw second connection to the same file, standing in for another process.
class OtherConnection {
public:
    explicit OtherConnection(const fs::path& file) { sqlite3_open(file.string().c_str(), &db_); }
    // Closing rolls back a transaction that is still open, so a test that stops early leaves no
    // lock on the file.
    ~OtherConnection() { sqlite3_close(db_); }
    int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

class PrefsTest : public ::testing::Test {
protected:
    // Runs before temp_ is destroyed, so the store is closed by the time its folder goes.
    void TearDown() override {
        Prefs::Close();
        Prefs::SetBusyTimeout(2000ms);
        Clock::UseSystem();
    }
    // Writes a real store holding one entry and closes it.
    void MakeStore() {
        Prefs::Open(dir_);
        Prefs::SetString("player", "old record");
        // Closed so that a test can then read or damage the file's bytes with no connection open
        // on it.
        Prefs::Close();
    }

    testing_support::TempDir temp_;
    // Built from temp_, as file_ is from dir_, so the three must keep this order.
    const fs::path dir_ = temp_.path();
    const fs::path file_ = dir_ / "prefs.db";
};

// ---- values ---------------------------------------------------------------------

struct Entry {
    std::string key;
    std::string value;
};

TEST_F(PrefsTest, KeysAndValuesRoundTripExactly) {
    Prefs::OpenInMemory();
    // The explicit lengths 10 and 15 count the NUL characters; without them the strings would end
    // at the first one. The last entry pairs a key of 5000 characters with a value of 1 MiB.
    const std::vector<Entry> entries{
        {"com.kestrova.game", "AAEAAAD/////AQAAAAAAAAAMAgAAAA=="},
        {"", "the empty key is a key"},
        {"empty value", ""},
        {"it's", "a quote"},
        {"x'); DROP TABLE prefs; --", "not SQL"},
        {"\"double\" % _ like", "wildcards are plain text"},
        {"\xE2\x9C\x93 caf\xC3\xA9", "\xF0\x9F\x9A\x97"},
        {std::string("nul\0inside", 10), std::string("value\0with\0nuls", 15)},
        {std::string(5000, 'k'), std::string(1 << 20, 'v')},
    };
    for (const Entry& entry : entries) {
        Prefs::SetString(entry.key, entry.value);
    }
    // Reading starts after all the entries are written, so two keys taken for the same one would
    // show up as an overwritten value.
    for (const Entry& entry : entries) {
        EXPECT_TRUE(Prefs::HasKey(entry.key)) << entry.key.substr(0, 40);
        EXPECT_EQ(Prefs::GetString(entry.key, "missing"), entry.value) << entry.key.substr(0, 40);
    }
    // A key that differs only after a NUL is another key.
    EXPECT_FALSE(Prefs::HasKey("nul"));
    EXPECT_FALSE(Prefs::HasKey(std::string("nul\0other", 9)));
}

TEST_F(PrefsTest, MissingKeysGiveTheDefaults) {
    Prefs::OpenInMemory();
    EXPECT_FALSE(Prefs::HasKey("nothing"));
    EXPECT_EQ(Prefs::GetString("nothing"), "");
    EXPECT_EQ(Prefs::GetString("nothing", "fallback"), "fallback");
    EXPECT_EQ(Prefs::GetInt("nothing", -4), -4);
    EXPECT_EQ(Prefs::GetFloat("nothing", 2.5f), 2.5f);
}

TEST_F(PrefsTest, OverwriteDeleteKeyAndDeleteAll) {
    Prefs::OpenInMemory();
    Prefs::SetString("a", "1");
    Prefs::SetString("a", "2");
    Prefs::SetString("b", "3");
    EXPECT_EQ(Prefs::GetString("a"), "2");

    Prefs::DeleteKey("a");
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::GetString("b"), "3");
    // Deleting a key that is not there is not an error.
    Prefs::DeleteKey("never there");

    Prefs::SetString("c", "4");
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("b"));
    EXPECT_FALSE(Prefs::HasKey("c"));
    Prefs::SetString("d", "after");
    EXPECT_EQ(Prefs::GetString("d"), "after");
}

TEST_F(PrefsTest, NumbersAreStoredAsText) {
    Prefs::OpenInMemory();
    Prefs::SetInt("gold", -1234567);
    EXPECT_EQ(Prefs::GetString("gold"), "-1234567");
    Prefs::SetInt("max", std::numeric_limits<int>::max());
    Prefs::SetInt("min", std::numeric_limits<int>::min());
    EXPECT_EQ(Prefs::GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(Prefs::GetInt("min"), std::numeric_limits<int>::min());

    // The values include both ends of the float range, so the text must carry enough digits to
    // give back the very same number.
    for (float value : {0.1f, -3.25f, 1e-30f, FLT_MAX, std::numeric_limits<float>::denorm_min(),
                        std::numeric_limits<float>::infinity(), -0.0f}) {
        Prefs::SetFloat("f", value);
        // The default 99 is not among the values, so a text that fails to parse cannot pass for a
        // correct one.
        const float back = Prefs::GetFloat("f", 99);
        EXPECT_EQ(back, value);
        // -0.0 equals 0.0 under ==, so the sign is compared on its own.
        EXPECT_EQ(std::signbit(back), std::signbit(value));
    }
    Prefs::SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(Prefs::GetFloat("f")));
    // Whatever the locale, the decimal separator is a point.
    Prefs::SetFloat("f", 0.5f);
    EXPECT_EQ(Prefs::GetString("f"), "0.5");
}

// Both getters are called with -1 as the default, so -1 in a column means that the text was
// refused for that type.
struct StoredText {
    const char* text;
    int asInt;
    float asFloat;
};

class PrefsNumberParseTest : public PrefsTest, public ::testing::WithParamInterface<StoredText> {};

// The whole text must be a number that fits the type. "4.5" and "1e3" read as floats but not as
// ints, and " 5", "5 " and "12abc" read as neither. "99999999999" is too large for an int but fits
// a float, while "1e99" is beyond a float as well.
TEST_P(PrefsNumberParseTest, TextThatIsNotANumberReadsAsTheDefault) {
    Prefs::OpenInMemory();
    Prefs::SetString("n", GetParam().text);
    EXPECT_EQ(Prefs::GetInt("n", -1), GetParam().asInt) << GetParam().text;
    EXPECT_EQ(Prefs::GetFloat("n", -1), GetParam().asFloat) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, PrefsNumberParseTest,
    ::testing::Values(StoredText{"42", 42, 42.0f}, StoredText{"-7", -7, -7.0f}, StoredText{"4.5", -1, 4.5f},
                      StoredText{"1e3", -1, 1000.0f}, StoredText{"abc", -1, -1}, StoredText{"", -1, -1},
                      StoredText{" 5", -1, -1}, StoredText{"5 ", -1, -1}, StoredText{"12abc", -1, -1},
                      StoredText{"99999999999", -1, 99999999999.0f}, StoredText{"1e99", -1, -1}));

TEST_F(PrefsTest, EveryOperationOnAClosedStoreThrows) {
    // Holds because the fixture closes the store after each test. Reads throw here instead of
    // giving their default, so a closed store cannot be mistaken for a missing key.
    ASSERT_FALSE(Prefs::IsOpen());
    EXPECT_THROW(Prefs::GetString("a"), PrefsError);
    EXPECT_THROW(Prefs::SetString("a", "b"), PrefsError);
    EXPECT_THROW(Prefs::GetInt("a"), PrefsError);
    EXPECT_THROW(Prefs::SetInt("a", 1), PrefsError);
    EXPECT_THROW(Prefs::GetFloat("a"), PrefsError);
    EXPECT_THROW(Prefs::SetFloat("a", 1), PrefsError);
    EXPECT_THROW(Prefs::HasKey("a"), PrefsError);
    EXPECT_THROW(Prefs::DeleteKey("a"), PrefsError);
    EXPECT_THROW(Prefs::DeleteAll(), PrefsError);
}

TEST_F(PrefsTest, InMemoryStoresStartEmpty) {
    Prefs::OpenInMemory();
    Prefs::SetString("a", "1");
    // Opening again without closing first replaces the store, and the old entries go with it.
    Prefs::OpenInMemory();
    EXPECT_FALSE(Prefs::HasKey("a"));
}

// ---- the file -------------------------------------------------------------------

TEST_F(PrefsTest, ValuesSurviveClosingAndReopening) {
    // None of these three folders exists yet; Open has to create them all.
    const fs::path nested = dir_ / "not" / "yet" / "there";
    Prefs::Open(nested);
    EXPECT_TRUE(Prefs::IsOpen());
    Prefs::SetString("player", "record");
    Prefs::SetInt("level", 7);
    Prefs::Close();
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_TRUE(fs::is_regular_file(nested / "prefs.db"));

    Prefs::Open(nested);
    EXPECT_EQ(Prefs::GetString("player"), "record");
    EXPECT_EQ(Prefs::GetInt("level"), 7);
}

TEST_F(PrefsTest, OpeningAnotherFolderSwitchesStores) {
    Prefs::Open(dir_ / "one");
    Prefs::SetString("k", "one");
    // Opens the second store with no Close in between. What was written to the first must still be
    // on disk when it is opened again.
    Prefs::Open(dir_ / "two");
    EXPECT_FALSE(Prefs::HasKey("k"));
    Prefs::Open(dir_ / "one");
    EXPECT_EQ(Prefs::GetString("k"), "one");
}

// The generator is made anew with a fixed seed, so the bytes are the same on every run and two
// calls with the same count give equal strings.
std::string RandomBytes(size_t count) {
    RandomGenerator generator(99);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator.NextUInt32() & 0xff);
    }
    return bytes;
}

// The first two kinds fill the file with foreign bytes. The other three start from a real store
// and spoil its header, so a player's record was in it.
enum class Damage { RandomBytes, Text, OverwrittenMagic, BadPageSize, Truncated };

struct DamageCase {
    const char* what;
    Damage damage;
};

class PrefsUnreadableTest : public PrefsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PrefsUnreadableTest, FileIsKeptAsideAndAFreshStoreTakesOver) {
    switch (GetParam().damage) {
        case Damage::RandomBytes:
            WriteBytes(file_, RandomBytes(4096));
            break;
        case Damage::Text:
            WriteBytes(file_, "this is the player's old save, but not a database\n");
            break;
        case Damage::OverwrittenMagic: {
            MakeStore();
            std::string bytes = ReadBytes(file_);
            // The 15 characters and the closing NUL cover exactly the 16 bytes of the string that
            // opens a SQLite file; the rest of the store stays as it was.
            std::memcpy(bytes.data(), "NotSQLite forma", 16);
            WriteBytes(file_, bytes);
            break;
        }
        case Damage::BadPageSize: {
            MakeStore();
            std::string bytes = ReadBytes(file_);
            // Bytes 16 and 17 of the header hold the page size, high byte first. 0x1234 is 4660,
            // which is not a power of two, so no valid database can have it.
            bytes[16] = 0x12;
            bytes[17] = 0x34;
            WriteBytes(file_, bytes);
            break;
        }
        case Damage::Truncated: {
            MakeStore();
            // The SQLite header alone is 100 bytes, so 60 bytes cut it off in the middle.
            WriteBytes(file_, ReadBytes(file_).substr(0, 60));
            break;
        }
    }
    // Taken after the damage, because these are the bytes that must be found again in the file
    // kept aside.
    const std::string original = ReadBytes(file_);
    // The name of the kept file carries the time of opening, so the clock is fixed to make it
    // known: 00:01:00 on that day gives "20270102T000100Z".
    Clock::SetFixed(*Clock::ParseIso8601("2027-01-02T00:01:00Z"));
    const fs::path kept = dir_ / "prefs.db.unreadable-20270102T000100Z";

    LogCapture capture;
    ASSERT_NO_THROW(Prefs::Open(dir_)) << GetParam().what;
    // One error has to name both the file that was bad and the place it went to, so that a player
    // can find the old save.
    ASSERT_EQ(capture.entries().size(), 1u) << GetParam().what;
    const LogEntry& entry = capture.entries()[0];
    EXPECT_EQ(entry.level, LogLevel::Error);
    EXPECT_NE(entry.message.find(file_.string()), std::string::npos) << entry.message;
    EXPECT_NE(entry.message.find(kept.string()), std::string::npos) << entry.message;

    // The player's old file is still there, byte for byte.
    ASSERT_TRUE(fs::is_regular_file(kept)) << GetParam().what;
    EXPECT_EQ(ReadBytes(kept), original);

    // The fresh store works and stays: reopening moves nothing further aside.
    EXPECT_FALSE(Prefs::HasKey("player"));
    Prefs::SetString("player", "new record");
    Prefs::Close();
    // Emptied so that the reopening is judged alone: it must log nothing, and the count of kept
    // files must stay at 1.
    capture.Clear();
    Prefs::Open(dir_);
    EXPECT_EQ(Prefs::GetString("player"), "new record");
    EXPECT_TRUE(capture.entries().empty());
    EXPECT_EQ(KeptFiles(dir_).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsUnreadableTest,
                         ::testing::Values(DamageCase{"random bytes", Damage::RandomBytes},
                                           DamageCase{"a text file", Damage::Text},
                                           DamageCase{"overwritten header", Damage::OverwrittenMagic},
                                           DamageCase{"impossible page size", Damage::BadPageSize},
                                           DamageCase{"truncated header", Damage::Truncated}),
                         [](const auto& paramInfo) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so "random bytes" becomes "random_bytes". The names must
                             // still differ after the replacement.
                             std::string name = paramInfo.param.what;
                             for (char& c : name) {
                                 // The cast is needed because isalnum is undefined for a negative
                                 // char.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

TEST_F(PrefsTest, KeptFilesAreNeverOverwritten) {
    // The clock stands still, so both bad files ask for the same name and the second one gets "-2"
    // added.
    Clock::SetFixed(*Clock::ParseIso8601("2027-01-02T00:01:00Z"));
    LogCapture capture;
    WriteBytes(file_, "first bad file");
    Prefs::Open(dir_);
    Prefs::Close();
    // Another bad file in the same second.
    WriteBytes(file_, "second bad file");
    // The bytes just written replaced the fresh store that the first Open had made, so this Open
    // meets a bad file again.
    Prefs::Open(dir_);
    EXPECT_EQ(ReadBytes(dir_ / "prefs.db.unreadable-20270102T000100Z"), "first bad file");
    EXPECT_EQ(ReadBytes(dir_ / "prefs.db.unreadable-20270102T000100Z-2"), "second bad file");
    EXPECT_EQ(KeptFiles(dir_).size(), 2u);
}

TEST_F(PrefsTest, AStaleLogBesideABadFileMovesWithIt) {
    Clock::SetFixed(*Clock::ParseIso8601("2027-01-02T00:01:00Z"));
    WriteBytes(file_, "bad store");
    fs::path wal = file_;
    // Appending with += adds to the file name, giving "prefs.db-wal", the name SQLite uses for its
    // write-ahead log. The / operator would have made a folder of it.
    wal += "-wal";
    const std::string walBytes = RandomBytes(2000);
    WriteBytes(wal, walBytes);

    LogCapture capture;
    Prefs::Open(dir_);
    Prefs::SetString("k", "v");
    EXPECT_EQ(Prefs::GetString("k"), "v");
    EXPECT_EQ(ReadBytes(dir_ / "prefs.db.unreadable-20270102T000100Z"), "bad store");
    // Left under its old name, the log would lie beside the fresh prefs.db as if it belonged to
    // it. It keeps its ending after the move, so it still pairs with the kept store.
    ASSERT_TRUE(fs::is_regular_file(dir_ / "prefs.db.unreadable-20270102T000100Z-wal"));
    EXPECT_EQ(ReadBytes(dir_ / "prefs.db.unreadable-20270102T000100Z-wal"), walBytes);
}

TEST_F(PrefsTest, AStoreOfAnotherLayoutIsKeptAsideToo) {
    {
        // The inner block closes this connection before Open looks at the file. The file itself is
        // valid SQLite; its prefs table just lacks the key and value columns.
        OtherConnection other(file_);
        ASSERT_EQ(other.Exec("CREATE TABLE prefs(id INTEGER PRIMARY KEY, data BLOB)"), SQLITE_OK);
    }
    LogCapture capture;
    Prefs::Open(dir_);
    EXPECT_EQ(capture.entries().size(), 1u);
    Prefs::SetString("k", "v");
    EXPECT_EQ(Prefs::GetString("k"), "v");
    EXPECT_EQ(KeptFiles(dir_).size(), 1u);
}

TEST_F(PrefsTest, EntriesOfADamagedStoreThatStillReadAreCarriedOver) {
    // Fill pages and free them again, so the file has a free-page list to damage
    // while the entries themselves stay intact.
    Prefs::Open(dir_);
    Prefs::SetString("player", "the record");
    Prefs::SetInt("level", 12);
    for (int i = 0; i < 40; ++i) {
        Prefs::SetString("scratch" + std::to_string(i), std::string(5000, 'x'));
    }
    for (int i = 0; i < 40; ++i) {
        Prefs::DeleteKey("scratch" + std::to_string(i));
    }
    Prefs::Close();

    std::string bytes = ReadBytes(file_);
    // Reads a big-endian number, the byte order of SQLite's header. The cast to unsigned char
    // keeps a byte of 0x80 or more from being sign-extended over the others.
    auto be = [&](size_t at, int size) {
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
        return value;
    };
    // The header holds the page size at offset 16 and the number of the first free-list page at
    // offset 32.
    const uint32_t pageSize = be(16, 2);
    const uint32_t trunk = be(32, 4);
    // Zero would mean that there is no free list to damage, and trunk - 1 below would wrap around.
    ASSERT_GT(trunk, 0u);
    // An impossible count of pages on the first free-list page.
    const size_t count = static_cast<size_t>(trunk - 1) * pageSize + 4;
    // The four bytes make 65535 entries of 4 bytes each, more than even the largest SQLite page
    // can hold.
    bytes[count] = 0x00;
    bytes[count + 1] = 0x00;
    bytes[count + 2] = static_cast<char>(0xFF);
    bytes[count + 3] = static_cast<char>(0xFF);
    WriteBytes(file_, bytes);

    LogCapture capture;
    Prefs::Open(dir_);
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].level, LogLevel::Error);
    EXPECT_EQ(Prefs::GetString("player"), "the record");
    EXPECT_EQ(Prefs::GetInt("level"), 12);
    // A deleted key must not come back with the entries that were carried over.
    EXPECT_FALSE(Prefs::HasKey("scratch0"));
    ASSERT_EQ(KeptFiles(dir_).size(), 1u);
    EXPECT_EQ(ReadBytes(KeptFiles(dir_)[0]), bytes);
}

TEST_F(PrefsTest, AFolderWhereTheFileShouldBeIsAnErrorNotMovedAside) {
    // A folder at this path is not a damaged store, so Open throws and leaves it under its own
    // name.
    fs::create_directories(file_);
    EXPECT_THROW(Prefs::Open(dir_), PrefsError);
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_TRUE(KeptFiles(dir_).empty());
}

// ---- stores the game may not read ------------------------------------------------

// Runs `body` in a child process as a user who is not the file's owner (root is made "nobody",
// since root reads any file) and returns its exit code; 77 when no such user can be had.
int RunAsAnotherUser(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        // A run that is not root keeps its own user here. The caller takes all permissions off the
        // file, which shuts out the owner as well.
        if (geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            // The groups go before the user, since a process that has given up root may no longer
            // change them.
            if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                setresuid(kNobody, kNobody, kNobody) != 0) {
                _exit(77);
            }
        }
        // Stays 99 if the body throws, so an unexpected exception cannot look like success.
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        // _exit leaves without running the parent's exit handlers or flushing its buffered output
        // a second time from the child.
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gives 128 plus the signal number, which cannot be confused with
    // the codes used here.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(PrefsTest, AStoreThatMayNotBeReadIsAnErrorAndIsLeftExactlyAsItWas) {
    MakeStore();
    const std::string before = ReadBytes(file_);
    // The folder is open to all, so that nothing but the care of the store stops it moving the file.
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(file_, fs::perms::none);

    // The verdict travels in the exit code, because a failed check inside the child would not be
    // seen by the parent's test run.
    const int code = RunAsAnotherUser([this] {
        try {
            Prefs::Open(dir_);
            return 1;  // opened a file it may not read
        } catch (const PrefsError& e) {
            const std::string why = e.what();
            return why.starts_with("Cannot read the preferences store") &&
                           why.find("Permission denied") != std::string::npos
                       ? 0
                       : 2;
        }
    });
    // Given back before the parent reads the file, and before a skip can end the test.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    if (code == 77) GTEST_SKIP() << "no other user to run as";
    EXPECT_EQ(code, 0) << "1: the store opened, 2: the error does not say why";
    EXPECT_EQ(ReadBytes(file_), before);
    EXPECT_TRUE(KeptFiles(dir_).empty());
    Prefs::Open(dir_);
    EXPECT_EQ(Prefs::GetString("player"), "old record");
}

// ---- read-only opening -------------------------------------------------------------

TEST_F(PrefsTest, ReadOnlyOpeningReadsAndRefusesEveryWrite) {
    MakeStore();
    const std::string before = ReadBytes(file_);
    // Unlike Open, this must leave the file byte for byte the same, even after the refused writes
    // and the closing.
    Prefs::OpenReadOnly(dir_);
    EXPECT_EQ(Prefs::GetString("player"), "old record");
    EXPECT_THROW(Prefs::SetString("player", "new record"), PrefsError);
    EXPECT_THROW(Prefs::DeleteKey("player"), PrefsError);
    EXPECT_THROW(Prefs::DeleteAll(), PrefsError);
    EXPECT_EQ(Prefs::GetString("player"), "old record");
    Prefs::Close();
    EXPECT_EQ(ReadBytes(file_), before);
}

TEST_F(PrefsTest, ReadOnlyOpeningOfABrokenOrMissingStoreTouchesNothing) {
    const std::vector<std::pair<const char*, std::string>> stores{
        {"a text file", "this is the player's old save, but not a database\n"},
        {"random bytes", RandomBytes(4096)},
    };
    for (const auto& [what, bytes] : stores) {
        WriteBytes(file_, bytes);
        // A new capture for each store. Read-only opening reports a bad file by throwing alone: it
        // logs nothing, moves nothing and makes no fresh store.
        LogCapture capture;
        EXPECT_THROW(Prefs::OpenReadOnly(dir_), PrefsError) << what;
        EXPECT_FALSE(Prefs::IsOpen());
        EXPECT_EQ(ReadBytes(file_), bytes) << what;
        EXPECT_TRUE(KeptFiles(dir_).empty()) << what;
        EXPECT_TRUE(capture.entries().empty()) << what;
    }
    // A damaged page, found by the integrity check, is reported the same way.
    fs::remove(file_);
    MakeStore();
    std::string bytes = ReadBytes(file_);
    bytes[16] = 0x12;
    bytes[17] = 0x34;
    WriteBytes(file_, bytes);
    EXPECT_THROW(Prefs::OpenReadOnly(dir_), PrefsError);
    EXPECT_EQ(ReadBytes(file_), bytes);
    EXPECT_TRUE(KeptFiles(dir_).empty());

    // Opening read-only must not create the folder it was asked for.
    const fs::path nowhere = dir_ / "nowhere";
    EXPECT_THROW(Prefs::OpenReadOnly(nowhere), PrefsError);
    EXPECT_FALSE(fs::exists(nowhere));
}

// ---- other writers --------------------------------------------------------------

TEST_F(PrefsTest, AWriteBlockedByAnotherWriterFailsAndKeepsTheOldValue) {
    MakeStore();
    Prefs::Open(dir_);
    // A short wait, so that the two blocked writes fail soon and do not each sit out the usual 2
    // s.
    Prefs::SetBusyTimeout(50ms);
    OtherConnection other(file_);
    // Takes the write lock until the COMMIT below. In SQLite's write-ahead-log mode an exclusive
    // transaction shuts out other writers but not readers, which fits the read that must succeed
    // meanwhile.
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);

    EXPECT_THROW(Prefs::SetString("player", "new record"), PrefsError);
    EXPECT_THROW(Prefs::DeleteKey("player"), PrefsError);
    // Readers are not blocked by a writer, and the old value is intact.
    EXPECT_EQ(Prefs::GetString("player"), "old record");

    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    Prefs::SetString("player", "new record");
    EXPECT_EQ(Prefs::GetString("player"), "new record");
}

TEST_F(PrefsTest, AWriteWaitsForAnotherWriterToFinish) {
    MakeStore();
    Prefs::Open(dir_);
    // Far longer than the 100 ms for which the lock is held, so a slow machine does not turn the
    // wait into a failure.
    Prefs::SetBusyTimeout(10s);
    OtherConnection other(file_);
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    ASSERT_EQ(other.Exec("INSERT INTO prefs(key, value) VALUES('other', 'process')"), SQLITE_OK);
    // The lock has to be released from a second thread, because this one is waiting inside
    // SetString.
    std::thread finisher([&other] {
        std::this_thread::sleep_for(100ms);
        other.Exec("COMMIT");
    });
    // EXPECT and not ASSERT: returning here would destroy a thread that has not been joined, which
    // ends the whole program.
    EXPECT_NO_THROW(Prefs::SetString("player", "new record"));
    finisher.join();
    EXPECT_EQ(Prefs::GetString("player"), "new record");
    EXPECT_EQ(Prefs::GetString("other"), "process");
}

TEST_F(PrefsTest, OpeningWhileAnotherWriterHoldsTheFileMovesNothing) {
    MakeStore();
    // The lock is in place before Open is called, so the opening itself meets a busy file. It may
    // succeed or throw, but a busy file must not be moved aside or logged as an error.
    OtherConnection other(file_);
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    Prefs::SetBusyTimeout(50ms);
    LogCapture capture;
    try {
        Prefs::Open(dir_);
        EXPECT_EQ(Prefs::GetString("player"), "old record");
    } catch (const PrefsError&) {
        // Refusing to open is fine too; treating a busy file as broken is not.
    }
    EXPECT_TRUE(KeptFiles(dir_).empty());
    for (const LogEntry& entry : capture.entries()) {
        EXPECT_NE(entry.level, LogLevel::Error) << entry.message;
    }
    other.Exec("COMMIT");
}

// ---- killed writers -------------------------------------------------------------

// The value written for step n: its number, then a body whose length and bytes
// depend on n, spread over several pages for most n.
std::string RecordFor(int n) {
    std::string record = std::to_string(n) + ":";
    // The length runs from 100 bytes when n is a multiple of 7 up to 240100 when the remainder is
    // 6.
    const size_t length = 100 + static_cast<size_t>(n % 7) * 40000;
    for (size_t i = 0; i < length; ++i) {
        // The letters follow from n alone, so the parent can build the same record and compare all
        // of it, and a value mixed from two writes would not match. For n = 1 the first letter is
        // 'a' + 31 % 26 = 'f'.
        record += static_cast<char>('a' + (static_cast<size_t>(n) * 31 + i) % 26);
    }
    return record;
}

// The child's side of the kill test. It does not return: the parent kills it, or it exits with 2
// when it cannot report and 3 on an exception. The parent takes either exit as a failure, since it
// expects a death by signal.
[[noreturn]] void WriteUntilKilled(const fs::path& dir, int progress) {
    try {
        Prefs::Open(dir);
        const std::string stored = Prefs::GetString("record", "0:");
        // Goes on from the number in front of the stored record: "12:..." gives 13, and the
        // default "0:" makes an empty store start at 1.
        for (int n = std::stoi(stored.substr(0, stored.find(':'))) + 1;; ++n) {
            Prefs::SetString("record", RecordFor(n));
            // Reported only once the commit has returned.
            if (write(progress, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) {
                _exit(2);
            }
        }
    } catch (...) {
        _exit(3);
    }
}

TEST_F(PrefsTest, AWriterKilledAtAnyMomentLeavesALastCommittedValue) {
    // The seed is fixed, so the commit counts and delays repeat on every run, though the exact
    // point of the kill still depends on scheduling.
    RandomGenerator moments(424242);
    // Kept across the rounds, because the store is too: each new writer continues the numbering of
    // the one before.
    int lastReported = 0;
    for (int round = 0; round < 10; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            WriteUntilKilled(dir_, pipeEnds[1]);
        }
        // With the parent's copy of the write end closed, read returns 0 once the child is dead;
        // otherwise the draining loop below would wait forever.
        close(pipeEnds[1]);

        // Let it commit a few times, then kill it somewhere in the next write.
        const int commits = moments.Range(1, 12);
        for (int i = 0; i < commits; ++i) {
            int n = 0;
            ASSERT_EQ(read(pipeEnds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n)) << "writer died early";
            lastReported = n;
        }
        // A pause of up to 3 ms lets the kill land at different points of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(moments.Range(0, 3000)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A writer that left by itself would make the round meaningless, so it must have died by
        // the signal.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
        int n = 0;
        // Takes the reports that were still in the pipe when the child died. Without them
        // lastReported would be too low and the upper limit below would fail on a sound store.
        while (read(pipeEnds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
            lastReported = n;
        }
        close(pipeEnds[0]);

        LogCapture capture;
        Prefs::Open(dir_);
        // A store left by a killed writer must open as a normal one, without an error or a file
        // moved aside.
        EXPECT_TRUE(capture.entries().empty()) << capture.entries()[0].message;
        const std::string stored = Prefs::GetString("record");
        const int found = std::stoi(stored.substr(0, stored.find(':')));
        // Every reported commit is there; at most the one in flight got in beyond it.
        EXPECT_GE(found, lastReported);
        // If 17 was the last number reported, 17 or 18 may be found: commit 18 can finish just
        // before the kill and go unreported.
        EXPECT_LE(found, lastReported + 1);
        EXPECT_EQ(stored, RecordFor(found));
        // Closed before the next fork, since a SQLite connection must not be carried into a child
        // process.
        Prefs::Close();
        ASSERT_TRUE(KeptFiles(dir_).empty());
    }
}

}  // namespace
}  // namespace engine
