#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class PrefsError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// The key/value preferences store: one SQLite file "prefs.db" in the save folder.
// Every Set/Delete is one committed transaction written through to disk, so a crash
// or a kill at any moment leaves the previous or the new value, never a broken file.
// Every operation throws PrefsError when it fails or when the store is not open; a
// failed write leaves the old value in place.
class Prefs {
public:
    // Opens (or creates) <saveDir>/prefs.db. A file that cannot be read as a store is
    // never deleted or overwritten: it is logged, kept beside as
    // "prefs.db.unreadable-<UTC time>" and a fresh store takes its place; entries that
    // could still be read from it are carried over.
    //
    // Only a file that is not a store of ours (not SQLite, another table layout) or a damaged
    // one is moved aside. A store that cannot be read or opened (no permission, another process
    // holding it past the busy timeout, a disk error) throws PrefsError and is left exactly as
    // it was: nothing is known about what it holds.
    static void Open(const std::filesystem::path& saveDir);
    // Opens an existing <saveDir>/prefs.db for reading only: nothing is created, moved or
    // written, and every Set/Delete throws PrefsError. A missing, unreadable, foreign or damaged
    // store throws PrefsError naming the file and why.
    static void OpenReadOnly(const std::filesystem::path& saveDir);
    static void OpenInMemory();
    static void Close();
    static bool IsOpen();

    // How long an operation waits while another process holds the file.
    static void SetBusyTimeout(std::chrono::milliseconds timeout);

    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    // Numbers are stored as text; a value that is not a number of that kind reads as
    // the default.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
};

}  // namespace engine
