// Reading stored records: streams laid out differently from the game's writer still load, and broken
// or hostile streams fail with a clear error, never a crash, a hang or a huge allocation.

#include <algorithm>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "core/record/Nrbf.h"
#include "core/record/RecordCodec.h"
#include "core/record/RecordSerializer.h"
#include "engine/Log.h"
#include "record_test_support.h"

namespace {

using namespace record_test;

// Declared by the built streams as their library and repeated inside the generic list names.
const std::string kLibrary = "Kestrova, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Builds the .NET name of a generic list, in which the element type stands with its library in
// inner brackets.
std::string ListClass(const std::string& element) {
    return "System.Collections.Generic.List`1[[" + element + ", " + kLibrary + "]]";
}

// Returns the error text of a refused stream, or an empty string if it loads. Other exception
// types are let through and fail the calling test, because RecordFormatError is the one failure
// the reader may report.
std::string FailureOf(std::span<const std::uint8_t> bytes) {
    try {
        record::ReadPlayerRecord(bytes);
    } catch (const record::RecordFormatError& e) {
        return e.what();
    }
    return "";
}

TEST(RecordReader, TruncatedAtEveryLengthFailsCleanly) {
    for (const char* name : {"default", "variety"}) {
        const auto bytes = GoldenBytes(name);
        // The lengths run from 0 to one byte short of the whole, so both an empty stream and one
        // lacking its last byte must be refused.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            const std::span<const std::uint8_t> part(bytes.data(), n);
            EXPECT_THROW(record::ReadPlayerRecord(part), record::RecordFormatError) << name << " cut at " << n;
        }
    }
}

TEST(RecordReader, TruncatedPlayedRecordFailsCleanly) {
    const auto bytes = GoldenBytes("played");
    // Cuts are sampled at every seventh length here instead of tried one by one.
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        const std::span<const std::uint8_t> part(bytes.data(), n);
        EXPECT_THROW(record::ReadPlayerRecord(part), record::RecordFormatError) << "cut at " << n;
    }
}

TEST(RecordReader, CorruptedBytesLoadOrFailCleanly) {
    const auto golden = GoldenBytes("default");
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(2026);
    int failed = 0;
    for (std::size_t at = 0; at < golden.size(); ++at) {
        // Four replacements are tried at each position: all bits clear, all bits set, the top bit
        // flipped, and a random value. Some may equal the original or change mere data, so loading
        // is as acceptable as a RecordFormatError; any other exception ends the test.
        for (const std::uint8_t v : {std::uint8_t{0x00}, std::uint8_t{0xFF}, static_cast<std::uint8_t>(golden[at] ^ 0x80),
                                     static_cast<std::uint8_t>(rng())}) {
            auto bytes = golden;
            bytes[at] = v;
            try {
                record::ReadPlayerRecord(bytes);
            } catch (const record::RecordFormatError&) {
                ++failed;
            }
        }
    }
    // Guards against a reader that accepts everything, which would pass the loop above without a
    // single refusal.
    EXPECT_GT(failed, 0);
    // A few bytes at random places, many times over.
    const auto played = GoldenBytes("played");
    // The random positions may coincide, so a round changes up to three bytes. As above, either
    // outcome is fine as long as nothing but a RecordFormatError is thrown.
    for (int round = 0; round < 300; ++round) {
        auto bytes = played;
        for (int k = 0; k < 3; ++k) bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
        try {
            record::ReadPlayerRecord(bytes);
        } catch (const record::RecordFormatError&) {
        }
    }
}

// Offsets into the golden default record, where its first text length and first array sit.
std::size_t Find(const std::vector<std::uint8_t>& bytes, std::string_view what) {
    // Gives the offset of the first match, or the size of the data if there is none.
    const auto it = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
    return static_cast<std::size_t>(it - bytes.begin());
}

