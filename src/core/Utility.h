#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/record/PlayerModel.h"
#include "core/record/RecordCodec.h"

// Loading and saving the player record: one Base64 text in the preferences store under the
// application identifier. Main thread only.
class Utility {
public:
    // The stored record, or a new one when there is none (saved at once). A stored text that cannot
    // be read as a record is kept under a backup key (BackupKey) so that nothing is lost, and a new
    // record is saved in its place. When the store itself cannot be read the failure is logged and
    // a new record comes back; saves are then refused while the unread entry exists, so that it is
    // never overwritten blindly (the same holds when the backup could not be written). A failure
    // while saving (engine::PrefsError, record::RecordWriteError) is passed to the caller; the
    // stored entry keeps its previous value.
    static PlayerModel LoadGameData();

    // Stores the whole record, replacing the previous one. Failures are passed to the caller and
    // leave the stored entry as it was.
    static void SaveGameData(const PlayerModel& saveData);

    static std::vector<std::uint8_t> ToByteArray(const PlayerModel& data);
    // Never throws for bad bytes: the result carries no record and says why (the codec logs
    // "exception: " and the reason for a stream that does not deserialise).
    static record::DecodedRecord FromByteArray(std::span<const std::uint8_t> bytes);

    // The control choice as one code: 1 left steering, 2 right steering, 3 left buttons, 4 right
    // buttons; 1 while there is no loaded record.
    static int GetControlType();

    // The preferences key of the stored record.
    static std::string RecordKey();
    // Where an unreadable record found at `utc` is kept: the record key, ".corrupt." and the UTC
    // time in ISO basic form, "com.example.game.corrupt.20270102T000100Z".
    static std::string BackupKey(std::chrono::system_clock::time_point utc);

private:
    // Set while the stored entry has been neither read nor backed up: saves must not replace it.
    static inline bool keepStoredEntry_ = false;
};
