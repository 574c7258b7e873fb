// Saving and loading the player record gives every member back unchanged, in the binary form and in
// the JSON form of the record tool.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/GarageHelper.h"
#include "core/record/RecordCodec.h"
#include "core/record/RecordJson.h"
#include "core/record/RecordSerializer.h"
#include "record_test_support.h"

namespace {

using record_test::FloatBits;

// A record in which every member differs from its default, with the awkward values each type has.
PlayerModel Unusual() {
    // Starts from the defaults and overwrites them, so a member the writer or reader skips comes
    // back as its default and fails the comparison. A member added to PlayerModel needs an unusual
    // value here too, or its loss goes unnoticed.
    PlayerModel p;
    p.sound = false;
    p.music = false;
    p.volume = 0.1f;
    p.shadow = true;
    p.quality = 2;
    p.driveDirect = DriveDirect::Right;
    p.driveType = DriveType::Steering;
    p.currentCar = 12;
    p.trialCar = 9;
    p.trialCount = -3;
    p.currentLevel = 77;
    p.currentMode = 4;
    p.unlockedLevel = 80;
    p.firstStart = false;
    p.dayLogin = 7;
    p.dailyReward = true;
    p.adsSpin = 4;
    p.freeSpin = 1;
    p.currentGold = std::numeric_limits<std::int32_t>::max();
    // The highest tick count that can be saved; one tick more is refused with RecordWriteError.
    p.lastLogin = {DateTime::kMaxTicks, DateTimeKind::Utc};
    // The trailing 123 ticks are 12.3 microseconds, so rounding to milliseconds or whole seconds
    // on the way would show.
    p.lastClaim = {639'335'952'000'000'123, DateTimeKind::Unspecified};
    p.remoteConfig.DurationBetweenAds = -1.5e-40f;  // subnormal
    p.remoteConfig.BaseGold = 1;
    p.remoteConfig.CoinGold = 2;
    p.remoteConfig.InitGold = 3;
    p.remoteConfig.NumberRevive = 4;
    p.remoteConfig.StartCar = 5;
    p.remoteConfig.ReviveFree = 6;
    p.remoteConfig.ShowInterGarage = 7;
    p.remoteConfig.ShowInterRoute = 8;
    p.remoteConfig.DelayInter = 9;
    p.remoteConfig.NumberComplete = 10;
    p.remoteConfig.ShowInter = false;
    p.showRate = true;
    p.showLevel = true;
    p.completeLevel = true;
    p.dailyRewardShow = true;
    p.spinRewardShow = true;
    p.completeCount = 11;
    p.failCount = 12;
    p.magnet = 13;
    p.x2coin = std::numeric_limits<std::int32_t>::min();
    for (int i = 1; i <= 5; ++i) {
        LevelModel l;
        l.levelId = i;
        // The loop counts from 1 but the list from 0, so the missing name lands in levelData[1],
        // the negative zero in levelData[2] and the empty environment in levelData[3]. The tests
        // below look them up by those positions.
        l.levelName = i == 2 ? NullableString() : NullableString("Level " + std::to_string(i));
        l.goodTime = 30.25f * static_cast<float>(i);
        l.bestTime = i == 3 ? -0.0f : 1e30f;
        // Accented letters and a four-byte character make the UTF-8 length (11 bytes) differ from
        // the character count (6), so a length prefix counted in characters would break the text.
        l.environment = i == 4 ? std::string() : std::string("Névé \xF0\x9F\x9A\x97");
        // The four counts are staggered by one, so two of them swapped in the stored order cannot
        // compare equal.
        l.collectibleCoinCount = i;
        l.successCoinCount = i + 1;
        l.perfectCoinCount = i + 2;
        l.checkPointCount = i + 3;
        l.levelSource = i == 5 ? NullableString() : NullableString("Level" + std::to_string(i + 2));
        l.levelTime = std::numeric_limits<float>::denorm_min();
        l.baseGold = -i;
        l.totalGold = i * 1000;
        l.collectedCoin = i * 3;
        // Sits just above the 64-bit minimum. A double cannot hold min + 1 exactly, so the JSON
        // form has to carry it as an integer.
        l.currentTime = std::numeric_limits<std::int64_t>::min() + i;
        l.star = 3;
        l.currentStar = 2;
        l.firstTime = false;
        l.unlock = true;
        // The last three flags are true for different levels (5, 1 and 2), which exposes a mix-up
        // between them.
        l.current = i == 5;
        l.x2Coin = i == 1;
        l.magnet = i == 2;
        p.levelData.push_back(l);
    }
    // Room for more than it holds, as a loaded record may have.
    p.levelData.SetStoredShape(40, 1234);
    // The lines below need at least ten cars, and the car at index 3 must already have a carDes
    // because it is dereferenced.
    p.listCar = GarageHelper::GetListCar();
    p.listCar[0].thumbnail = std::string();
    p.listCar[1].carDes = std::nullopt;
    // Null, empty and repeated texts side by side: the order, the repeated "a" and the difference
    // between null and empty must all survive.
    p.listCar[2].carDes = RecordList<NullableString>{std::nullopt, std::string(), std::string("a"), std::nullopt,
                                                     std::string("a")};
    p.listCar[3].carDes->SetStoredShape(600, -7);  // a run of more than 255 empty slots
    p.listCar[4].carName = std::nullopt;
    // 300 is stored as AC 02: the low seven bits (44) with the continue bit set, then 300 >> 7 =
    // 2. A single byte reaches no further than 127.
    p.listCar[5].carThumb = std::string(300, 'x');  // a length prefix of two bytes
    // JSON numbers cannot express infinity, so this car and the next check that the JSON form
    // finds another way to write it.
    p.listCar[6].speed = std::numeric_limits<float>::infinity();
    p.listCar[7].accel = -std::numeric_limits<float>::infinity();
    p.listCar[8].grid = std::numeric_limits<float>::max();
    p.listCar[9].mass = std::numeric_limits<float>::lowest();
    return p;
}

// Both records need at least three levels, because element 2 is read even after the first
// comparison has failed. Records holding NaN cannot go through here, since NaN is unequal to
// itself.
void ExpectSameRecord(const PlayerModel& expected, const PlayerModel& actual) {
    EXPECT_EQ(expected, actual);
    // == takes 0.0 and -0.0 for equal; the stored record must not.
    EXPECT_EQ(FloatBits(expected.levelData[2].bestTime), FloatBits(actual.levelData[2].bestTime));
    EXPECT_EQ(FloatBits(expected.remoteConfig.DurationBetweenAds), FloatBits(actual.remoteConfig.DurationBetweenAds));
}

TEST(RecordRoundTrip, BinaryFormKeepsEveryMember) {
    const PlayerModel p = Unusual();
    const PlayerModel back = record::ReadPlayerRecord(record::WritePlayerRecord(p));
    ExpectSameRecord(p, back);
    EXPECT_FALSE(back.levelData[1].levelName.has_value());
    EXPECT_EQ(back.levelData[3].environment, "");
    // The list holds five levels but was given room for 40. Capacity and version are part of the
    // stored record and must not be recomputed from the element count.
    EXPECT_EQ(back.levelData.capacity(), 40);
    EXPECT_EQ(back.levelData.version(), 1234);
    EXPECT_EQ(back.listCar[3].carDes->capacity(), 600);
    EXPECT_EQ(back.lastClaim.kind, DateTimeKind::Unspecified);
    EXPECT_EQ(back.lastLogin.kind, DateTimeKind::Utc);
}

TEST(RecordRoundTrip, LocalDateTimesKeepTheirKind) {
    PlayerModel p;
    // Unusual() uses the Utc and Unspecified kinds, so Local is covered here. The ticks must come
    // back without a time zone shift.
    p.lastLogin = {639'335'952'000'000'000, DateTimeKind::Local};
    const PlayerModel back = record::ReadPlayerRecord(record::WritePlayerRecord(p));
    EXPECT_EQ(back.lastLogin, p.lastLogin);
}

TEST(RecordRoundTrip, NaNStaysNaN) {
    PlayerModel p;
    p.volume = std::numeric_limits<float>::quiet_NaN();
    const auto bytes = record::WritePlayerRecord(p);
    // A comparison with == would fail even for a correct result, hence isnan. The exact NaN bits
    // are not checked.
    EXPECT_TRUE(std::isnan(record::ReadPlayerRecord(bytes).volume));
    EXPECT_TRUE(std::isnan(record::RecordFromJson(record::RecordToJson(p)).volume));
}

TEST(RecordRoundTrip, EnumerationValuesOutsideTheirNamesSurvive) {
    PlayerModel p;
    // Neither 7 nor -1 has a name, so the JSON form cannot fall back on a text such as "Button"
    // and must still keep the number. The -1 also checks that the sign survives.
    p.driveType = static_cast<DriveType>(7);
    p.driveDirect = static_cast<DriveDirect>(-1);
    EXPECT_EQ(record::ReadPlayerRecord(record::WritePlayerRecord(p)), p);
    EXPECT_EQ(record::RecordFromJson(record::RecordToJson(p)), p);
}

TEST(RecordRoundTrip, WritingIsDeterministic) {
    const PlayerModel p = Unusual();
    EXPECT_EQ(record::WritePlayerRecord(p), record::WritePlayerRecord(p));
    // Writing what was read gives the same bytes again.
    const auto bytes = record::WritePlayerRecord(p);
    // Catches what the reader might drop or tidy up although the writer stores it, such as the
    // spare capacity and version of a list.
    EXPECT_EQ(record::WritePlayerRecord(record::ReadPlayerRecord(bytes)), bytes);
}

TEST(RecordRoundTrip, BadDateTimesAreRefusedOnSave) {
    // Each value breaks one rule: ticks below zero, ticks one past the maximum, and a kind beyond
    // the three known ones. Kind 3 would still fit the two bits the stream has for it, so it takes
    // an explicit check to refuse it.
    for (const DateTime bad : {DateTime{-1, DateTimeKind::Utc}, DateTime{DateTime::kMaxTicks + 1, DateTimeKind::Utc},
                               DateTime{0, static_cast<DateTimeKind>(3)}}) {
        PlayerModel p;
        p.lastClaim = bad;
        EXPECT_THROW(record::ToByteArray(p), record::RecordWriteError);
        EXPECT_THROW(record::EncodeRecord(p), record::RecordWriteError);
    }
}

TEST(RecordRoundTrip, JsonFormKeepsEveryMember) {
    const PlayerModel p = Unusual();
    const auto json = record::RecordToJson(p);
    // Through text, as the record tool uses it.
    const PlayerModel back = record::RecordFromJson(nlohmann::ordered_json::parse(json.dump(2)));
    ExpectSameRecord(p, back);
    // Comparing the binary forms as well finds differences that == overlooks, such as the sign of
    // a zero in any float member.
    EXPECT_EQ(record::WritePlayerRecord(back), record::WritePlayerRecord(p));
}

TEST(RecordRoundTrip, JsonShowsDatesWithTheirKindAndFloatsShort) {
    PlayerModel p;
    p.lastLogin = {639'335'952'000'000'000, DateTimeKind::Utc};
    p.volume = 0.35f;
    const auto json = record::RecordToJson(p);
    // The whole text is compared, so the order ticks, kind, iso counts too. The seven decimals of
    // the iso text go down to a single tick of 100 nanoseconds.
    EXPECT_EQ(json.at("lastLogin").dump(), R"({"ticks":639335952000000000,"kind":"Utc","iso":"2026-12-23T04:00:00.0000000Z"})");
    EXPECT_EQ(json.at("lastClaim").at("kind"), "Unspecified");
    // Widened to a double, 0.35f would print as 0.3499999940395355; the short form must still read
    // back as the same float.
    EXPECT_EQ(json.at("volume").dump(), "0.35");
    EXPECT_EQ(json.at("driveType"), "Button");
    EXPECT_EQ(json.at("listCar").at("capacity"), 4);
    // Members in stored order.
    EXPECT_EQ(json.begin().key(), "sound");
    // Needs ordered_json, which keeps insertion order; plain nlohmann::json sorts its keys and
    // would put "adsSpin" first.
    EXPECT_EQ((--json.end()).key(), "listCar");
}

TEST(RecordJson, LeftOutMembersKeepTheNewRecordsValues) {
    // A record read from JSON takes the current time as lastLogin when the text leaves it out, so
    // the clock must stay pinned while the text is read.
    const record_test::ScopedUtcNow pinned({record_test::kGoldenCreationTicks, DateTimeKind::Utc});
    const PlayerModel p = record::RecordFromJson(nlohmann::ordered_json::parse(R"({"currentGold": 5,
        "levelData": [{"levelId": 2, "levelName": null}],
        "lastClaim": {"iso": "2026-12-22T10:00:00Z"}})"));
    PlayerModel expected;
    expected.lastLogin = {record_test::kGoldenCreationTicks, DateTimeKind::Utc};
    expected.currentGold = 5;
    LevelModel l;
    l.levelId = 2;
    // An explicit null is not the same as a member left out: it clears levelName, while the
    // level's unmentioned members keep the defaults of LevelModel.
    l.levelName = std::nullopt;
    expected.levelData.push_back(l);
    expected.lastClaim = DateTime::FromIso8601("2026-12-22T10:00:00Z");
    EXPECT_EQ(p, expected);
}

TEST(RecordJson, RefusesWhatIsNotARecordNamingTheMember) {
    // Pairs of JSON text and the exact message expected. 2147483648 is one past the 32-bit
    // maximum, and 1e39 is a valid double but above the float limit of about 3.4e38. A list given
    // as a bare array is still reported with ".items" in the path.
    const std::pair<const char*, const char*> cases[] = {
        {R"([])", "record: expected an object"},
        {R"({"sond": true})", "sond: no such member"},
        {R"({"quality": "3"})", "quality: expected a whole number"},
        {R"({"quality": 2.5})", "quality: expected a whole number"},
        {R"({"quality": 2147483648})", "quality: number 2147483648 out of range"},
        {R"({"sound": 1})", "sound: expected true or false"},
        {R"({"volume": "loud"})", "volume: expected a number"},
        {R"({"volume": 1e39})", "volume: number too large for a float"},
        {R"({"driveType": "Wheel"})", "driveType: expected \"Button\" or \"Steering\""},
        {R"({"lastLogin": {"kind": "Utc"}})", "lastLogin: needs \"ticks\" or \"iso\""},
        {R"({"lastLogin": {"ticks": -1}})", "lastLogin.ticks: number -1 out of range"},
        {R"({"lastLogin": {"ticks": 0, "kind": "utc"}})", "lastLogin.kind: expected \"Unspecified\", \"Utc\" or \"Local\""},
        {R"({"lastLogin": {"ticks": 0, "kind": "Utc", "iso": "2026-12-23T04:00:00.0000000Z"}})",
         "lastLogin: \"iso\" and \"ticks\"/\"kind\" disagree"},
        {R"({"levelData": {"capacity": 0, "items": [{}]}})", "levelData.capacity: capacity 0 below the 1 element(s)"},
        {R"({"levelData": {"capacity": 4}})", "levelData: needs \"items\""},
        {R"({"levelData": [null]})", "levelData.items[0]: expected an object"},
        {R"({"levelData": [{"levelId": 1, "x2coin": true}]})", "levelData.items[0].x2coin: no such member"},
        {R"({"listCar": [{"carDes": [1]}]})", "listCar.items[0].carDes.items[0]: expected a text or null"},
        {R"({"remoteConfig": {"ShowInter": "yes"}})", "remoteConfig.ShowInter: expected true or false"},
    };
    for (const auto& [text, message] : cases) {
        // The message matters as well as the type, so the exception is caught by hand. Reaching
        // ADD_FAILURE means nothing was thrown; an exception of another type leaves the loop and
        // fails the test.
        try {
            record::RecordFromJson(nlohmann::ordered_json::parse(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const record::RecordJsonError& e) {
            EXPECT_EQ(std::string(e.what()), message) << text;
        }
    }
}

TEST(RecordCodec, EncodesAndDecodesTheStoredText) {
    const PlayerModel p = Unusual();
    const std::string text = record::EncodeRecord(p);
    EXPECT_EQ(text, record::Base64Encode(record::ToByteArray(p)));
    const record::DecodedRecord decoded = record::DecodeRecord(text);
    // Has to be an ASSERT: after a failed decode there may be no record for the last line to
    // dereference.
    ASSERT_TRUE(decoded) << decoded.message;
    EXPECT_EQ(decoded.failure, record::RecordFailure::None);
    ExpectSameRecord(p, *decoded.record);
}

}  // namespace
