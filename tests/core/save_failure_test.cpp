// Saves that the store refuses: a read-only store, another process holding the write lock past the
// busy timeout, a full disk, and a process killed in the middle of saving. The game goes on, says
// so once in the log and once on the screen, keeps everything in memory, and the next save stores
// it; nothing already stored is ever replaced by a new record.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CoreWorld.h"
#include "content/SaveNoticeCanvas.h"
#include "core/RecordSave.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "ui/PopupSupport.h"
#include "ui/SaveNotice.h"

using namespace core_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A raw second connection to the store, standing in for another process.
class OtherConnection {
public:
    explicit OtherConnection(const fs::path& file) { sqlite3_open(file.string().c_str(), &db_); }
    ~OtherConnection() { sqlite3_close(db_); }
    int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

PlayerModel Progress(int gold) {
    PlayerModel player;
    player.currentGold = gold;
    player.unlockedLevel = 3;
    return player;
}

std::vector<std::string> Errors(const engine::LogCapture& log) {
    std::vector<std::string> errors;
    for (const engine::LogEntry& e : log.entries())
        if (e.level == engine::LogLevel::Error) errors.push_back(e.message);
    return errors;
}

bool HasBackupKey() {
    // Backups are named after the record key with ".corrupt." and the time.
    return engine::Prefs::HasKey(Utility::BackupKey(engine::Clock::UtcNow()));
}

// A real store in a folder of its own, for the tests that need a file; the world's in-memory store
// is back afterwards.
class FileStore {
public:
    FileStore() { engine::Prefs::Open(dir.path()); }
    ~FileStore() {
        engine::Prefs::SetBusyTimeout(2000ms);
        engine::Prefs::Close();
        engine::Prefs::OpenInMemory();
    }
    fs::path file() const { return dir.path() / "prefs.db"; }
    testing_support::TempDir dir;
};

class SaveFailure : public ::testing::Test {
protected:
    SaveFailure() { content::BuildSaveNotice(); }
    SaveNotice& notice() { return *SaveNotice::Instance; }
    CoreWorld w;
};

}  // namespace

TEST_F(SaveFailure, AReadOnlyStoreIsToldOnceAndTheNextSaveThatGetsThroughStoresEverything) {
    FileStore store;
    StoreRecord(Progress(100));
    GameController& boot = w.Boot();
    ASSERT_EQ(boot._player->currentGold, 100);
    ASSERT_TRUE(SaveNotice::Instance);
    EXPECT_FALSE(notice().shown());

    engine::Prefs::OpenReadOnly(store.dir.path());
    w.log.Clear();
    boot._player->currentGold = 250;
    EXPECT_FALSE(boot.SaveRecord());

    const std::vector<std::string> errors = Errors(w.log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("The player record could not be saved: ", 0), 0u) << errors[0];
    EXPECT_TRUE(notice().shown());
    ASSERT_TRUE(notice().panel);
    const auto* label = notice().panel->GetComponentInChildren<engine::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Progress could not be saved");
    EXPECT_EQ(StoredRecord().currentGold, 100);
    EXPECT_EQ(boot._player->currentGold, 250);

    // The notice goes after a few seconds, also while the game is paused.
    engine::Time::timeScale = 0.0f;
    w.world.Step(SaveNotice::kShowSeconds + 0.1f);
    EXPECT_FALSE(notice().shown());
    engine::Time::timeScale = 1.0f;

    // Writable again: the next save writes the whole record held in memory.
    engine::Prefs::Open(store.dir.path());
    boot._player->unlockedLevel = 4;
    EXPECT_TRUE(boot.SaveRecord());
    EXPECT_EQ(StoredRecord(), *boot._player);
    EXPECT_EQ(StoredRecord().currentGold, 250);
}

