/*
 * Loads golden records, stored as a Base64 file and a JSON file of the same name, and checks
 * decoded records against that JSON. ExpectRecordMatches walks the whole record and hands strings,
 * floats, dates and list shapes to smaller helpers, passing a path text so that a failure names
 * the member. StreamBuilder appends to one byte buffer through chained calls and checks nothing,
 * so the caller answers for order, ids and lengths. ScopedUtcNow swaps the clock source that
 * DateTime shares, so its effect reaches all code that asks for the time while it lives.
 */
#pragma once

// Helpers for the player record tests: the golden records, a member-by-member comparison with the
// JSON the platform's formatter wrote beside them, and a builder for hand-made record streams.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/record/Base64.h"
#include "core/record/PlayerModel.h"

namespace record_test {

// Without the environment variable the path is derived from this header:
// tests/core/record_test_support.h gives tests/fixtures/records. Moving the header to another
// depth breaks that. If the compiler was given a relative path, the result depends on the working
// directory.
inline std::filesystem::path FixtureDir() {
    // The variable names the directory above "records". Set but empty, it still counts and gives
    // the relative path "records".
    if (const char* env = std::getenv("KESTROVA_FIXTURES")) return std::filesystem::path(env) / "records";
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "records";
}

inline std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps line endings as they are on disk, on Windows too.
    std::ifstream in(path, std::ios::binary);
    // Throws instead of returning empty text, so a missing fixture is reported by its path and not
    // as a puzzling mismatch later on.
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The Base64 text of a golden record, without its final newline.
inline std::string GoldenText(const std::string& name) {
    // Takes the name without its extension. All trailing line feeds and carriage returns are
    // stripped below, so a file saved with CRLF works as well.
    std::string text = ReadFile(FixtureDir() / (name + ".b64"));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

inline std::vector<std::uint8_t> GoldenBytes(const std::string& name) { return record::Base64Decode(GoldenText(name)); }

// Members are looked up by name, so it does not matter that this JSON type sorts its keys.
// Malformed text throws from parse.
inline nlohmann::json GoldenJson(const std::string& name) {
    return nlohmann::json::parse(ReadFile(FixtureDir() / (name + ".json")));
}

// 2026-12-23T04:00:00Z, the creation time pinned in the golden default record.
inline constexpr std::int64_t kGoldenCreationTicks = 639'335'952'000'000'000;

// Makes DateTime::UtcNow answer `now` while it lives, then puts back whatever clock was installed.
class ScopedUtcNow {
public:
    // SetUtcNowSource hands back the source it replaces, which is kept for the destructor. The
    // lambda copies `now`, so the caller's value need not outlive the call.
    explicit ScopedUtcNow(DateTime now) : saved_(DateTime::SetUtcNowSource([now] { return now; })) {}
    // Nested pins must end in reverse order of creation, as local variables do; otherwise an inner
    // pin's clock could be put back after the outer one has ended.
    ~ScopedUtcNow() { DateTime::SetUtcNowSource(std::move(saved_)); }
    // A copy would restore the saved clock a second time, possibly over a newer one.
    ScopedUtcNow(const ScopedUtcNow&) = delete;
    ScopedUtcNow& operator=(const ScopedUtcNow&) = delete;

private:
    std::function<DateTime()> saved_;
};

// ---- comparing a record with the JSON written by the platform side ---------------------------------

inline std::uint32_t FloatBits(float f) {
    std::uint32_t b;
    // Copying the bytes is the defined way to see a float's representation. It tells 0.0
    // (00000000) from -0.0 (80000000), which == does not.
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// JSON has no numbers for NaN and the infinities, so the fixtures spell them as strings. Other
// values are compared bit by bit, without tolerance.
inline void ExpectFloat(const nlohmann::json& j, float actual, const std::string& path) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // Any NaN will do here, as the text says nothing about its bits.
        if (s == "NaN") EXPECT_TRUE(std::isnan(actual)) << path;
        else if (s == "Infinity") EXPECT_EQ(actual, INFINITY) << path;
        else if (s == "-Infinity") EXPECT_EQ(actual, -INFINITY) << path;
        else ADD_FAILURE() << path << ": bad float text " << s;
        return;
    }
    // ASSERT leaves just this helper; the caller goes on with the next member.
    ASSERT_TRUE(j.is_number()) << path;
    // The JSON number is read as a double and narrowed before comparing. 0.35 becomes the float
    // 3EB33333, whereas comparing as doubles would fail on the digits a float cannot hold.
    const auto expected = static_cast<float>(j.get<double>());
    EXPECT_EQ(FloatBits(expected), FloatBits(actual)) << path << ": expected " << expected << ", got " << actual;
}

// Null and empty text are different values: a JSON "" does not match a missing string, nor null an
// empty one.
inline void ExpectString(const nlohmann::json& j, const NullableString& actual, const std::string& path) {
    if (j.is_null()) {
        EXPECT_FALSE(actual.has_value()) << path << ": expected null, got \"" << actual.value_or("") << "\"";
    } else {
        // Must stop here on a missing string, since the next line dereferences it.
        ASSERT_TRUE(actual.has_value()) << path << ": expected \"" << j.get<std::string>() << "\", got null";
        EXPECT_EQ(j.get<std::string>(), *actual) << path;
    }
}

inline void ExpectDate(const nlohmann::json& j, const DateTime& actual, const std::string& path) {
    // Raw ticks and the kind's name are compared, so no time zone conversion can hide or cause a
    // difference.
    EXPECT_EQ(j.at("ticks").get<std::int64_t>(), actual.ticks) << path;
    EXPECT_EQ(j.at("kind").get<std::string>(), ToString(actual.kind)) << path;
}

template <class T>
void ExpectListShape(const nlohmann::json& j, const RecordList<T>& actual, const std::string& path) {
    EXPECT_EQ(j.at("capacity").get<std::int32_t>(), actual.capacity()) << path << ".capacity";
    EXPECT_EQ(j.at("version").get<std::int32_t>(), actual.version()) << path << ".version";
    // A wrong element count ends this helper but not its caller, so loops over the elements have
    // to keep within both sizes themselves.
    ASSERT_EQ(j.at("items").size(), actual.size()) << path << ".items";
}

// Every member of `p` against the platform side's JSON of the same record.
inline void ExpectRecordMatches(const nlohmann::json& e, const PlayerModel& p) {
    EXPECT_EQ(e.at("sound").get<bool>(), p.sound);
    EXPECT_EQ(e.at("music").get<bool>(), p.music);
    ExpectFloat(e.at("volume"), p.volume, "volume");
    EXPECT_EQ(e.at("shadow").get<bool>(), p.shadow);
    EXPECT_EQ(e.at("quality").get<int>(), p.quality);
    // Meant for records holding named values: anything but Left counts as Right here, and anything
    // but Button as Steering on the next line.
    EXPECT_EQ(e.at("driveDirect").get<std::string>(), p.driveDirect == DriveDirect::Left ? "Left" : "Right");
    EXPECT_EQ(e.at("driveType").get<std::string>(), p.driveType == DriveType::Button ? "Button" : "Steering");
    EXPECT_EQ(e.at("currentCar").get<int>(), p.currentCar);
    EXPECT_EQ(e.at("trialCar").get<int>(), p.trialCar);
    EXPECT_EQ(e.at("trialCount").get<int>(), p.trialCount);
    EXPECT_EQ(e.at("currentLevel").get<int>(), p.currentLevel);
    EXPECT_EQ(e.at("currentMode").get<int>(), p.currentMode);
    EXPECT_EQ(e.at("unlockedLevel").get<int>(), p.unlockedLevel);
    EXPECT_EQ(e.at("firstStart").get<bool>(), p.firstStart);
    EXPECT_EQ(e.at("dayLogin").get<int>(), p.dayLogin);
    EXPECT_EQ(e.at("dailyReward").get<bool>(), p.dailyReward);
    EXPECT_EQ(e.at("adsSpin").get<int>(), p.adsSpin);
    EXPECT_EQ(e.at("freeSpin").get<int>(), p.freeSpin);
    EXPECT_EQ(e.at("currentGold").get<int>(), p.currentGold);
    ExpectDate(e.at("lastLogin"), p.lastLogin, "lastLogin");
    ExpectDate(e.at("lastClaim"), p.lastClaim, "lastClaim");
    const auto& r = e.at("remoteConfig");
    ExpectFloat(r.at("DurationBetweenAds"), p.remoteConfig.DurationBetweenAds, "remoteConfig.DurationBetweenAds");
    EXPECT_EQ(r.at("BaseGold").get<int>(), p.remoteConfig.BaseGold);
    EXPECT_EQ(r.at("CoinGold").get<int>(), p.remoteConfig.CoinGold);
    EXPECT_EQ(r.at("InitGold").get<int>(), p.remoteConfig.InitGold);
    EXPECT_EQ(r.at("NumberRevive").get<int>(), p.remoteConfig.NumberRevive);
    EXPECT_EQ(r.at("StartCar").get<int>(), p.remoteConfig.StartCar);
    EXPECT_EQ(r.at("ReviveFree").get<int>(), p.remoteConfig.ReviveFree);
    EXPECT_EQ(r.at("ShowInterGarage").get<int>(), p.remoteConfig.ShowInterGarage);
    EXPECT_EQ(r.at("ShowInterRoute").get<int>(), p.remoteConfig.ShowInterRoute);
    EXPECT_EQ(r.at("DelayInter").get<int>(), p.remoteConfig.DelayInter);
    EXPECT_EQ(r.at("NumberComplete").get<int>(), p.remoteConfig.NumberComplete);
    EXPECT_EQ(r.at("ShowInter").get<bool>(), p.remoteConfig.ShowInter);
    EXPECT_EQ(e.at("showRate").get<bool>(), p.showRate);
    EXPECT_EQ(e.at("showLevel").get<bool>(), p.showLevel);
    EXPECT_EQ(e.at("completeLevel").get<bool>(), p.completeLevel);
    EXPECT_EQ(e.at("dailyRewardShow").get<bool>(), p.dailyRewardShow);
    EXPECT_EQ(e.at("spinRewardShow").get<bool>(), p.spinRewardShow);
    EXPECT_EQ(e.at("completeCount").get<int>(), p.completeCount);
    EXPECT_EQ(e.at("failCount").get<int>(), p.failCount);
    EXPECT_EQ(e.at("magnet").get<int>(), p.magnet);
    // Keys are case-sensitive: the record's own member is "x2coin", while the one in each level is
    // "x2Coin".
    EXPECT_EQ(e.at("x2coin").get<int>(), p.x2coin);

    ExpectListShape(e.at("levelData"), p.levelData, "levelData");
    const auto& levels = e.at("levelData").at("items");
    // Bounded by both lists, because a size mismatch has been reported by now but has not stopped
    // this function. The common part is still compared.
    for (std::size_t i = 0; i < levels.size() && i < p.levelData.size(); ++i) {
        const auto& le = levels[i];
        const LevelModel& l = p.levelData[i];
        // Gives a prefix such as "levelData[2]." to the messages. The plain comparisons add just
        // this, as the test library prints the expression with the member's name.
        const std::string at = "levelData[" + std::to_string(i) + "].";
        EXPECT_EQ(le.at("levelId").get<int>(), l.levelId) << at;
        ExpectString(le.at("levelName"), l.levelName, at + "levelName");
        ExpectFloat(le.at("goodTime"), l.goodTime, at + "goodTime");
        ExpectFloat(le.at("bestTime"), l.bestTime, at + "bestTime");
        ExpectString(le.at("environment"), l.environment, at + "environment");
        EXPECT_EQ(le.at("collectibleCoinCount").get<int>(), l.collectibleCoinCount) << at;
        EXPECT_EQ(le.at("successCoinCount").get<int>(), l.successCoinCount) << at;
        EXPECT_EQ(le.at("perfectCoinCount").get<int>(), l.perfectCoinCount) << at;
        EXPECT_EQ(le.at("checkPointCount").get<int>(), l.checkPointCount) << at;
        ExpectString(le.at("levelSource"), l.levelSource, at + "levelSource");
        ExpectFloat(le.at("levelTime"), l.levelTime, at + "levelTime");
        EXPECT_EQ(le.at("baseGold").get<int>(), l.baseGold) << at;
        EXPECT_EQ(le.at("totalGold").get<int>(), l.totalGold) << at;
        EXPECT_EQ(le.at("collectedCoin").get<int>(), l.collectedCoin) << at;
        // Read as 64 bits, unlike the other whole numbers of a level; int would cut off large
        // values.
        EXPECT_EQ(le.at("currentTime").get<std::int64_t>(), l.currentTime) << at;
        EXPECT_EQ(le.at("star").get<int>(), l.star) << at;
        EXPECT_EQ(le.at("currentStar").get<int>(), l.currentStar) << at;
        EXPECT_EQ(le.at("firstTime").get<bool>(), l.firstTime) << at;
        EXPECT_EQ(le.at("unlock").get<bool>(), l.unlock) << at;
        EXPECT_EQ(le.at("current").get<bool>(), l.current) << at;
        EXPECT_EQ(le.at("x2Coin").get<bool>(), l.x2Coin) << at;
        EXPECT_EQ(le.at("magnet").get<bool>(), l.magnet) << at;
    }

    ExpectListShape(e.at("listCar"), p.listCar, "listCar");
    const auto& cars = e.at("listCar").at("items");
    for (std::size_t i = 0; i < cars.size() && i < p.listCar.size(); ++i) {
        const auto& ce = cars[i];
        const CarModel& c = p.listCar[i];
        const std::string at = "listCar[" + std::to_string(i) + "].";
        EXPECT_EQ(ce.at("carId").get<int>(), c.carId) << at;
        EXPECT_EQ(ce.at("price").get<int>(), c.price) << at;
        EXPECT_EQ(ce.at("key").get<int>(), c.key) << at;
        ExpectString(ce.at("thumbnail"), c.thumbnail, at + "thumbnail");
        ExpectString(ce.at("carName"), c.carName, at + "carName");
        ExpectString(ce.at("carSource"), c.carSource, at + "carSource");
        ExpectFloat(ce.at("mass"), c.mass, at + "mass");
        ExpectFloat(ce.at("bonusPassLevel"), c.bonusPassLevel, at + "bonusPassLevel");
        ExpectFloat(ce.at("speed"), c.speed, at + "speed");
        ExpectFloat(ce.at("accel"), c.accel, at + "accel");
        ExpectFloat(ce.at("brake"), c.brake, at + "brake");
        ExpectFloat(ce.at("grid"), c.grid, at + "grid");
        ExpectString(ce.at("carThumb"), c.carThumb, at + "carThumb");
        const auto& des = ce.at("carDes");
        if (des.is_null()) {
            EXPECT_FALSE(c.carDes.has_value()) << at << "carDes";
            // Goes straight to the next car, so a check for another member must be placed above
            // the carDes block or it is skipped whenever carDes is null.
            continue;
        }
        // Unlike the asserts in the helpers, this one ends the whole comparison, so later cars go
        // unchecked after it fails.
        ASSERT_TRUE(c.carDes.has_value()) << at << "carDes";
        ExpectListShape(des, *c.carDes, at + "carDes");
        for (std::size_t k = 0; k < des.at("items").size() && k < c.carDes->size(); ++k) {
            ExpectString(des.at("items")[k], (*c.carDes)[k], at + "carDes[" + std::to_string(k) + "]");
        }
    }
}

// ---- hand-made streams ------------------------------------------------------------------------------

// Writes record streams byte by byte, so tests can lay a record out the way another writer might.
class StreamBuilder {
public:
    // Public, so a test can cut the stream short or alter single bytes after building it.
    std::vector<std::uint8_t> bytes;

