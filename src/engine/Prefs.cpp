#include "engine/Prefs.h"

#include <fmt/format.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

constexpr std::chrono::milliseconds kDefaultBusyTimeout{2000};
constexpr const char* kFileName = "prefs.db";
// Files SQLite keeps beside the store; they belong to it and move with it.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

struct PrefsState {
    std::mutex mutex;
    Connection db;
    std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout;
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

// Keys and values are bound, never spliced into SQL: keys come from game data.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        throw PrefsError("Preferences store: the text is too long to store");
    }
    // A null pointer would bind SQL NULL; the empty string is a value like any other.
    const char* data = text.data() != nullptr ? text.data() : "";
    sqlite3_bind_text(statement, index, data, static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return text != nullptr ? std::string(text, static_cast<size_t>(size)) : std::string();
}

sqlite3* OpenConnection(PrefsState& state) {
    if (!state.db) {
        throw PrefsError("The preferences store is not open");
    }
    return state.db.get();
}

Statement Prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) {
        throw PrefsError(fmt::format("Preferences store: {}", sqlite3_errmsg(db)));
    }
    return statement;
}

void StepToEnd(sqlite3* db, sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw PrefsError(fmt::format("Preferences store: {}", sqlite3_errmsg(db)));
    }
}

std::optional<std::string> Lookup(sqlite3* db, std::string_view key) {
    Statement statement = Prepare(db, "SELECT value FROM prefs WHERE key = ?1");
    BindText(statement.get(), 1, key);
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        return ColumnText(statement.get(), 0);
    }
    if (rc != SQLITE_DONE) {
        throw PrefsError(fmt::format("Preferences store: {}", sqlite3_errmsg(db)));
    }
    return std::nullopt;
}

// ---- opening ------------------------------------------------------------------

struct Row {
    std::string key;
    std::string value;
};

struct OpenResult {
    Connection db;
    // Set when the file is not a store we can use. Such a file is moved aside; any
    // other failure (busy, no permission, disk error) leaves it alone.
    bool unreadable = false;
    std::string failure;
    // Entries that read back cleanly from a file that then failed its integrity check.
    std::vector<Row> salvaged;
};

// SQLite's integrity report lists every bad page on its own line; the log wants one
// readable line.
std::string OneLine(const std::string& report) {
    constexpr size_t kLongest = 300;
    std::string line;
    for (char c : report) {
        if (c == '\n') {
            line += "; ";
        } else {
            line += c;
        }
    }
    if (line.size() > kLongest) {
        line.resize(kLongest);
        line += "...";
    }
    return line;
}

bool MeansUnreadable(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs one statement to its end; returns the SQLite code of the first failure.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

OpenResult TryOpen(const std::string& location, std::chrono::milliseconds busyTimeout, bool readOnly = false) {
    OpenResult result;
    sqlite3* raw = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(location.c_str(), &raw, flags, nullptr);
    Connection db(raw);
    auto fail = [&](int code) {
        result.unreadable = MeansUnreadable(code);
        result.failure = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(code);
        return std::move(result);
    };
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), static_cast<int>(busyTimeout.count()));

    // WAL keeps the last committed state intact whatever moment the process dies at;
    // synchronous=FULL makes each commit reach the disk before the call returns, so a
    // power cut cannot take a save the game already reported done.
    if (!readOnly && ((rc = Exec(db.get(), "PRAGMA journal_mode=WAL")) != SQLITE_OK ||
        (rc = Exec(db.get(), "PRAGMA synchronous=FULL")) != SQLITE_OK ||
        (rc = Exec(db.get(),
                   "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) "
                   "WITHOUT ROWID")) != SQLITE_OK)) {
        return fail(rc);
    }

    // Read every entry now, overflow pages included, so that damage shows at start-up
    // and not as a failed save in the middle of a level.
    std::vector<Row> rows;
    {
        sqlite3_stmt* rawStatement = nullptr;
        rc = sqlite3_prepare_v2(db.get(), "SELECT key, value FROM prefs", -1, &rawStatement, nullptr);
        Statement scan(rawStatement);
        if (rc != SQLITE_OK) {
            // A "prefs" table of some other layout: not a store of ours.
            result.unreadable = MeansUnreadable(rc) || (rc & 0xff) == SQLITE_ERROR;
            result.failure = sqlite3_errmsg(db.get());
            return result;
        }
        while ((rc = sqlite3_step(scan.get())) == SQLITE_ROW) {
            rows.push_back(Row{ColumnText(scan.get(), 0), ColumnText(scan.get(), 1)});
        }
        if (rc != SQLITE_DONE) {
            return fail(rc);
        }
    }

    {
        sqlite3_stmt* rawStatement = nullptr;
        rc = sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &rawStatement, nullptr);
        Statement check(rawStatement);
        if (rc != SQLITE_OK) {
            return fail(rc);
        }
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) {
            return fail(rc);
        }
        std::string verdict = ColumnText(check.get(), 0);
        if (verdict != "ok") {
            result.unreadable = true;
            result.failure = "integrity check: " + OneLine(verdict);
            result.salvaged = std::move(rows);
            return result;
        }
    }
    result.db = std::move(db);
    return result;
}