TEST_F(SaveFailure, TheMenusSavesTellARefusedSaveToo) {
    FileStore store;
    StoreRecord(Progress(100));
    GameController& boot = w.Boot();
    engine::Prefs::OpenReadOnly(store.dir.path());
    boot._player->currentGold = 300;

    const std::vector<std::pair<const char*, std::function<void()>>> sites{
        {"garage", [] { EXPECT_FALSE(SavePlayerRecord()); }},
        {"popups", [] { popup_support::SaveRecord(); }},
    };
    for (const auto& [site, save] : sites) {
        w.log.Clear();
        w.world.Step(SaveNotice::kShowSeconds + 0.1f);
        ASSERT_FALSE(notice().shown()) << site;
        save();
        EXPECT_EQ(Errors(w.log).size(), 1u) << site;
        EXPECT_TRUE(notice().shown()) << site;
        EXPECT_EQ(StoredRecord().currentGold, 100) << site;
    }
}

TEST_F(SaveFailure, ASaveUnderAWriteLockHeldPastTheBusyTimeoutFailsAndKeepsTheStoredRecord) {
    FileStore store;
    StoreRecord(Progress(100));
    GameController& boot = w.Boot();
    const PlayerModel stored = StoredRecord();
    engine::Prefs::SetBusyTimeout(50ms);

    OtherConnection other(store.file());
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    boot._player->currentGold = 900;
    EXPECT_FALSE(boot.SaveRecord());
    EXPECT_EQ(Errors(w.log).size(), 1u);
    EXPECT_TRUE(notice().shown());
    EXPECT_EQ(StoredRecord(), stored);

    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    EXPECT_TRUE(boot.SaveRecord());
    EXPECT_EQ(StoredRecord().currentGold, 900);
}

TEST_F(SaveFailure, AnUnreadableRecordInAStoreThatRefusesItsBackupIsNeverReplaced) {
    FileStore store;
    engine::Prefs::SetString(Utility::RecordKey(), "not a record!");
    engine::Prefs::OpenReadOnly(store.dir.path());

    // The backup of the broken entry cannot be written: the game plays on a record in memory.
    GameController& boot = w.Boot();
    ASSERT_TRUE(boot._player);
    EXPECT_TRUE(notice().shown());
    EXPECT_FALSE(Errors(w.log).empty());

    // Once the store takes writes again, the new record must still not replace the entry that
    // was never read or kept.
    engine::Prefs::Open(store.dir.path());
    boot._player->currentGold = 5;
    EXPECT_FALSE(boot.SaveRecord());
    EXPECT_EQ(engine::Prefs::GetString(Utility::RecordKey()), "not a record!");
}

// ---- a full disk ----------------------------------------------------------------------------

namespace {

// What the child reports: 0 when everything held.
enum FullDiskResult {
    kHeld = 0,
    kFirstSaveFailed = 10,
    kFullSaveStored = 11,
    kStoredRecordChanged = 12,
    kRetryFailed = 13,
    kNoMount = 77,
};

PlayerModel BigRecord() {
    PlayerModel player = Progress(777);
    for (int n = 1; n <= 400; ++n) {
        LevelModel level;
        level.levelId = n;
        level.levelName = std::string(200, static_cast<char>('a' + n % 26));
        player.levelData.push_back(level);
    }
    return player;
}

// Saves a small record, fills the disk, tries a big one, frees the disk and tries again.
int SaveOnAFullDisk(const fs::path& dir, const std::function<void()>& fill, const std::function<void()>& free) {
    try {
        engine::Prefs::Open(dir);
        Utility::SaveGameData(Progress(100));
    } catch (...) {
        return kFirstSaveFailed;
    }
    fill();
    try {
        Utility::SaveGameData(BigRecord());
        return kFullSaveStored;
    } catch (const std::exception&) {
    }
    try {
        if (StoredRecord() != Progress(100)) return kStoredRecordChanged;
    } catch (...) {
        return kStoredRecordChanged;
    }
    free();
    try {
        Utility::SaveGameData(BigRecord());
        engine::Prefs::Close();
        engine::Prefs::Open(dir);
        if (StoredRecord() != BigRecord()) return kRetryFailed;
    } catch (...) {
        return kRetryFailed;
    }
    return kHeld;
}

int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(SaveOnFullDisk, ASmallFileSystemThatFillsUpKeepsTheStoredRecord) {
    CoreWorld w;
    testing_support::TempDir mountPoint;
    const int code = InChild([&] {
        // A mount of our own, seen by this child only and gone with it.
        if (unshare(CLONE_NEWNS) != 0) return static_cast<int>(kNoMount);
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return static_cast<int>(kNoMount);
        if (mount("kestrova-test", mountPoint.path().c_str(), "tmpfs", 0, "size=512k") != 0)
            return static_cast<int>(kNoMount);
        const fs::path filler = mountPoint.path() / "filler";
        return SaveOnAFullDisk(
            mountPoint.path(),
            [&] {
                std::ofstream out(filler, std::ios::binary);
                const std::string block(4096, 'x');
                while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
                }
            },
            [&] { fs::remove(filler); });
    });
    if (code == kNoMount) GTEST_SKIP() << "a small file system cannot be mounted here";
    EXPECT_EQ(code, kHeld);
}