    StreamBuilder& U8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    StreamBuilder& I32(std::int32_t v) {
        // Lowest byte first: 300 gives 2C 01 00 00 and -1 gives FF FF FF FF. The cast to unsigned
        // makes the shift work on the plain bit pattern of negative values.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    StreamBuilder& I64(std::int64_t v) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
        return *this;
    }
    // Passes the bit pattern through I32 without converting the number: 1.0f is 3F800000 and is
    // written as 00 00 80 3F.
    StreamBuilder& F32(float f) { return I32(static_cast<std::int32_t>(FloatBits(f))); }
    StreamBuilder& Text(std::string_view s) {
        // The length prefix counts bytes, not characters, so text outside ASCII needs its UTF-8
        // size.
        auto n = static_cast<std::uint32_t>(s.size());
        // Seven bits per byte, lowest first, with the top bit meaning that more follows: 200
        // becomes C8 01. Lengths up to 127 skip the loop, and an empty text is a single 0 byte.
        while (n >= 0x80) {
            U8(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        U8(static_cast<std::uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }

    // Starts a stream with 17 bytes, of which just the root id varies.
    StreamBuilder& Header(std::int32_t root) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
    StreamBuilder& Library(std::int32_t id, std::string_view name) { return U8(12).I32(id).Text(name); }
    StreamBuilder& End() { return U8(11); }
    StreamBuilder& Null() { return U8(10); }
    // The count is one byte, so a run of more than 255 nulls needs Nulls with its 32-bit count.
    StreamBuilder& Nulls256(std::uint8_t n) { return U8(13).U8(n); }
    StreamBuilder& Nulls(std::int32_t n) { return U8(14).I32(n); }
    StreamBuilder& Ref(std::int32_t id) { return U8(9).I32(id); }
    StreamBuilder& String(std::int32_t id, std::string_view s) { return U8(6).I32(id).Text(s); }
    // Carries two ids but neither a class name nor member names, unlike Class, so the layout has
    // to come from the record that metadataId points to.
    StreamBuilder& ClassWithId(std::int32_t id, std::int32_t metadataId) { return U8(1).I32(id).I32(metadataId); }
    // A boxed primitive, for members without type information: type code then the value's bytes.
    StreamBuilder& Bool(bool v) { return U8(8).U8(1).U8(v ? 1 : 0); }
    // Int(5) gives 08 08 05 00 00 00: the first 8 marks a boxed value, the second is the type
    // code.
    StreamBuilder& Int(std::int32_t v) { return U8(8).U8(8).I32(v); }
    StreamBuilder& Long(std::int64_t v) { return U8(8).U8(9).I64(v); }
    StreamBuilder& Float(float v) { return U8(8).U8(11).F32(v); }
    StreamBuilder& Date(std::int64_t ticks, int kind) {
        // The kind takes the top two bits and the ticks the lower 62, so ticks must lie between 0
        // and 2^62 - 1 and kind between 0 and 3. Kind 2 sets the sign bit, which is why the shift
        // is done on unsigned values.
        return U8(8).U8(13).I64(static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) | (static_cast<std::uint64_t>(kind) << 62)));
    }
    // A class record without type information (kind 3, or 2 for a system class).
    StreamBuilder& Class(std::int32_t id, std::string_view name, const std::vector<std::string>& members, std::int32_t library,
                         bool system = false) {
        // The member count comes from the list, so it cannot disagree with the names that follow.
        // The values are not written here: the caller appends them afterwards, in the same order
        // as the names.
        U8(system ? 2 : 3).I32(id).Text(name).I32(static_cast<std::int32_t>(members.size()));
        for (const auto& m : members) Text(m);
        // A system class has no library id in the stream, so the library argument is ignored for
        // it although it must still be passed.
        if (!system) I32(library);
        return *this;
    }
    // Writes just the head of the array. The caller must then append records for `length`
    // elements, where a run of nulls counts for as many as it covers: length 4 is filled by one
    // string and Nulls256(3).
    StreamBuilder& ObjectArray(std::int32_t id, std::int32_t length) { return U8(16).I32(id).I32(length); }
    StreamBuilder& StringArray(std::int32_t id, std::int32_t length) { return U8(17).I32(id).I32(length); }

    // A view into the buffer, not a copy: appending more may move the bytes and leave it dangling,
    // and the builder must outlive it.
    std::span<const std::uint8_t> span() const { return bytes; }
};

}  // namespace record_test
