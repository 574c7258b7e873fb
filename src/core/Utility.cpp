#include "core/Utility.h"

#include <fmt/format.h>

#include <chrono>

#include "core/GameController.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

// Keeps the unreadable text beside the record so that a later version or a developer can still
// recover it. Two failures within one second get numbered keys rather than sharing one.
std::string KeepUnreadableRecord(const std::string& text) {
    const std::string base = Utility::BackupKey(engine::Clock::UtcNow());
    std::string key = base;
    for (int n = 2; engine::Prefs::HasKey(key); ++n) key = base + "-" + std::to_string(n);
    engine::Prefs::SetString(key, text);
    return key;
}

}  // namespace

std::string Utility::RecordKey() { return std::string(record::kApplicationIdentifier); }

std::string Utility::BackupKey(std::chrono::system_clock::time_point utc) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(utc);
    const auto day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss time{seconds - day};
    return fmt::format("{}.corrupt.{:04}{:02}{:02}T{:02}{:02}{:02}Z", RecordKey(),
                       static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()), time.hours().count(), time.minutes().count(),
                       time.seconds().count());
}

PlayerModel Utility::LoadGameData() {
    const std::string key = RecordKey();
    std::optional<std::string> stored;
    try {
        if (engine::Prefs::HasKey(key)) stored = engine::Prefs::GetString(key);
    } catch (const engine::PrefsError& e) {
        // Playing on is better than stopping, but the record we could not read may well be fine:
        // it must not be overwritten by the new one.
        keepStoredEntry_ = true;
        engine::Debug::LogError(std::string("The saved player record could not be read: ") + e.what() +
                                "; playing on a new record that will not replace it");
        return PlayerModel();
    }
    keepStoredEntry_ = false;

    if (!stored) {
        PlayerModel fresh;
        SaveGameData(fresh);
        return fresh;
    }

    record::DecodedRecord decoded = record::DecodeRecord(*stored);
    if (decoded) return std::move(*decoded.record);

    switch (decoded.failure) {
        case record::RecordFailure::NotBase64:
            engine::Debug::LogError("The saved player record is not Base64 text: " + decoded.message);
            break;
        case record::RecordFailure::NotPlayerModel:
            engine::Debug::LogError("The saved player record is not a PlayerModel: " + decoded.message);
            break;
        case record::RecordFailure::NotDeserialisable:  // the codec has logged "exception: ..."
        case record::RecordFailure::None:
            break;
    }
    // Until its text is safe under the backup key, the broken entry must not be overwritten.
    keepStoredEntry_ = true;
    const std::string backup = KeepUnreadableRecord(*stored);
    keepStoredEntry_ = false;
    engine::Debug::LogWarning("The unreadable player record was kept as \"" + backup +
                              "\"; starting a new record");
    PlayerModel fresh;
    SaveGameData(fresh);
    return fresh;
}

void Utility::SaveGameData(const PlayerModel& saveData) {
    const std::string key = RecordKey();
    // Encode first: a record that cannot be stored must not cost the stored one.
    const std::string text = record::EncodeRecord(saveData);
    if (keepStoredEntry_) {
        if (engine::Prefs::HasKey(key)) {
            throw engine::PrefsError(
                "The saved player record was neither read nor backed up, so it is kept and this save is "
                "refused");
        }
        keepStoredEntry_ = false;
    }
    engine::Prefs::SetString(key, text);
}

std::vector<std::uint8_t> Utility::ToByteArray(const PlayerModel& data) { return record::ToByteArray(data); }

record::DecodedRecord Utility::FromByteArray(std::span<const std::uint8_t> bytes) {
    return record::FromByteArray(bytes);
}

int Utility::GetControlType() {
    GameController* controller = GameController::Instance.get();
    if (!controller || !controller->_player) return 1;
    const PlayerModel& player = *controller->_player;
    return 4 - (player.driveDirect == DriveDirect::Left ? 1 : 0) -
           (player.driveType == DriveType::Steering ? 2 : 0);
}
