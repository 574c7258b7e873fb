/*
 * Turns a player record into ordered JSON and back, strictly enough that a misspelt member is
 * refused and not ignored. Writing builds one object from small converters for floats, dates,
 * lists, levels and cars. Reading runs the other way: Members matches the keys of an object
 * against an array of schema names and passes the position to a switch, which picks the typed
 * reader. A dotted path travels down with the values so that an error can name its place. Readers
 * fill a default-built object and throw on failure, so the caller gets a finished record or an
 * exception.
 */
#include "core/record/RecordJson.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>

#include "core/record/RecordSchema.h"

namespace record {
namespace {

using Json = nlohmann::ordered_json;

// The shortest text that reads back as the same float, as a JSON number: 0.35f shows as 0.35, not as
// the double 0.3499999940395355.
Json FloatJson(float f) {
    // JSON numbers cannot express NaN or the infinities, so they go out as the three texts that
    // ReadFloat accepts. The sign and payload of a NaN are lost.
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    // to_chars without a format gives the shortest text that identifies the float, well under 32
    // characters. It writes no terminator, and strtod needs one, hence the assignment that
    // follows.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    *result.ptr = '\0';
    const double shortest = std::strtod(buffer, nullptr);
    // Read back through a double, a handful of floats' shortest texts round to the neighbouring
    // float; those are written in full.
    if (static_cast<float>(shortest) != f) return static_cast<double>(f);
    return shortest;
}

// The iso text repeats ticks and kind in readable form. ReadDate compares it with them, so whoever
// edits one by hand has to change or remove the other.
Json DateJson(const DateTime& d) {
    return Json{{"ticks", d.ticks}, {"kind", std::string(ToString(d.kind))}, {"iso", d.ToIso8601()}};
}

// Capacity and version are written beside the items because the elements alone do not tell them,
// and a record read back has to match in both.
template <class T, class ToJson>
Json ListJson(const RecordList<T>& list, ToJson toJson) {
    Json items = Json::array();
    for (const T& item : list) items.push_back(toJson(item));
    return Json{{"capacity", list.capacity()}, {"version", list.version()}, {"items", std::move(items)}};
}

// A missing text becomes null and an empty one stays "", so the two remain distinct in the JSON.
Json StringJson(const NullableString& s) { return s ? Json(*s) : Json(nullptr); }

// The switch has no default: a stored number that matches neither name drops out of it and is
// written as that number, which ReadEnum takes back unchanged.
Json DriveDirectJson(DriveDirect d) {
    switch (d) {
        case DriveDirect::Left: return "Left";
        case DriveDirect::Right: return "Right";
    }
    return static_cast<std::int32_t>(d);
}

Json DriveTypeJson(DriveType t) {
    switch (t) {
        case DriveType::Button: return "Button";
        case DriveType::Steering: return "Steering";
    }
    return static_cast<std::int32_t>(t);
}

// An initialiser list whose elements are pairs starting with a text becomes a JSON object. The
// names have to agree with schema::kLevelMembers, or Members would refuse on reading what is
// written here.
Json LevelJson(const LevelModel& l) {
    return Json{{"levelId", l.levelId},
                {"levelName", StringJson(l.levelName)},
                {"goodTime", FloatJson(l.goodTime)},
                {"bestTime", FloatJson(l.bestTime)},
                {"environment", StringJson(l.environment)},
                {"collectibleCoinCount", l.collectibleCoinCount},
                {"successCoinCount", l.successCoinCount},
                {"perfectCoinCount", l.perfectCoinCount},
                {"checkPointCount", l.checkPointCount},
                {"levelSource", StringJson(l.levelSource)},
                {"levelTime", FloatJson(l.levelTime)},
                {"baseGold", l.baseGold},
                {"totalGold", l.totalGold},
                {"collectedCoin", l.collectedCoin},
                {"currentTime", l.currentTime},
                {"star", l.star},
                {"currentStar", l.currentStar},
                {"firstTime", l.firstTime},
                {"unlock", l.unlock},
                {"current", l.current},
                {"x2Coin", l.x2Coin},
                {"magnet", l.magnet}};
}

// carDes has three states to keep apart: no list (null), an empty list, and a list whose elements
// may themselves be null.
Json CarJson(const CarModel& c) {
    return Json{{"carId", c.carId},
                {"price", c.price},
                {"key", c.key},
                {"thumbnail", StringJson(c.thumbnail)},
                {"carName", StringJson(c.carName)},
                {"carSource", StringJson(c.carSource)},
                {"mass", FloatJson(c.mass)},
                {"bonusPassLevel", FloatJson(c.bonusPassLevel)},
                {"speed", FloatJson(c.speed)},
                {"accel", FloatJson(c.accel)},
                {"brake", FloatJson(c.brake)},
                {"grid", FloatJson(c.grid)},
                {"carThumb", StringJson(c.carThumb)},
                {"carDes", c.carDes ? ListJson(*c.carDes, StringJson) : Json(nullptr)}};
}

// ---- reading ------------------------------------------------------------------------------------

[[noreturn]] void Fail(const std::string& path, const std::string& what) { throw RecordJsonError(path + ": " + what); }

// The top level has an empty path, so its members get no leading dot: "" and "volume" give
// "volume", while "levelData.items[3]" and "goodTime" give "levelData.items[3].goodTime".
std::string Join(const std::string& path, std::string_view member) {
    return path.empty() ? std::string(member) : path + "." + std::string(member);
}

// Walks the members of a JSON object, refusing names the record does not have.
template <std::size_t N, class Apply>
void Members(const Json& j, const std::string& path, const std::array<std::string_view, N>& names, Apply apply) {
    if (!j.is_object()) Fail(path.empty() ? "record" : path, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Valid positions run from 0 to N - 1, so N itself can stand for a name that was not
        // found.
        std::size_t index = N;
        for (std::size_t k = 0; k < N; ++k) {
            if (names[k] == it.key()) {
                index = k;
                break;
            }
        }
        if (index == N) Fail(Join(path, it.key()), "no such member");
        // The position in names is what the callers switch on, so their case numbers must follow
        // the order of the schema array. Inserting a name in the middle of it without renumbering
        // the cases would store values in the wrong members. Names missing from the JSON do not
        // reach apply, which is how their defaults survive.
        apply(index, it.value(), Join(path, it.key()));
    }
}

bool ReadBool(const Json& j, const std::string& path) {
    if (!j.is_boolean()) Fail(path, "expected true or false");
    return j.get<bool>();
}

// Returns a whole number within lo and hi, both included. A number written with a fraction or
// exponent, such as 3.0, is held as floating point and is refused even though its value is whole.
std::int64_t ReadInteger(const Json& j, const std::string& path, std::int64_t lo, std::int64_t hi) {
    std::int64_t v;
    // The unsigned test has to come first, because is_number_integer is also true for unsigned
    // values. Read straight as a signed number, 9223372036854775808 would wrap to a negative one
    // and could pass the range check below.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) Fail(path, "number out of range");
        v = static_cast<std::int64_t>(u);
    } else if (j.is_number_integer()) {
        v = j.get<std::int64_t>();
    } else {
        Fail(path, "expected a whole number");
    }
    if (v < lo || v > hi) Fail(path, "number " + std::to_string(v) + " out of range");
    return v;
}

std::int32_t ReadInt32(const Json& j, const std::string& path) {
    // The bounds make the narrowing cast lossless: 2147483647 passes, 2147483648 throws.
    return static_cast<std::int32_t>(ReadInteger(j, path, INT32_MIN, INT32_MAX));
}

float ReadFloat(const Json& j, const std::string& path) {
    // Only the three spellings FloatJson writes are accepted; a number in quotes, such as "0.5",
    // is refused.
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
        Fail(path, "expected a number");
    }
    if (!j.is_number()) Fail(path, "expected a number");
    const double d = j.get<double>();
    constexpr double kMax = std::numeric_limits<float>::max();
    // The largest float is about 3.40282347e38 and its shortest text is 3.4028235e+38, roughly one
    // part in 10^8 higher. That lies within the margin of one part in 10^7 and is clamped back to
    // the largest float, whereas 3.5e38 throws. Without the margin, a record holding the largest
    // float could be written but not read.
    if (std::fabs(d) > kMax) {
        // The shortest text of the largest float reads back a hair above it.
        if (std::fabs(d) > kMax * (1 + 1e-7)) Fail(path, "number too large for a float");
        return d > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    }
    // FloatJson has tried this same cast on the number before writing it, so the float comes back
    // with its original value.
    return static_cast<float>(d);
}

