/*
 * Exercises saving and loading of the player record through Utility on top of engine::Prefs,
 * including entries that cannot be decoded and a store that is closed. A load that finds a broken
 * entry moves it to a backup key and stores a new record, whereas a load that cannot reach the
 * store blocks saving until a later load succeeds. Tests that close the store use a directory of
 * their own and go back to the in-memory store at the end. The last tests cover the control code
 * and the backup key format.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CoreWorld.h"
#include "core/record/Base64.h"

using namespace core_test;

namespace {

// A readable record stream whose root object is of another class.
std::string OtherObjectText() {
    // Turns PlayerModel into PlayerMode1 in the serialised bytes. The length stays the same, so
    // the rest of the stream remains readable and loading gets as far as the check of the root
    // class.
    std::vector<std::uint8_t> bytes = Utility::ToByteArray(PlayerModel());
    const std::string name = "PlayerModel";
    auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    // Without this, a change in the format would make the next line write outside the buffer.
    if (at == bytes.end()) throw std::runtime_error("no class name in the stream");
    *(at + name.size() - 1) = '1';
    return record::Base64Encode(bytes);
}

// Proper Base64 around bytes that do not deserialise, so the failure comes after the text has been
// decoded.
std::string BrokenStreamText() {
    const std::vector<std::uint8_t> bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x07, 0x42};
    return record::Base64Encode(bytes);
}

// Mixes the values that are easy to lose on the way: an enum, dates of two kinds, a null string
// and a nested level.
PlayerModel SomePlayer() {
    PlayerModel player;
    player.currentGold = 12345;
    player.trialCar = 7;
    player.firstStart = false;
    player.driveType = DriveType::Steering;
    player.lastLogin = UtcDate("2027-03-10T12:00:00Z");
    player.lastClaim = DateTime::FromIso8601("2027-03-09T08:00:00");  // no zone: kind Unspecified
    LevelModel level;
    level.levelName = std::nullopt;
    level.unlock = true;
    player.levelData.push_back(level);
    return player;
}

}  // namespace

TEST(Persistence, AFreshInstallCreatesAndStoresTheDefaultRecord) {
    CoreWorld w;
    const PlayerModel player = Utility::LoadGameData();

    EXPECT_EQ(player.quality, 0);
    EXPECT_EQ(player.currentLevel, 1);
    EXPECT_EQ(player.unlockedLevel, 1);
    EXPECT_EQ(player.currentCar, 1);
    EXPECT_EQ(player.currentGold, 0);
    ASSERT_EQ(player.listCar.size(), 1u);
    EXPECT_EQ(player.listCar[0].carId, 1);
    EXPECT_TRUE(player.levelData.empty());
    // Loading has already written the new record to the store, without a call to SaveGameData.
    EXPECT_EQ(StoredRecord(), player);
}

TEST(Persistence, ASavedRecordLoadsBackUnchanged) {
    CoreWorld w;
    const PlayerModel player = SomePlayer();
    Utility::SaveGameData(player);

    const PlayerModel loaded = Utility::LoadGameData();

    EXPECT_EQ(loaded, player);
    // Checked separately, so the test does not depend on whether comparing two records looks at
    // the kind of their dates.
    EXPECT_EQ(loaded.lastClaim.kind, DateTimeKind::Unspecified);
    EXPECT_EQ(loaded.lastLogin.kind, DateTimeKind::Utc);
}

TEST(Persistence, TheBytesRoundTripThroughTheForwarders) {
    const PlayerModel player = SomePlayer();
    const record::DecodedRecord decoded = Utility::FromByteArray(Utility::ToByteArray(player));
    // Has to be an ASSERT, because the next line dereferences the record.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded.record, player);
}

TEST(Persistence, BytesThatDoNotDeserialiseAreLoggedAndGiveNoRecord) {
    engine::LogCapture log;
    const std::vector<std::uint8_t> garbage{1, 2, 3, 4, 5};
    const record::DecodedRecord decoded = Utility::FromByteArray(garbage);
    EXPECT_FALSE(decoded);
    EXPECT_TRUE(log.Contains("exception: " + decoded.message));
}

// The text is made by a function, so serialising a record happens while the test runs and not
// while the parameters are being registered. Lambdas without captures convert to this pointer
// type.
struct BrokenEntryCase {
    std::string name;
    std::string (*text)();
    std::string logged;  // the start of the message that tells why
};

std::ostream& operator<<(std::ostream& out, const BrokenEntryCase& c) { return out << c.name; }

class BrokenEntryTest : public ::testing::TestWithParam<BrokenEntryCase> {};

TEST_P(BrokenEntryTest, IsKeptUnderABackupKeyAndANewRecordTakesItsPlace) {
    CoreWorld w;
    // The backup key contains the time of the load, so the clock is fixed to make it predictable:
    // 00:01:00 on 2 January 2027 becomes 20270102T000100Z.
    engine::Clock::SetFixed(Utc("2027-01-02T00:01:00Z"));
    const std::string broken = GetParam().text();
    engine::Prefs::SetString(Utility::RecordKey(), broken);

    const PlayerModel player = Utility::LoadGameData();

    EXPECT_EQ(player, PlayerModel());
    const std::string backupKey = Utility::RecordKey() + ".corrupt.20270102T000100Z";
    ASSERT_TRUE(engine::Prefs::HasKey(backupKey));
    // The backup holds the entry exactly as it was found, while the usual key now holds the new
    // record.
    EXPECT_EQ(engine::Prefs::GetString(backupKey), broken);
    EXPECT_EQ(StoredRecord(), player);
    // rfind with position 0 is a test for a prefix. The rest of the message depends on the failure
    // and is not pinned.
    bool told = false;
    for (const engine::LogEntry& entry : w.log.entries())
        if (entry.message.rfind(GetParam().logged, 0) == 0) told = true;
    EXPECT_TRUE(told) << "no message starting with " << GetParam().logged;
    EXPECT_TRUE(w.log.Contains(engine::LogLevel::Warning, "The unreadable player record was kept as \"" +
                                                              backupKey + "\"; starting a new record"));
}

// The cases fail at different stages, in the order loading goes through them: decoding the Base64
// text, deserialising the bytes, and checking the class of the root object.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BrokenEntryTest,
    ::testing::Values(BrokenEntryCase{"NotBase64", [] { return std::string("this is not Base64!"); },
                                      "The saved player record is not Base64 text: "},
                      BrokenEntryCase{"Empty", [] { return std::string(); }, "exception: "},
                      BrokenEntryCase{"NotDeserialisable", BrokenStreamText, "exception: "},
                      BrokenEntryCase{"NotAPlayerModel", OtherObjectText,
                                      "The saved player record is not a PlayerModel: "}),
    [](const ::testing::TestParamInfo<BrokenEntryCase>& param) { return param.param.name; });

TEST(Persistence, ARecordStoredWithLineBreaksAndTrailingSpaceLoadsAsThePlatformReadsIt) {
    CoreWorld w;
    const PlayerModel player = SomePlayer();
    const std::string text = record::EncodeRecord(player);
    std::string wrapped;
    // Breaks the text into lines of 76 characters. substr shortens the last piece by itself when
    // the length is not a multiple of 76.
    for (std::size_t i = 0; i < text.size(); i += 76) wrapped += text.substr(i, 76) + "\r\n";
    wrapped += " \t\n";
    engine::Prefs::SetString(Utility::RecordKey(), wrapped);

    EXPECT_EQ(Utility::LoadGameData(), player);
    // A backup would mean that the white space had been taken for damage.
    EXPECT_FALSE(engine::Prefs::HasKey(Utility::BackupKey(engine::Clock::UtcNow())));
    for (const engine::LogEntry& entry : w.log.entries()) EXPECT_NE(entry.level, engine::LogLevel::Error) << entry.message;
}

TEST(Persistence, BrokenEntriesFoundWithinOneSecondKeepTheirOwnBackups) {
    CoreWorld w;
    engine::Clock::SetFixed(Utc("2027-01-02T00:01:00Z"));
    // The exclamation mark is not a Base64 character, so both entries are unreadable. With the
    // clock standing still both loads arrive at the same backup key, and the second must add -2
    // rather than replace the first backup.
    engine::Prefs::SetString(Utility::RecordKey(), "first!");
    Utility::LoadGameData();
    engine::Prefs::SetString(Utility::RecordKey(), "second!");
    Utility::LoadGameData();

    const std::string backupKey = Utility::RecordKey() + ".corrupt.20270102T000100Z";
    EXPECT_EQ(engine::Prefs::GetString(backupKey), "first!");
    EXPECT_EQ(engine::Prefs::GetString(backupKey + "-2"), "second!");
}

TEST(Persistence, ARecordThatCannotBeEncodedLeavesTheStoredOneAlone) {
    CoreWorld w;
    const PlayerModel good = SomePlayer();
    Utility::SaveGameData(good);
    PlayerModel bad = good;
    // One tick past the largest date. Encoding has to fail before the store is touched, or the
    // good record would be lost.
    bad.lastLogin.ticks = DateTime::kMaxTicks + 1;

    EXPECT_ANY_THROW(Utility::SaveGameData(bad));
    EXPECT_EQ(StoredRecord(), good);
}

TEST(Persistence, AStoreFailureWhileSavingIsPassedToTheCallerAndKeepsTheEntry) {
    CoreWorld w;
    testing_support::TempDir saves;
    // A store on disk is needed here, so that the entry can be read again after closing and
    // reopening.
    engine::Prefs::Open(saves.path());
    const PlayerModel good = SomePlayer();
    Utility::SaveGameData(good);
    // Closing the store is what makes the next save fail.
    engine::Prefs::Close();

    PlayerModel changed = good;
    changed.currentGold = 1;
    EXPECT_THROW(Utility::SaveGameData(changed), engine::PrefsError);

    engine::Prefs::Open(saves.path());
    EXPECT_EQ(StoredRecord(), good);
    engine::Prefs::Close();
    // Prefs is shared static state; this leaves an open in-memory store behind for whatever runs
    // next.
    engine::Prefs::OpenInMemory();
}

TEST(Persistence, ARecordThatCouldNotBeReadIsNeverOverwritten) {
    CoreWorld w;
    testing_support::TempDir saves;
    engine::Prefs::Open(saves.path());
    const PlayerModel progress = SomePlayer();
    Utility::SaveGameData(progress);
    engine::Prefs::Close();

    // The store cannot be read at start: the game plays on a new record...
    const PlayerModel fresh = Utility::LoadGameData();
    EXPECT_EQ(fresh, PlayerModel());
    // The size check comes first because back() on an empty list is undefined.
    EXPECT_TRUE(w.log.entries().size() >= 1 && w.log.entries().back().level == engine::LogLevel::Error);

    // ...which must not replace the saved one once the store answers again.
    engine::Prefs::Open(saves.path());
    // The store is open again, so this exception comes from the guard that the failed load set,
    // not from the store itself.
    EXPECT_THROW(Utility::SaveGameData(fresh), engine::PrefsError);
    EXPECT_EQ(StoredRecord(), progress);

    // Reading the record again lifts the guard.
    EXPECT_EQ(Utility::LoadGameData(), progress);
    PlayerModel changed = progress;
    changed.currentGold = 5;
    Utility::SaveGameData(changed);
    EXPECT_EQ(StoredRecord().currentGold, 5);
    engine::Prefs::Close();
    engine::Prefs::OpenInMemory();
}

struct ControlCase {
    DriveDirect direct;
    DriveType type;
    int code;
};

class ControlTypeTest : public ::testing::TestWithParam<ControlCase> {};

// Steering gives 1 or 2 and Button 3 or 4, with Right one above Left: Right with Button is 3 + 1 =
// 4. GetControlType takes no argument, so the choice has to reach it through the controller's
// player.
TEST_P(ControlTypeTest, MapsTheControlChoiceToItsCode) {
    CoreWorld w;
    PlayerModel player;
    player.driveDirect = GetParam().direct;
    player.driveType = GetParam().type;
    w.ControllerWith(std::move(player));
    EXPECT_EQ(Utility::GetControlType(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Choices, ControlTypeTest,
                         ::testing::Values(ControlCase{DriveDirect::Left, DriveType::Steering, 1},
                                           ControlCase{DriveDirect::Right, DriveType::Steering, 2},
                                           ControlCase{DriveDirect::Left, DriveType::Button, 3},
                                           ControlCase{DriveDirect::Right, DriveType::Button, 4}));

TEST(ControlType, IsOneWithoutALoadedRecord) {
    CoreWorld w;
    // Checked first with no controller at all, then with one that has no record loaded. Both give
    // 1, the same code as Left with Steering.
    EXPECT_EQ(Utility::GetControlType(), 1);
    engine::GameObject::Create("GameController")->AddComponent<GameController>();
    EXPECT_EQ(Utility::GetControlType(), 1);
}

TEST(Persistence, BackupKeysUseTheIsoBasicUtcTime) {
    // The fraction is dropped, not rounded: rounding up 59.750 seconds would move the key into the
    // next year.
    EXPECT_EQ(Utility::BackupKey(Utc("2027-12-31T23:59:59.750Z")),
              Utility::RecordKey() + ".corrupt.20271231T235959Z");
}