TEST(RecordReader, HugeLengthsAreRefusedBeforeAllocating) {
    auto bytes = GoldenBytes("default");
    // The library name's length prefix: claim 2^31 - 1 bytes.
    const std::size_t name = Find(bytes, "Kestrova,") - 1;
    // The name is shorter than 128 bytes, so its length prefix is the single byte in front of it,
    // and erasing that one byte removes the prefix completely.
    auto text = bytes;
    text.erase(text.begin() + static_cast<long>(name));
    // Each byte carries seven bits, lowest first, and its top bit announces another byte. Four
    // times 0xFF gives 28 set bits and 0x07 adds three, which makes 2147483647.
    const std::uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x07};
    text.insert(text.begin() + static_cast<long>(name), std::begin(huge), std::end(huge));
    EXPECT_NE(FailureOf(text).find("runs past the end"), std::string::npos) << FailureOf(text);
    // A length prefix longer than five bytes.
    auto longer = bytes;
    const std::uint8_t endless[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    longer.erase(longer.begin() + static_cast<long>(name));
    longer.insert(longer.begin() + static_cast<long>(name), std::begin(endless), std::end(endless));
    EXPECT_NE(FailureOf(longer).find("text length"), std::string::npos) << FailureOf(longer);
    // The member count of PlayerModel: 2^31 - 1.
    auto members = bytes;
    // The four-byte count follows directly after the 11 letters of the class name. It is
    // little-endian, so FF FF FF 7F reads as 2147483647.
    const std::size_t count = Find(bytes, "PlayerModel") + 11;
    members[count] = 0xFF;
    members[count + 1] = 0xFF;
    members[count + 2] = 0xFF;
    members[count + 3] = 0x7F;
    EXPECT_NE(FailureOf(members).find("member count 2147483647 exceeds"), std::string::npos) << FailureOf(members);
}

TEST(RecordReader, AHugeEmptyCapacityLoadsWithoutAllocatingIt) {
    StreamBuilder s;
    s.Header(1).Library(2, kLibrary);
    s.Class(1, "PlayerModel", {"levelData"}, 2).Ref(5);
    // The list has a count of 0 and a version of 3, and its capacity is the length of array 6. A
    // single run record covers all the array's slots, so the reader must take the length as a
    // number and not build the slots.
    s.Class(5, ListClass("LevelModel"), {"_items", "_size", "_version"}, 0, true).Ref(6).Int(0).Int(3);
    s.ObjectArray(6, INT32_MAX).Nulls(INT32_MAX).End();
    const PlayerModel p = record::ReadPlayerRecord(s.span());
    EXPECT_EQ(p.levelData.capacity(), INT32_MAX);
    EXPECT_TRUE(p.levelData.empty());
}