NullableString ReadString(const Json& j, const std::string& path) {
    if (j.is_null()) return std::nullopt;
    if (!j.is_string()) Fail(path, "expected a text or null");
    return j.get<std::string>();
}

// The first name stands for 0 and the second for 1, so callers must pass the names in numeric
// order. A number is limited only to 32 bits and not to the named values, so that an unusual
// stored value survives the trip through JSON.
template <class E>
E ReadEnum(const Json& j, const std::string& path, std::string_view first, std::string_view second) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == first) return static_cast<E>(0);
        if (s == second) return static_cast<E>(1);
        Fail(path, "expected \"" + std::string(first) + "\" or \"" + std::string(second) + "\"");
    }
    return static_cast<E>(ReadInt32(j, path));
}

// Collects the members first and decides afterwards, because they may come in any order and the
// meaning of one depends on which others are present.
DateTime ReadDate(const Json& j, const std::string& path) {
    if (!j.is_object()) Fail(path, "expected {\"ticks\": ..., \"kind\": ...}");
    std::optional<std::int64_t> ticks;
    std::optional<DateTimeKind> kind;
    std::optional<DateTime> fromIso;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string member = Join(path, it.key());
        if (it.key() == "ticks") {
            ticks = ReadInteger(it.value(), member, 0, DateTime::kMaxTicks);
        } else if (it.key() == "kind") {
            const std::string k = it.value().is_string() ? it.value().get<std::string>() : "";
            if (k == "Unspecified") kind = DateTimeKind::Unspecified;
            else if (k == "Utc") kind = DateTimeKind::Utc;
            else if (k == "Local") kind = DateTimeKind::Local;
            else Fail(member, "expected \"Unspecified\", \"Utc\" or \"Local\"");
        } else if (it.key() == "iso") {
            if (!it.value().is_string()) Fail(member, "expected a text");
            try {
                // The parser's exception knows nothing of the JSON, so it is rethrown through Fail
                // as a RecordJsonError that carries the member's path.
                fromIso = DateTime::FromIso8601(it.value().get<std::string>());
            } catch (const std::invalid_argument& e) {
                Fail(member, e.what());
            }
        } else {
            Fail(member, "no such member");
        }
    }
    if (!ticks && !fromIso) Fail(path, "needs \"ticks\" or \"iso\"");
    DateTime d;
    // Ticks win over iso when both are given; iso then serves only as a check and as a source for
    // a missing kind.
    if (ticks) {
        d.ticks = *ticks;
        // The kind comes from "kind", else from the iso text, else it is Unspecified: {"ticks": 0}
        // alone gives an Unspecified date.
        d.kind = kind ? *kind : fromIso ? fromIso->kind : DateTimeKind::Unspecified;
        // An edited "iso" that no longer matches the ticks is a mistake, not a choice. Local texts are
        // not compared: their offset depends on the machine that wrote them.
        if (fromIso && fromIso->kind != DateTimeKind::Local && d.kind != DateTimeKind::Local &&
            (fromIso->ticks != d.ticks || fromIso->kind != d.kind)) {
            // Reached, for example, when someone changes the ticks of a UTC date and leaves its
            // old iso text in place.
            Fail(path, "\"iso\" and \"ticks\"/\"kind\" disagree");
        }
    } else {
        d = *fromIso;
        // With iso alone the text already settles the kind, so "kind" may repeat it but not
        // override it.
        if (kind && *kind != d.kind) Fail(path, "\"kind\" disagrees with \"iso\"");
    }
    return d;
}