// What a look at the file's first bytes tells before SQLite opens it.
struct FileVerdict {
    // Set when the file is plainly not a SQLite database: it is not ours and may be moved aside.
    std::optional<std::string> foreign;
    // Set when the file could not be read at all (no permission, I/O error): nothing is known
    // about its content, so it is never moved aside and the store does not open.
    std::optional<std::string> unreadable;
};

// A file that is not SQLite at all is recognised before SQLite opens it: given such
// a file, SQLite may reset or recover the logs beside it, and those bytes belong to
// the player's old save too.
FileVerdict LookAtFile(const fs::path& file) {
    FileVerdict verdict;
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        return verdict;
    }
    const auto size = fs::file_size(file, error);
    if (error) {
        verdict.unreadable = error.message();
        return verdict;
    }
    if (size == 0) {
        return verdict;  // an empty file is a new, empty store
    }
    // open(2) rather than a stream, so that a refusal says why ("Permission denied") instead of
    // reading as a short file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        verdict.unreadable = std::strerror(errno);
        return verdict;
    }
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char header[sizeof kMagic] = {};
    size_t got = 0;
    while (got < sizeof header) {
        const ssize_t rc = ::read(fd, header + got, sizeof header - got);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) {
            verdict.unreadable = std::strerror(errno);
            ::close(fd);
            return verdict;
        }
        if (rc == 0) break;
        got += static_cast<size_t>(rc);
    }
    ::close(fd);
    if (got < sizeof header || size < 100) {
        verdict.foreign = "too short to be a database";
    } else if (std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        verdict.foreign = "not a SQLite database";
    }
    return verdict;
}

std::string CompactUtcStamp() {
    // "2027-01-02T00:01:00Z" -> "20270102T000100Z": no colons, safe in any file name.
    std::string stamp;
    for (char c : Clock::FormatIso8601(Clock::UtcNow())) {
        if (c != '-' && c != ':') {
            stamp += c;
        }
    }
    return stamp;
}

bool AnyExists(const fs::path& base) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(base, error))) {
        return true;
    }
    for (const char* sidecar : kSidecars) {
        fs::path side = base;
        side += sidecar;
        if (fs::exists(fs::symlink_status(side, error))) {
            return true;
        }
    }
    return false;
}

// Moves the store and its sidecar files to a name that is free, and returns it. The
// sidecars go along: a stale write-ahead log left beside a fresh store would be
// replayed into it.
fs::path MoveAside(const fs::path& file) {
    const std::string stem = file.string() + ".unreadable-" + CompactUtcStamp();
    fs::path target = stem;
    for (int attempt = 2; AnyExists(target); ++attempt) {
        target = fmt::format("{}-{}", stem, attempt);
    }
    std::error_code error;
    fs::rename(file, target, error);
    if (error) {
        throw PrefsError(fmt::format("Cannot move the unreadable preferences store {} to {}: {}",
                                     file.string(), target.string(), error.message()));
    }
    for (const char* sidecar : kSidecars) {
        fs::path from = file;
        from += sidecar;
        if (!fs::exists(fs::symlink_status(from, error))) {
            continue;
        }
        fs::path to = target;
        to += sidecar;
        fs::rename(from, to, error);
        if (error) {
            throw PrefsError(fmt::format("Cannot move {} beside the unreadable preferences store {}: {}",
                                         from.string(), to.string(), error.message()));
        }
    }
    return target;
}

void InsertAll(sqlite3* db, const std::vector<Row>& rows) {
    if (Exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) {
        throw PrefsError(fmt::format("Preferences store: {}", sqlite3_errmsg(db)));
    }
    try {
        Statement insert = Prepare(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)");
        for (const Row& row : rows) {
            sqlite3_reset(insert.get());
            BindText(insert.get(), 1, row.key);
            BindText(insert.get(), 2, row.value);
            StepToEnd(db, insert.get());
        }
        if (Exec(db, "COMMIT") != SQLITE_OK) {
            throw PrefsError(fmt::format("Preferences store: {}", sqlite3_errmsg(db)));
        }
    } catch (...) {
        Exec(db, "ROLLBACK");
        throw;
    }
}

void Upsert(std::string_view key, std::string_view value) {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    sqlite3* db = OpenConnection(state);
    Statement statement = Prepare(
        db,
        "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    BindText(statement.get(), 1, key);
    BindText(statement.get(), 2, value);
    StepToEnd(db, statement.get());
}

}  // namespace