// A stream as another writer might lay it out: no type information (every value boxed), members in
// another order, other object numbers, texts shared, a class referred to by id, untyped object arrays,
// a system class without types, and every kind of null run.
TEST(RecordReader, LoadsAStreamLaidOutDifferently) {
    StreamBuilder s;
    s.Header(100).Library(7, kLibrary);
    // The values that follow must come in the order of these names, since a class record without
    // types has nothing else to match them by.
    s.Class(100, "PlayerModel",
            {"listCar", "levelData", "currentGold", "lastClaim", "lastLogin", "driveType", "volume", "sound", "remoteConfig",
             "someFutureMember"},
            7);
    // In order: listCar, levelData, currentGold, lastClaim and lastLogin. The two lists are
    // references to objects that come later in the stream, so they can be resolved only after
    // reading on.
    s.Ref(300).Ref(200).Int(4321).Date(5, 0).Date(639'335'952'000'000'000, 1);
    // An enum travels as an object with the one member value__; 1 is DriveType::Steering.
    s.Class(-9, "DriveType", {"value__"}, 7).Int(1);
    // Fills volume, sound, a null remoteConfig and the unknown member, whose 99 has to be read
    // past so that the next record starts at the right byte.
    s.Float(0.5f).Bool(false).Null().Int(99);
    s.Class(200, ListClass("LevelModel"), {"_version", "_size", "_items"}, 0, true).Int(6).Int(3).Ref(201);
    // This list leaves out _version, which is why the loaded list of cars has version 0.
    s.Class(300, ListClass("CarModel"), {"_size", "_items"}, 0, true).Int(1).Ref(301);
    // Three references, runs of 200 and 395 and two single nulls fill the 600 slots exactly. The
    // references name 212 before 211, so the levels come out in slot order and not in the order
    // they are described below.
    s.ObjectArray(201, 600).Ref(210).Ref(212).Ref(211).Nulls256(200).Nulls(395).Null().Null();
    s.Class(210, "LevelModel", {"magnet", "levelName", "levelId", "currentTime"}, 7).Bool(true).String(400, "shared").Int(1).Long(-5);
    // Takes its member names from object 210, so just the values follow: magnet, levelName,
    // levelId, currentTime.
    s.ClassWithId(211, 210).Bool(false).Ref(400).Int(3).Long(7);
    s.ClassWithId(212, 210).Bool(false).Null().Int(2).Long(0);
    s.ObjectArray(301, 1).Ref(302);
    s.Class(302, "CarModel", {"carDes", "carName", "carId"}, 7).Ref(303).Ref(400).Int(5);
    s.Class(303, "System.Collections.Generic.List`1[[System.String, mscorlib]]", {"_items", "_size", "_version"}, 0, true)
        .Ref(304).Int(3).Int(3);
    // Three of the four slots are in use. The null at index 1 lies inside the count and is a valid
    // element for a list of texts, while the last null is spare room.
    s.StringArray(304, 4).Ref(400).Null().String(401, "").Null();
    s.End();

    const PlayerModel p = record::ReadPlayerRecord(s.span());
    // Members absent from the stream must equal those of a newly built record.
    const PlayerModel defaults;
    EXPECT_EQ(p.currentGold, 4321);
    EXPECT_EQ(p.lastClaim, (DateTime{5, DateTimeKind::Unspecified}));
    EXPECT_EQ(p.lastLogin, (DateTime{639'335'952'000'000'000, DateTimeKind::Utc}));
    EXPECT_EQ(p.driveType, DriveType::Steering);
    EXPECT_EQ(p.volume, 0.5f);
    EXPECT_FALSE(p.sound);
    EXPECT_EQ(p.remoteConfig, RemoteConfig());  // null: the defaults of a new record
    EXPECT_EQ(p.music, defaults.music);         // not in the stream
    EXPECT_EQ(p.quality, defaults.quality);
    ASSERT_EQ(p.levelData.size(), 3u);
    EXPECT_EQ(p.levelData.capacity(), 600);
    EXPECT_EQ(p.levelData.version(), 6);
    EXPECT_EQ(p.levelData[0].levelName, "shared");
    EXPECT_TRUE(p.levelData[0].magnet);
    EXPECT_EQ(p.levelData[0].currentTime, -5);
    EXPECT_EQ(p.levelData[1].levelId, 2);
    EXPECT_FALSE(p.levelData[1].levelName.has_value());
    EXPECT_EQ(p.levelData[2].levelName, "shared");
    EXPECT_EQ(p.levelData[2].environment, "");  // not in the stream: the default
    ASSERT_EQ(p.listCar.size(), 1u);
    EXPECT_EQ(p.listCar.capacity(), 1);
    EXPECT_EQ(p.listCar.version(), 0);
    EXPECT_EQ(p.listCar[0].carId, 5);
    EXPECT_EQ(p.listCar[0].carName, "shared");
    ASSERT_TRUE(p.listCar[0].carDes.has_value());
    EXPECT_EQ(p.listCar[0].carDes->items(), (std::vector<NullableString>{"shared", std::nullopt, ""}));
    EXPECT_EQ(p.listCar[0].carDes->capacity(), 4);
}

TEST(RecordReader, RepairsTextThatIsNotUtf8AsThePlatformDoes) {
    StreamBuilder s;
    s.Header(1).Library(2, kLibrary);
    s.Class(1, "PlayerModel", {"levelData"}, 2).Ref(3);
    s.Class(3, ListClass("LevelModel"), {"_items", "_size", "_version"}, 0, true).Ref(4).Int(1).Int(1);
    s.ObjectArray(4, 1).Ref(5);
    // C3 lacks its second byte, E2 82 lacks its third, and FF cannot occur in UTF-8. Each such
    // sequence becomes one U+FFFD, so E2 82 gives one and not two, and the text after it is kept.
    // The complete four-byte character passes unchanged. The explicit length is needed because the
    // data is not meant to be measured as text.
    s.Class(5, "LevelModel", {"levelName"}, 2).String(6, std::string_view("a\xC3(b\xE2\x82z\xF0\x9F\x9A\x97\xFF", 12));
    s.End();
    const PlayerModel p = record::ReadPlayerRecord(s.span());
    EXPECT_EQ(p.levelData[0].levelName, "a\xEF\xBF\xBD(b\xEF\xBF\xBDz\xF0\x9F\x9A\x97\xEF\xBF\xBD");
}

// One way to break a stream: build appends to what Start returns, and message must occur in the
// resulting error.
struct BadStream {
    const char* what;
    std::function<void(StreamBuilder&)> build;
    const char* message;  // a part of the error message
};

// The start of a valid record: header, library, and a PlayerModel whose one member is levelData.
StreamBuilder Start() {
    StreamBuilder s;
    s.Header(1).Library(2, kLibrary);
    // The stream stops just where the value of levelData is due, so whatever a case appends first
    // is read as that value. Object id 1 and library id 2 are already taken.
    s.Class(1, "PlayerModel", {"levelData"}, 2);
    return s;
}

TEST(RecordReader, RefusesBrokenStreamsWithAClearError) {
    const std::string list = ListClass("LevelModel");
    // Several cases are well-formed as streams and fail only when the objects are fitted to the
    // record. A cycle, for instance, is caught because the object has the wrong class for its
    // place, before it can be followed round again.
    const BadStream cases[] = {
        {"dangling reference", [](StreamBuilder& s) { s.Ref(9).End(); }, "reference to object 9, which the stream does not hold"},
        {"list refers to itself",
         [&](StreamBuilder& s) { s.Ref(3).Class(3, list, {"_items", "_size"}, 0, true).Ref(3).Int(0).End(); },
         "levelData._items: expected an array"},
        {"level refers back to the list",
         [&](StreamBuilder& s) {
             // The list claims one element, and slot 0 of its array points back at the list
             // itself.
             s.Ref(3).Class(3, list, {"_items", "_size"}, 0, true).Ref(4).Int(1);
             s.ObjectArray(4, 1).Ref(3).End();
         },
         "levelData[0]: expected an object of class LevelModel"},
        {"duplicate object id", [](StreamBuilder& s) { s.Null().String(1, "again").End(); }, "object id 1 used twice"},
        {"count beyond the array",
         [&](StreamBuilder& s) { s.Ref(3).Class(3, list, {"_items", "_size"}, 0, true).Ref(4).Int(2).ObjectArray(4, 1).Null().End(); },
         "list count 2 exceeds its array's length 1"},
        {"null level inside the count",
         [&](StreamBuilder& s) { s.Ref(3).Class(3, list, {"_items", "_size"}, 0, true).Ref(4).Int(1).ObjectArray(4, 1).Null().End(); },
         "levelData[0]: empty slot inside the list"},
        {"null run past the array",
         [&](StreamBuilder& s) { s.Ref(3).Class(3, list, {"_items", "_size"}, 0, true).Ref(4).Int(0).ObjectArray(4, 3).Nulls256(4).End(); },
         "run of 4 empty slots in an array with 3 slot(s) left"},
        {"wrong member type", [](StreamBuilder& s) { s.Int(3).End(); }, "levelData: expected an object, found Int32"},
        {"a list of cars for the levels",
         [](StreamBuilder& s) {
             // The array is null and the count 0, so the element type in the class name is the one
             // thing to object to.
             s.Ref(3).Class(3, ListClass("CarModel"), {"_items", "_size"}, 0, true).Null().Int(0).End();
         },
         "expected a list of LevelModel"},
        {"unknown record type", [](StreamBuilder& s) { s.U8(0x42); }, "record type 0x42 not allowed"},
        {"method call", [](StreamBuilder& s) { s.End().bytes.back() = 21; }, "remoting call records"},
        {"null run as a member", [](StreamBuilder& s) { s.Nulls256(2).End(); }, "record type 0x0d not allowed"},
        {"trailing bytes", [](StreamBuilder& s) { s.Null().End().U8(0); }, "1 byte(s) after the end of the record"},
        {"class of an undeclared library",
         [](StreamBuilder& s) { s.Class(3, "LevelModel", {}, 9); },
         "library 9, which the stream has not declared"},
        {"class id of nothing described", [](StreamBuilder& s) { s.ClassWithId(3, 77).End(); }, "description of object 77"},
        {"primitive type that is not a value type", [](StreamBuilder& s) { s.U8(8).U8(18).End(); }, "primitive type 0x12"},
        {"no end of message", [](StreamBuilder& s) { s.Null(); }, "truncated"},
    };
    for (const auto& c : cases) {
        // Each case starts from a stream of its own, so no bytes carry over from the one before.
        StreamBuilder s = Start();
        c.build(s);
        // A stream that loads after all gives an empty string, which contains none of the
        // messages, so the check fails then too.
        const std::string failure = FailureOf(s.span());
        EXPECT_NE(failure.find(c.message), std::string::npos) << c.what << ": got \"" << failure << "\"";
    }
}

TEST(RecordReader, RefusesNestingDeeperThanAnyRecordNeeds) {
    StreamBuilder s;
    s.Header(1).Library(2, kLibrary);
    // Each PlayerModel is the levelData value of the one before it, 100000 deep. A reader that
    // recursed without a limit would exhaust the stack, which cannot be caught as an exception.
    for (int depth = 0; depth < 100000; ++depth) s.Class(depth + 1, "PlayerModel", {"levelData"}, 2);
    s.Null();
    for (int depth = 0; depth < 100000; ++depth) s.End();
    EXPECT_NE(FailureOf(s.span()).find("nested deeper"), std::string::npos);
}

TEST(RecordReader, ManyLibrariesAndClassDescriptionsCostLinearTime) {
    // Were look-ups a walk over everything declared so far, this stream would take hours.
    StreamBuilder s;
    s.Header(1);
    // Declares libraries 1000 to 100999 ahead of the one the record itself uses.
    for (int id = 1000; id < 101000; ++id) s.Library(id, "L");
    s.Library(2, kLibrary);
    s.Class(1, "PlayerModel", {"levelData"}, 2).Ref(3);
    s.Class(3, ListClass("LevelModel"), {"_items", "_size"}, 0, true).Ref(4).Int(5000);
    // The array has as many slots as the list's count, and the 5000 levels below fill them in
    // place, with no references in between.
    s.ObjectArray(4, 5000);
    // Each level described anew, each in a library of its own.
    for (int i = 0; i < 5000; ++i) s.Class(10 + i, "LevelModel", {"levelId"}, 1000 + i * 20).Int(i);
    s.End();
    // Level ids run from 10 to 5009 and so overlap the library ids from 1000 up. Loading works
    // only if object ids and library ids are kept in separate tables.
    const PlayerModel p = record::ReadPlayerRecord(s.span());
    ASSERT_EQ(p.levelData.size(), 5000u);
    // The last level uses library 1000 + 4999 * 20 = 100980, which is still within the declared
    // range.
    EXPECT_EQ(p.levelData[4999].levelId, 4999);
}

TEST(RecordReader, RefusesBadHeaders) {
    auto bytes = GoldenBytes("default");
    auto version = bytes;
    // The header is one byte of record type, then four little-endian integers: root id, header id,
    // major and minor version. The major version therefore starts at byte 9.
    version[9] = 2;  // major version
    EXPECT_NE(FailureOf(version).find("format version 2.0"), std::string::npos);
    auto opening = bytes;
    opening[0] = 5;
    EXPECT_NE(FailureOf(opening).find("does not open with a serialization header"), std::string::npos);
    auto root = bytes;
    // Byte 1 is the low byte of the root id; 0x55 is the 85 named in the message.
    root[1] = 0x55;
    EXPECT_NE(FailureOf(root).find("root object 85"), std::string::npos);
}

TEST(RecordReader, SharedObjectsCannotMultiplyWithoutBound) {
    // One list of 20000 levels referenced from 300 cars' worth of list slots would expand a small
    // stream into millions of objects.
    StreamBuilder s;
    s.Header(1).Library(2, kLibrary);
    s.Class(1, "PlayerModel", {"listCar"}, 2).Ref(3);
    s.Class(3, ListClass("CarModel"), {"_items", "_size"}, 0, true).Ref(4).Int(5000);
    s.ObjectArray(4, 5000);
    // Car 10 sits in the first slot and the other 4999 slots refer to it. Its description has
    // 20000 slots that all lead to text 13, so full expansion would mean 5000 * 20000 = 100
    // million texts. Sharing as such is legal, so the reader has to limit the total and not the
    // single reference.
    s.Class(10, "CarModel", {"carDes"}, 2).Ref(11);
    for (int i = 1; i < 5000; ++i) s.Ref(10);
    s.Class(11, "System.Collections.Generic.List`1[[System.String, mscorlib]]", {"_items", "_size"}, 0, true).Ref(12).Int(20000);
    s.StringArray(12, 20000).String(13, std::string(100, 'x'));
    for (int i = 1; i < 20000; ++i) s.Ref(13);
    s.End();
    EXPECT_NE(FailureOf(s.span()).find("refers to the same objects too many times"), std::string::npos) << FailureOf(s.span());
}

TEST(RecordCodec, TellsTheThreeFailuresApart) {
    // Has to be in place before the first decode, as the checks below look at what decoding logs.
    engine::LogCapture log;
    const auto notBase64 = record::DecodeRecord("not base64!");
    EXPECT_FALSE(notBase64);
    EXPECT_EQ(notBase64.failure, record::RecordFailure::NotBase64);

    // The text is valid Base64, so this failure comes from the next stage, the reading of the
    // decoded bytes.
    const auto garbage = record::DecodeRecord(record::Base64Encode(std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(garbage.failure, record::RecordFailure::NotDeserialisable);
    EXPECT_TRUE(log.Contains("exception: " + garbage.message)) << garbage.message;

    // A complete stream whose root object 1 is a text: reading succeeds, and the failure is about
    // what was found.
    StreamBuilder s;
    s.Header(1).String(1, "hello").End();
    const auto text = record::DecodeRecord(record::Base64Encode(s.bytes));
    EXPECT_EQ(text.failure, record::RecordFailure::NotPlayerModel);
    EXPECT_EQ(text.message, "the stored record holds a text, not a PlayerModel");

    StreamBuilder other;
    // The root is a class from the right library but not a PlayerModel, so the message names the
    // class.
    other.Header(1).Library(2, kLibrary).Class(1, "LevelModel", {}, 2).End();
    EXPECT_EQ(record::DecodeRecord(record::Base64Encode(other.bytes)).message,
              "the stored record holds a LevelModel, not a PlayerModel");
    // FromByteArray starts from the raw bytes, without the Base64 step, and leaves the record
    // empty for a wrong root.
    EXPECT_FALSE(record::FromByteArray(other.bytes).record.has_value());
    // The message of the unreadable stream was logged once, and the later failures did not log it
    // again.
    EXPECT_EQ(log.Count("exception: " + garbage.message), 1u);
}

}  // namespace