// Reads either a bare array or an object with items and an optional capacity and version. The
// pointer items leads to the array in both forms, so the code after the first block need not know
// which one it got.
template <class T, class ReadElement>
RecordList<T> ReadList(const Json& j, const std::string& path, ReadElement read) {
    const Json* items = &j;
    std::optional<std::int64_t> capacity;
    std::optional<std::int64_t> version;
    if (j.is_object()) {
        // Cleared so that an object without "items" can be recognised after the loop.
        items = nullptr;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string member = Join(path, it.key());
            // A capacity cannot be negative; the version may be any 32-bit number, including one
            // below zero.
            if (it.key() == "capacity") capacity = ReadInteger(it.value(), member, 0, INT32_MAX);
            else if (it.key() == "version") version = ReadInteger(it.value(), member, INT32_MIN, INT32_MAX);
            else if (it.key() == "items") items = &it.value();
            else Fail(member, "no such member");
        }
        if (items == nullptr) Fail(path, "needs \"items\"");
    }
    if (!items->is_array()) Fail(path, "expected a list");
    RecordList<T> list;
    list.reserve(items->size());
    for (std::size_t i = 0; i < items->size(); ++i) {
        // Element paths contain ".items" for a bare array too, so an error in its first level
        // reads "levelData.items[0]" followed by the member.
        list.push_back(read((*items)[i], path + ".items[" + std::to_string(i) + "]"));
    }
    // A list cannot hold more elements than its capacity: 4 with three items is accepted, 2 with
    // three items throws. Spare room is legitimate and is kept.
    if (capacity && *capacity < static_cast<std::int64_t>(list.size())) {
        Fail(path + ".capacity", "capacity " + std::to_string(*capacity) + " below the " + std::to_string(list.size()) +
                                     " element(s)");
    }
    // Comes after the elements are in, so that adding them cannot disturb the stored shape.
    // Capacity and version fall back separately: giving only one of them leaves the other as the
    // list itself has it.
    list.SetStoredShape(capacity ? static_cast<std::int32_t>(*capacity) : list.capacity(),
                        version ? static_cast<std::int32_t>(*version) : list.version());
    return list;
}

