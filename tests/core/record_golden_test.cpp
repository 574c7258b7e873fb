// The golden records written by the platform's own binary formatter: they load member by member, and
// the game's writer produces the very same bytes.

#include <gtest/gtest.h>

#include "core/record/RecordCodec.h"
#include "core/record/RecordSerializer.h"
#include "record_test_support.h"

namespace {

using namespace record_test;

// The parameter is the name of a golden record, under which the support functions find its text,
// bytes and JSON description.
class GoldenRecord : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenRecord, LoadsEveryMember) {
    const record::DecodedRecord decoded = record::DecodeRecord(GoldenText(GetParam()));
    // Stops here on a failed decode, because the next line dereferences the record.
    ASSERT_TRUE(decoded) << decoded.message;
    ExpectRecordMatches(GoldenJson(GetParam()), *decoded.record);
}

// Models are compared here rather than bytes, since "variety" holds layouts that the game's writer
// does not reproduce.
TEST_P(GoldenRecord, ReadsBackAfterTheGameRewritesIt) {
    const PlayerModel first = record::ReadPlayerRecord(GoldenBytes(GetParam()));
    const PlayerModel second = record::ReadPlayerRecord(record::WritePlayerRecord(first));
    EXPECT_EQ(first, second);
    ExpectRecordMatches(GoldenJson(GetParam()), second);
}

INSTANTIATE_TEST_SUITE_P(Records, GoldenRecord, ::testing::Values("default", "played", "variety"));

TEST(GoldenDefault, ANewRecordIsByteForByteThePlatformsOne) {
    // The constructor takes lastLogin from the clock, so the clock must stand at the golden
    // creation time while it runs, or the bytes would differ. The lambda keeps the pinning to that
    // one construction.
    const PlayerModel fresh = [] {
        const ScopedUtcNow pinned({kGoldenCreationTicks, DateTimeKind::Utc});
        return PlayerModel();
    }();
    EXPECT_EQ(record::ToByteArray(fresh), GoldenBytes("default"));
    EXPECT_EQ(record::EncodeRecord(fresh), GoldenText("default"));
}

TEST(GoldenPlayed, WritesThePlatformsBytes) {
    // Texts written once and referenced after, numbering that skips where the platform's counter does,
    // null runs, capacities: all must come out as the platform wrote them.
    EXPECT_EQ(record::WritePlayerRecord(record::ReadPlayerRecord(GoldenBytes("played"))), GoldenBytes("played"));
}

TEST(GoldenPlayed, HoldsWhatThePlayerDid) {
    const PlayerModel p = record::ReadPlayerRecord(GoldenBytes("played"));
    // This is 14,401.8765433 seconds before 04:00 on the 23rd, which gives 23:59:58.1234567 the
    // evening before.
    EXPECT_EQ(p.lastLogin, (DateTime{639'335'807'981'234'567, DateTimeKind::Utc}));
    EXPECT_EQ(p.lastLogin.ToIso8601(), "2026-12-22T23:59:58.1234567Z");
    EXPECT_EQ(p.lastClaim.kind, DateTimeKind::Unspecified);
    EXPECT_EQ(p.lastClaim.ToIso8601(), "2026-12-21T08:30:00.0000000");
    ASSERT_EQ(p.levelData.size(), 103u);
    // Room doubles from 4 until it holds the elements: 103 levels need 128, and the 5 cars below
    // need 8.
    EXPECT_EQ(p.levelData.capacity(), 128);
    EXPECT_EQ(p.levelData[1].environment, "Névé ❄");
    EXPECT_FALSE(p.levelData[9].levelSource.has_value());
    EXPECT_EQ(p.levelData[49].currentTime, 9'000'000'000);
    ASSERT_EQ(p.listCar.size(), 5u);
    EXPECT_EQ(p.listCar.capacity(), 8);
    // A null list and an empty list are different stored values and must stay so: car 1 has no
    // list at all, car 2 has one with no elements and no room.
    EXPECT_FALSE(p.listCar[1].carDes.has_value());
    EXPECT_TRUE(p.listCar[2].carDes->empty());
    EXPECT_EQ(p.listCar[2].carDes->capacity(), 0);
    const CarModel& own = p.listCar[4];
    EXPECT_EQ(own.carName, "Ünïcödé 車 🚗");
    EXPECT_FALSE(own.carThumb.has_value());
    EXPECT_EQ((*own.carDes)[0], "line one");
    EXPECT_FALSE((*own.carDes)[1].has_value());
    EXPECT_EQ((*own.carDes)[2], "");
    // These are the bits of negative zero. A plain comparison would treat it as equal to 0.0f and
    // miss a lost sign.
    EXPECT_EQ(FloatBits(own.bonusPassLevel), 0x80000000u);
}

TEST(GoldenVariety, LoadsTheShapesTheGameNeverWrites) {
    const PlayerModel p = record::ReadPlayerRecord(GoldenBytes("variety"));
    EXPECT_EQ(p.lastLogin.kind, DateTimeKind::Local);
    // Local ticks are kept as stored, so this number does not depend on the zone of the machine
    // running the test.
    EXPECT_EQ(p.lastLogin.ticks, 631'167'699'060'000'000);  // 2001-02-03 04:05:06 wall clock
    // 300 is not reached by doubling from 4, so it has to come from the stream rather than from
    // the element count.
    EXPECT_EQ(p.levelData.capacity(), 300);
    EXPECT_EQ(p.levelData[4].levelName, "xsame");
    ASSERT_EQ(p.listCar.size(), 7u);
    const auto& des = *p.listCar[6].carDes;
    EXPECT_EQ(des.capacity(), 512);
    ASSERT_EQ(des.size(), 300u);
    // The last two elements show that the slots after a null are still placed at the right index.
    EXPECT_FALSE(des[298].has_value());
    EXPECT_EQ(des[299], "end");
}

}  // namespace