TEST(SaveOnFullDisk, AFileSizeLimitThatRefusesTheWriteKeepsTheStoredRecord) {
    // The same refusal without a mount: past the process's file-size limit the system refuses a
    // write as a full disk does.
    CoreWorld w;
    testing_support::TempDir dir;
    const int code = InChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const auto limit = [](rlim_t bytes) {
            rlimit value{};
            getrlimit(RLIMIT_FSIZE, &value);
            value.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &value);
        };
        return SaveOnAFullDisk(dir.path(), [&] { limit(64 * 1024); }, [&] { limit(RLIM_INFINITY); });
    });
    EXPECT_EQ(code, kHeld);
}

// ---- killed while saving --------------------------------------------------------------------

namespace {

// The record of save n: its gold tells which save it was; its size changes with n, so the kills
// land in writes of different lengths.
PlayerModel SaveNumber(int n) {
    PlayerModel player = Progress(n);
    for (int i = 0; i < n % 9 * 20; ++i) {
        LevelModel level;
        level.levelId = i + 1;
        player.levelData.push_back(level);
    }
    return player;
}

[[noreturn]] void SaveUntilKilled(const fs::path& dir, int progress) {
    try {
        engine::Prefs::Open(dir);
        const PlayerModel stored = Utility::LoadGameData();
        for (int n = stored.currentGold + 1;; ++n) {
            Utility::SaveGameData(SaveNumber(n));
            // Reported only once the save has returned.
            if (write(progress, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(2);
        }
    } catch (...) {
        _exit(3);
    }
}

int KillCycles() {
    // The suite runs a few dozen; KESTROVA_KILL_CYCLES=1000 runs a long soak by hand.
    if (const char* text = std::getenv("KESTROVA_KILL_CYCLES")) return std::max(1, std::atoi(text));
    return 30;
}

}  // namespace

TEST(SaveKilled, AKillAtAnyMomentOfASaveLosesNoSaveThatReturned) {
    CoreWorld w;
    testing_support::TempDir dir;
    engine::RandomGenerator moments(20271223);
    int lastReported = 0;
    const int cycles = KillCycles();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            SaveUntilKilled(dir.path(), pipeEnds[1]);
        }
        close(pipeEnds[1]);
        const int saves = moments.Range(1, 6);
        for (int i = 0; i < saves; ++i) {
            int n = 0;
            ASSERT_EQ(read(pipeEnds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n)) << "the saver died early";
            lastReported = n;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moments.Range(0, 4000)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver exited with " << WEXITSTATUS(status);
        for (int n = 0; read(pipeEnds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) lastReported = n;
        close(pipeEnds[0]);

        engine::LogCapture log;
        engine::Prefs::Open(dir.path());
        const PlayerModel loaded = Utility::LoadGameData();
        ASSERT_TRUE(log.entries().empty()) << "cycle " << cycle << ": " << log.entries()[0].message;
        EXPECT_FALSE(HasBackupKey());
        // Every save that returned is there; at most the one in flight got in beyond it.
        ASSERT_GE(loaded.currentGold, lastReported) << "cycle " << cycle;
        ASSERT_LE(loaded.currentGold, lastReported + 1) << "cycle " << cycle;
        EXPECT_EQ(loaded, SaveNumber(loaded.currentGold));
        engine::Prefs::Close();
    }
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("unreadable"), std::string::npos) << entry.path();
    engine::Prefs::OpenInMemory();
}