RemoteConfig ReadRemote(const Json& j, const std::string& path) {
    RemoteConfig r;
    // The case numbers are positions in schema::kRemoteConfigMembers, so a new member needs its
    // name in that array and a case here at the same position.
    Members(j, path, schema::kRemoteConfigMembers, [&](std::size_t f, const Json& v, const std::string& p) {
        switch (f) {
            case 0: r.DurationBetweenAds = ReadFloat(v, p); break;
            case 1: r.BaseGold = ReadInt32(v, p); break;
            case 2: r.CoinGold = ReadInt32(v, p); break;
            case 3: r.InitGold = ReadInt32(v, p); break;
            case 4: r.NumberRevive = ReadInt32(v, p); break;
            case 5: r.StartCar = ReadInt32(v, p); break;
            case 6: r.ReviveFree = ReadInt32(v, p); break;
            case 7: r.ShowInterGarage = ReadInt32(v, p); break;
            case 8: r.ShowInterRoute = ReadInt32(v, p); break;
            case 9: r.DelayInter = ReadInt32(v, p); break;
            case 10: r.NumberComplete = ReadInt32(v, p); break;
            case 11: r.ShowInter = ReadBool(v, p); break;
            // Members passes only positions of known names, so this is reached only when the
            // schema has a name without a case; the value is then accepted and dropped.
            default: break;
        }
    });
    return r;
}

LevelModel ReadLevel(const Json& j, const std::string& path) {
    LevelModel l;
    Members(j, path, schema::kLevelMembers, [&](std::size_t f, const Json& v, const std::string& p) {
        switch (f) {
            case 0: l.levelId = ReadInt32(v, p); break;
            case 1: l.levelName = ReadString(v, p); break;
            case 2: l.goodTime = ReadFloat(v, p); break;
            case 3: l.bestTime = ReadFloat(v, p); break;
            case 4: l.environment = ReadString(v, p); break;
            case 5: l.collectibleCoinCount = ReadInt32(v, p); break;
            case 6: l.successCoinCount = ReadInt32(v, p); break;
            case 7: l.perfectCoinCount = ReadInt32(v, p); break;
            case 8: l.checkPointCount = ReadInt32(v, p); break;
            case 9: l.levelSource = ReadString(v, p); break;
            case 10: l.levelTime = ReadFloat(v, p); break;
            case 11: l.baseGold = ReadInt32(v, p); break;
            case 12: l.totalGold = ReadInt32(v, p); break;
            case 13: l.collectedCoin = ReadInt32(v, p); break;
            // The one 64-bit integer of a level. The bounds span the whole type, so only an
            // unsigned value above the signed maximum is out of range here.
            case 14: l.currentTime = ReadInteger(v, p, INT64_MIN, INT64_MAX); break;
            case 15: l.star = ReadInt32(v, p); break;
            case 16: l.currentStar = ReadInt32(v, p); break;
            case 17: l.firstTime = ReadBool(v, p); break;
            case 18: l.unlock = ReadBool(v, p); break;
            case 19: l.current = ReadBool(v, p); break;
            case 20: l.x2Coin = ReadBool(v, p); break;
            case 21: l.magnet = ReadBool(v, p); break;
            default: break;
        }
    });
    return l;
}