void Prefs::Open(const fs::path& saveDir) {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    state.db.reset();

    std::error_code error;
    fs::create_directories(saveDir, error);
    if (error) {
        throw PrefsError(
            fmt::format("Cannot create the save folder {}: {}", saveDir.string(), error.message()));
    }
    const fs::path file = saveDir / kFileName;
    OpenResult opened;
    FileVerdict verdict = LookAtFile(file);
    if (verdict.unreadable) {
        throw PrefsError(
            fmt::format("Cannot read the preferences store {}: {}", file.string(), *verdict.unreadable));
    }
    if (verdict.foreign) {
        opened.unreadable = true;
        opened.failure = std::move(*verdict.foreign);
    } else {
        opened = TryOpen(file.string(), state.busyTimeout);
    }
    if (!opened.db && opened.unreadable) {
        const fs::path kept = MoveAside(file);
        OpenResult fresh = TryOpen(file.string(), state.busyTimeout);
        if (!fresh.db) {
            throw PrefsError(
                fmt::format("Cannot create a fresh preferences store {}: {}", file.string(), fresh.failure));
        }
        if (!opened.salvaged.empty()) {
            InsertAll(fresh.db.get(), opened.salvaged);
            Debug::LogError(
                fmt::format("Preferences store {} is damaged ({}); kept it as {} and started a fresh store "
                            "with the {} entries "
                            "that could still be read",
                            file.string(), opened.failure, kept.string(), opened.salvaged.size()));
        } else {
            Debug::LogError(fmt::format(
                "Preferences store {} is unreadable ({}); kept it as {} and started a fresh store",
                file.string(), opened.failure, kept.string()));
        }
        state.db = std::move(fresh.db);
        return;
    }
    if (!opened.db) {
        throw PrefsError(
            fmt::format("Cannot open the preferences store {}: {}", file.string(), opened.failure));
    }
    state.db = std::move(opened.db);
}

void Prefs::OpenReadOnly(const fs::path& saveDir) {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    state.db.reset();

    const fs::path file = saveDir / kFileName;
    std::error_code error;
    if (!fs::exists(file, error)) {
        throw PrefsError(fmt::format("There is no preferences store {}", file.string()));
    }
    if (!fs::is_regular_file(file, error)) {
        throw PrefsError(fmt::format("The preferences store {} is not a file", file.string()));
    }
    const FileVerdict verdict = LookAtFile(file);
    if (verdict.unreadable) {
        throw PrefsError(
            fmt::format("Cannot read the preferences store {}: {}", file.string(), *verdict.unreadable));
    }
    if (verdict.foreign) {
        throw PrefsError(
            fmt::format("{} is not a preferences store ({})", file.string(), *verdict.foreign));
    }
    OpenResult opened = TryOpen(file.string(), state.busyTimeout, true);
    if (!opened.db) {
        throw PrefsError(opened.unreadable
                             ? fmt::format("The preferences store {} is damaged ({})", file.string(), opened.failure)
                             : fmt::format("Cannot open the preferences store {}: {}", file.string(),
                                           opened.failure));
    }
    state.db = std::move(opened.db);
}

void Prefs::OpenInMemory() {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    state.db.reset();
    OpenResult opened = TryOpen(":memory:", state.busyTimeout);
    if (!opened.db) {
        throw PrefsError(fmt::format("Cannot open an in-memory preferences store: {}", opened.failure));
    }
    state.db = std::move(opened.db);
}

void Prefs::Close() {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    state.db.reset();
}

bool Prefs::IsOpen() {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    return state.db != nullptr;
}

void Prefs::SetBusyTimeout(std::chrono::milliseconds timeout) {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    state.busyTimeout = timeout;
    if (state.db) {
        sqlite3_busy_timeout(state.db.get(), static_cast<int>(timeout.count()));
    }
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    if (auto value = Lookup(OpenConnection(state), key)) {
        return std::move(*value);
    }
    return std::string(defaultValue);
}

void Prefs::SetString(std::string_view key, std::string_view value) { Upsert(key, value); }

int Prefs::GetInt(std::string_view key, int defaultValue) {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    const std::optional<std::string> text = Lookup(OpenConnection(state), key);
    if (!text) {
        return defaultValue;
    }
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    return error == std::errc{} && stop == end ? value : defaultValue;
}

void Prefs::SetInt(std::string_view key, int value) { Upsert(key, std::to_string(value)); }

float Prefs::GetFloat(std::string_view key, float defaultValue) {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    const std::optional<std::string> text = Lookup(OpenConnection(state), key);
    if (!text) {
        return defaultValue;
    }
    float value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    return error == std::errc{} && stop == end ? value : defaultValue;
}

void Prefs::SetFloat(std::string_view key, float value) {
    // Shortest text that reads back as the same float, whatever the locale.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) {
        throw PrefsError("Preferences store: cannot write the number");
    }
    Upsert(key, std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

bool Prefs::HasKey(std::string_view key) {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    return Lookup(OpenConnection(state), key).has_value();
}

void Prefs::DeleteKey(std::string_view key) {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    sqlite3* db = OpenConnection(state);
    Statement statement = Prepare(db, "DELETE FROM prefs WHERE key = ?1");
    BindText(statement.get(), 1, key);
    StepToEnd(db, statement.get());
}

void Prefs::DeleteAll() {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    sqlite3* db = OpenConnection(state);
    Statement statement = Prepare(db, "DELETE FROM prefs");
    StepToEnd(db, statement.get());
}

}  // namespace engine