CarModel ReadCar(const Json& j, const std::string& path) {
    // Members the JSON leaves out keep what CarModel(1) gives them, even when the JSON names
    // another carId; no defaults are looked up for that car.
    CarModel c(1);
    Members(j, path, schema::kCarMembers, [&](std::size_t f, const Json& v, const std::string& p) {
        switch (f) {
            case 0: c.carId = ReadInt32(v, p); break;
            case 1: c.price = ReadInt32(v, p); break;
            case 2: c.key = ReadInt32(v, p); break;
            case 3: c.thumbnail = ReadString(v, p); break;
            case 4: c.carName = ReadString(v, p); break;
            case 5: c.carSource = ReadString(v, p); break;
            case 6: c.mass = ReadFloat(v, p); break;
            case 7: c.bonusPassLevel = ReadFloat(v, p); break;
            case 8: c.speed = ReadFloat(v, p); break;
            case 9: c.accel = ReadFloat(v, p); break;
            case 10: c.brake = ReadFloat(v, p); break;
            case 11: c.grid = ReadFloat(v, p); break;
            case 12: c.carThumb = ReadString(v, p); break;
            case 13:
                // An explicit null means that there is no list, which differs from an empty one,
                // so it is handled before ReadList, which would refuse it.
                if (v.is_null()) c.carDes = std::nullopt;
                else c.carDes = ReadList<NullableString>(v, p, ReadString);
                break;
            default: break;
        }
    });
    return c;
}

}  // namespace

nlohmann::ordered_json RecordToJson(const PlayerModel& p) {
    const RemoteConfig& r = p.remoteConfig;
    // ordered_json keeps the order of insertion, so the order of these lines is the order in the
    // output. Reading goes by name and does not depend on it.
    return Json{{"sound", p.sound},
                {"music", p.music},
                {"volume", FloatJson(p.volume)},
                {"shadow", p.shadow},
                {"quality", p.quality},
                {"driveDirect", DriveDirectJson(p.driveDirect)},
                {"driveType", DriveTypeJson(p.driveType)},
                {"currentCar", p.currentCar},
                {"trialCar", p.trialCar},
                {"trialCount", p.trialCount},
                {"currentLevel", p.currentLevel},
                {"currentMode", p.currentMode},
                {"unlockedLevel", p.unlockedLevel},
                {"firstStart", p.firstStart},
                {"dayLogin", p.dayLogin},
                {"dailyReward", p.dailyReward},
                {"adsSpin", p.adsSpin},
                {"freeSpin", p.freeSpin},
                {"currentGold", p.currentGold},
                {"lastLogin", DateJson(p.lastLogin)},
                {"lastClaim", DateJson(p.lastClaim)},
                {"remoteConfig",
                 Json{{"DurationBetweenAds", FloatJson(r.DurationBetweenAds)},
                      {"BaseGold", r.BaseGold},
                      {"CoinGold", r.CoinGold},
                      {"InitGold", r.InitGold},
                      {"NumberRevive", r.NumberRevive},
                      {"StartCar", r.StartCar},
                      {"ReviveFree", r.ReviveFree},
                      {"ShowInterGarage", r.ShowInterGarage},
                      {"ShowInterRoute", r.ShowInterRoute},
                      {"DelayInter", r.DelayInter},
                      {"NumberComplete", r.NumberComplete},
                      {"ShowInter", r.ShowInter}}},
                {"showRate", p.showRate},
                {"showLevel", p.showLevel},
                {"completeLevel", p.completeLevel},
                {"dailyRewardShow", p.dailyRewardShow},
                {"spinRewardShow", p.spinRewardShow},
                {"completeCount", p.completeCount},
                {"failCount", p.failCount},
                {"magnet", p.magnet},
                {"x2coin", p.x2coin},
                {"levelData", ListJson(p.levelData, LevelJson)},
                {"listCar", ListJson(p.listCar, CarJson)}};
}

PlayerModel RecordFromJson(const nlohmann::ordered_json& json) {
    // Starts as a new player, so members left out hold the values of ResetData. That includes
    // lastLogin, which is then the time of this call: the same partial JSON can give unequal
    // records on two runs.
    PlayerModel p;
    // The empty path marks the top level; Members reports it as "record" when the JSON is not an
    // object.
    Members(json, "", schema::kPlayerMembers, [&](std::size_t f, const Json& v, const std::string& path) {
        switch (f) {
            case 0: p.sound = ReadBool(v, path); break;
            case 1: p.music = ReadBool(v, path); break;
            case 2: p.volume = ReadFloat(v, path); break;
            case 3: p.shadow = ReadBool(v, path); break;
            case 4: p.quality = ReadInt32(v, path); break;
            case 5: p.driveDirect = ReadEnum<DriveDirect>(v, path, "Left", "Right"); break;
            case 6: p.driveType = ReadEnum<DriveType>(v, path, "Button", "Steering"); break;
            case 7: p.currentCar = ReadInt32(v, path); break;
            case 8: p.trialCar = ReadInt32(v, path); break;
            case 9: p.trialCount = ReadInt32(v, path); break;
            case 10: p.currentLevel = ReadInt32(v, path); break;
            case 11: p.currentMode = ReadInt32(v, path); break;
            case 12: p.unlockedLevel = ReadInt32(v, path); break;
            case 13: p.firstStart = ReadBool(v, path); break;
            case 14: p.dayLogin = ReadInt32(v, path); break;
            case 15: p.dailyReward = ReadBool(v, path); break;
            case 16: p.adsSpin = ReadInt32(v, path); break;
            case 17: p.freeSpin = ReadInt32(v, path); break;
            case 18: p.currentGold = ReadInt32(v, path); break;
            case 19: p.lastLogin = ReadDate(v, path); break;
            case 20: p.lastClaim = ReadDate(v, path); break;
            // Starts from a default RemoteConfig and replaces the one in p as a whole. currentGold
            // is not derived again from it, so a JSON that sets only InitGold leaves the gold at
            // the new player's amount.
            case 21: p.remoteConfig = ReadRemote(v, path); break;
            case 22: p.showRate = ReadBool(v, path); break;
            case 23: p.showLevel = ReadBool(v, path); break;
            case 24: p.completeLevel = ReadBool(v, path); break;
            case 25: p.dailyRewardShow = ReadBool(v, path); break;
            case 26: p.spinRewardShow = ReadBool(v, path); break;
            case 27: p.completeCount = ReadInt32(v, path); break;
            case 28: p.failCount = ReadInt32(v, path); break;
            case 29: p.magnet = ReadInt32(v, path); break;
            case 30: p.x2coin = ReadInt32(v, path); break;
            // The list read replaces the one in p and is not merged with it. For listCar below,
            // this means that the cars a new player starts with are gone unless the JSON lists
            // them.
            case 31: p.levelData = ReadList<LevelModel>(v, path, ReadLevel); break;
            case 32: p.listCar = ReadList<CarModel>(v, path, ReadCar); break;
            default: break;
        }
    });
    return p;
}

}  // namespace record

namespace {

// For logs and test output: a text that is not UTF-8 must not turn printing into a failure.
std::ostream& Print(std::ostream& out, const nlohmann::ordered_json& json) {
    // The indent of -1 keeps the output on one line. The default error handler throws on invalid
    // UTF-8, while replace puts the replacement character U+FFFD in its place.
    return out << json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

// These operators sit in the global namespace beside the record types, where argument-dependent
// lookup finds them, so a test or log can print a record without naming the namespace record.
std::ostream& operator<<(std::ostream& out, const PlayerModel& player) { return Print(out, record::RecordToJson(player)); }
std::ostream& operator<<(std::ostream& out, const LevelModel& level) { return Print(out, record::LevelJson(level)); }
std::ostream& operator<<(std::ostream& out, const CarModel& car) { return Print(out, record::CarJson(car)); }
std::ostream& operator<<(std::ostream& out, const DateTime& when) { return Print(out, record::DateJson(when)); }
