// Binds a parsed stream to the record classes: members by name, in whatever order the stream lists
// them, each checked against the type the record class gives it.

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "core/record/NrbfReader.h"
#include "core/record/RecordSchema.h"
#include "core/record/RecordSerializer.h"

namespace record {
namespace {

using nrbf::Graph;
using nrbf::Object;
using nrbf::PrimitiveType;
using nrbf::Value;

// Where a value sits, for messages: "levelData[3].goodTime".
struct Where {
    // A view, not a copy: the text it points at has to outlive the Where, so callers that build an
    // owner keep it in a local string while elements or members are bound.
    std::string_view owner;
    // Below zero means the place is not an element of a list, and no brackets are written.
    std::int64_t index = -1;
    std::string_view member;
    // Or the member as a position in a table of names: cheaper to keep up to date member by member.
    const std::string_view* names = nullptr;
    int field = -1;

    // Builds the path when a message needs it, so binding a member costs no text work. With an
    // empty owner, as for the player's own members, the result is the bare name, "volume"; with an
    // owner and no name it is "listCar[2]".
    std::string Text() const {
        std::string s(owner);
        if (index >= 0) s += "[" + std::to_string(index) + "]";
        // The table wins over the plain member when both its pointer and a position are set; a
        // position of -1 falls back to the member, which may be empty.
        const std::string_view name = names != nullptr && field >= 0 ? names[field] : member;
        if (!name.empty()) {
            if (!s.empty()) s += ".";
            s += name;
        }
        return s;
    }
};

// Ends the binding by throwing, which is why callers have no return or else after it.
[[noreturn]] void Fail(const Where& where, const std::string& what) {
    throw RecordFormatError("record does not fit the player record at " + where.Text() + ": " + what);
}

// Serves the messages of failed checks, so it has to cope with whatever the stream held: a
// reference that leads nowhere gets a wording of its own instead of another error.
std::string Describe(const Value& v, const Graph& g) {
    switch (v.kind) {
        case Value::Kind::Null: return "null";
        case Value::Kind::Primitive: return nrbf::PrimitiveTypeName(v.primitive);
        case Value::Kind::Reference: break;
    }
    const Object* o = g.Find(v.reference);
    if (o == nullptr) return "a missing object";
    switch (o->kind) {
        case Object::Kind::String: return "a text";
        case Object::Kind::Array: return "an array";
        case Object::Kind::Class: return "an object of class " + std::string(o->classInfo->name);
    }
    return "something else";
}

// The element class named in a list class "System.Collections.Generic.List`1[[Name, Assembly...]]".
std::string_view ListElement(std::string_view className) {
    // With the class name "...List`1[[LevelModel, Kestrova, ...]]" the rest after the prefix
    // starts at "LevelModel", and the cut at the first comma leaves just that. The assembly part
    // is dropped, so it plays no role in matching. A name without the prefix gives an empty view,
    // which equals none of the element classes asked for.
    const std::string_view prefix = nrbf::kListPrefix;
    if (className.substr(0, prefix.size()) != prefix) return {};
    std::string_view rest = className.substr(prefix.size());
    const auto end = rest.find_first_of(",]");
    // The bracket is searched for as well as the comma because an element name may come without an
    // assembly; with neither, the name is not taken for a list.
    return end == std::string_view::npos ? std::string_view() : rest.substr(0, end);
}

// Walks a parsed graph from its root and copies what it finds into a PlayerModel. Player binds the
// root, and List, Level, Car and Remote follow its references; each object is checked and charged
// to the budget on the way. One Binder serves one graph, since the budget and the cached class
// lookups belong to that graph.
class Binder {
public:
    // The graph is kept by reference and must outlive the Binder. For a stream of 10,000 bytes the
    // budget is 160,000 + 1,048,576 = 1,208,576 units.
    Binder(const Graph& graph, std::size_t inputSize)
        // Shared references may make the record bigger than its stream, but not by much: a stream that
        // points at the same large objects over and over is refused before it eats the memory.
        : graph_(graph), budget_(16 * inputSize + (1u << 20)) {}

    PlayerModel Player() {
        const Object* root = graph_.Find(graph_.rootId);
        // The root is tested before any member is read, and with an error type of its own, so that
        // a caller can tell a stream of something else from a damaged player record.
        if (root == nullptr || root->kind != Object::Kind::Class || root->classInfo->name != schema::kPlayerClass) {
            std::string found = root == nullptr                      ? "nothing"
                                : root->kind == Object::Kind::String ? "a text"
                                : root->kind == Object::Kind::Array  ? "an array"
                                                                     : "a " + std::string(root->classInfo->name);
            throw NotPlayerModelError("the stored record holds " + found + ", not a PlayerModel");
        }
        // Starts with the values of a new record; members the stream lacks are simply not assigned
        // below.
        PlayerModel p;
        const Where base{"PlayerModel", -1, {}, nullptr, -1};
        // The reference stays valid while nested objects add their own maps, because an
        // unordered_map does not move its elements when it grows.
        const auto& fields = Fields(*root, schema::kPlayerMembers, base);
        for (std::uint32_t i = 0; i < root->count; ++i) {
            // The values of an object lie next to each other from its first position, in the order
            // of its class's members, so the same i picks the value and its entry in fields.
            const Value& v = graph_.values[root->first + i];
            // The case numbers below are positions in kPlayerMembers, not positions in the stream.
            // A change to that table has to be made here too, or values land in the wrong members.
            const int f = fields[i];
            const Where w{"", -1, {}, schema::kPlayerMembers.data(), f};
            switch (f) {
                case 0: p.sound = Bool(v, w); break;
                case 1: p.music = Bool(v, w); break;
                case 2: p.volume = Single(v, w); break;
                case 3: p.shadow = Bool(v, w); break;
                case 4: p.quality = Int32(v, w); break;
                case 5: p.driveDirect = static_cast<DriveDirect>(Enum(v, schema::kDriveDirectClass, w)); break;
                case 6: p.driveType = static_cast<DriveType>(Enum(v, schema::kDriveTypeClass, w)); break;
                case 7: p.currentCar = Int32(v, w); break;
                case 8: p.trialCar = Int32(v, w); break;
                case 9: p.trialCount = Int32(v, w); break;
                case 10: p.currentLevel = Int32(v, w); break;
                case 11: p.currentMode = Int32(v, w); break;
                case 12: p.unlockedLevel = Int32(v, w); break;
                case 13: p.firstStart = Bool(v, w); break;
                case 14: p.dayLogin = Int32(v, w); break;
                case 15: p.dailyReward = Bool(v, w); break;
                case 16: p.adsSpin = Int32(v, w); break;
                case 17: p.freeSpin = Int32(v, w); break;
                case 18: p.currentGold = Int32(v, w); break;
                case 19: p.lastLogin = Date(v, w); break;
                case 20: p.lastClaim = Date(v, w); break;
                case 21:
                    // A record without its remote values starts from the defaults, as a new one does.
                    if (v.kind != Value::Kind::Null) p.remoteConfig = Remote(v, w);
                    break;
                case 22: p.showRate = Bool(v, w); break;
                case 23: p.showLevel = Bool(v, w); break;
                case 24: p.completeLevel = Bool(v, w); break;
                case 25: p.dailyRewardShow = Bool(v, w); break;
                case 26: p.spinRewardShow = Bool(v, w); break;
                case 27: p.completeCount = Int32(v, w); break;
                case 28: p.failCount = Int32(v, w); break;
                case 29: p.magnet = Int32(v, w); break;
                case 30: p.x2coin = Int32(v, w); break;
                case 31:
                    // A null list leaves the member as a new record has it, the same outcome as
                    // when the stream has no such member.
                    if (v.kind != Value::Kind::Null) {
                        p.levelData = List<LevelModel>(
                            v, schema::kLevelClass, w,
                            [this](const Value& e, const Where& ew, LevelModel& out) { Level(e, ew, out); });
                    }
                    break;
                case 32:
                    if (v.kind != Value::Kind::Null) {
                        p.listCar = List<CarModel>(v, schema::kCarClass, w,
                                                   [this](const Value& e, const Where& ew, CarModel& out) { Car(e, ew, out); });
                    }
                    break;
                default: break;  // a member this game does not know: left out
            }
        }
        return p;
    }

private:
    // Compared before subtracting because the budget is unsigned and would wrap to a huge number.
    // Callers charge before they copy, so an object reached through many references is paid for at
    // each visit, not once.
    void Spend(std::size_t units, const Where& w) {
        if (units > budget_) Fail(w, "the stream refers to the same objects too many times");
        budget_ -= units;
    }

    // For each member of the object's class, the position of the record member of that name, or -1.
    template <std::size_t N>
    const std::vector<int>& Fields(const Object& o, const std::array<std::string_view, N>& names, const Where& w) {
        // Objects of one class usually follow each other.
        if (o.classInfo == lastClass_) return *lastFields_;
        // A single lookup either finds the finished map or adds an empty one to fill. The key is
        // the class alone, not the table of names, so a class must be bound with the same table
        // each time; callers ensure this by checking the class name first.
        auto [it, added] = fieldMaps_.try_emplace(o.classInfo);
        if (!added) {
            // Reached when classes alternate, as when a car follows a level: the finished map is
            // reused and becomes the quick answer for the next object.
            lastClass_ = o.classInfo;
            lastFields_ = &it->second;
            return it->second;
        }
        std::vector<int>& map = it->second;
        // Marks record members already matched. Names the record does not know are not tracked, so
        // they may repeat.
        std::array<bool, N> seen{};
        for (const nrbf::MemberInfo& m : o.classInfo->members) {
            int found = -1;
            for (std::size_t k = 0; k < N; ++k) {
                if (names[k] == m.name) {
                    found = static_cast<int>(k);
                    break;
                }
            }
            if (found >= 0) {
                if (seen[static_cast<std::size_t>(found)]) {
                    // The half-filled entry is taken out before throwing, so the cache holds
                    // complete maps only.
                    fieldMaps_.erase(o.classInfo);
                    Fail(w, "class " + std::string(o.classInfo->name) + " lists the member " + std::string(m.name) + " twice");
                }
                seen[static_cast<std::size_t>(found)] = true;
            }
            // One entry per stream member, unknown ones included, keeps the map in step with the
            // values. For the player members "music", "extra", "sound" the map is 1, -1, 0.
            map.push_back(found);
        }
        lastClass_ = o.classInfo;
        lastFields_ = &map;
        return map;
    }

    // The type has to match exactly: an Int64 is refused where an Int32 is expected, even if its
    // number would fit. The readers below build on this check and then interpret the raw bits.
    const Value& Primitive(const Value& v, PrimitiveType t, const Where& w) {
        if (v.kind != Value::Kind::Primitive || v.primitive != t) [[unlikely]] {
            WrongPrimitive(v, t, w);
        }
        return v;
    }
    // Kept out of line and marked cold so that composing the message does not burden the check
    // made for each primitive.
    [[noreturn, gnu::cold, gnu::noinline]] void WrongPrimitive(const Value& v, PrimitiveType t, const Where& w) const {
        Fail(w, std::string("expected ") + nrbf::PrimitiveTypeName(t) + ", found " + Describe(v, graph_));
    }
    bool Bool(const Value& v, const Where& w) { return Primitive(v, PrimitiveType::Boolean, w).bits != 0; }
    // The step through 32 unsigned bits keeps the lower half alone, so 0xFFFFFFFF becomes -1
    // whatever the upper half holds.
    std::int32_t Int32(const Value& v, const Where& w) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Primitive(v, PrimitiveType::Int32, w).bits));
    }
    std::int64_t Int64(const Value& v, const Where& w) {
        return static_cast<std::int64_t>(Primitive(v, PrimitiveType::Int64, w).bits);
    }
    // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0, not
    // 1065353216.
    float Single(const Value& v, const Where& w) {
        const auto bits = static_cast<std::uint32_t>(Primitive(v, PrimitiveType::Single, w).bits);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // The lower 62 bits are the ticks and the top two the kind, the layout the writer's Date
    // produces. A raw value of 0x4000000000000005 gives 5 ticks of kind Utc.
    DateTime Date(const Value& v, const Where& w) {
        const std::uint64_t raw = Primitive(v, PrimitiveType::DateTime, w).bits;
        DateTime d;
        d.ticks = static_cast<std::int64_t>(raw & ((std::uint64_t{1} << 62) - 1));
        // Kind 3 is the platform's local time inside a daylight-saving overlap: local all the same.
        const auto kind = static_cast<std::int32_t>(raw >> 62);
        d.kind = kind == 0 ? DateTimeKind::Unspecified : kind == 1 ? DateTimeKind::Utc : DateTimeKind::Local;
        // The mask above rules out negative ticks, so the upper bound is the one check needed.
        if (d.ticks > DateTime::kMaxTicks) Fail(w, "date-time beyond the year 9999");
        return d;
    }

    // Follows a reference to its object, which stays in the graph. A null or a primitive is
    // refused here, so members that may be null are tested before this call.
    const Object& Referenced(const Value& v, const Where& w) {
        const Object* o = v.kind == Value::Kind::Reference ? graph_.Find(v.reference) : nullptr;
        if (o == nullptr) [[unlikely]] {
            NotReferenced(v, w);
        }
        return *o;
    }
    [[noreturn, gnu::cold, gnu::noinline]] void NotReferenced(const Value& v, const Where& w) const {
        // Separates the two ways to get here: the value is no reference at all, or it is one whose
        // object the graph lacks.
        if (v.kind != Value::Kind::Reference) Fail(w, "expected an object, found " + Describe(v, graph_));
        Fail(w, "reference to a missing object");
    }

    // Checks the class name and charges the object before handing it out. The shortcut compares
    // addresses, the class description's and the expected name's, and both must match the last
    // success; otherwise the names are compared in full. Callers therefore pass the schema
    // constants, whose addresses stay put.
    const Object& Class(const Value& v, std::string_view className, const Where& w) {
        const Object& o = Referenced(v, w);
        // Most objects share their class description with the one before: its name is checked once.
        if (o.kind != Object::Kind::Class || (o.classInfo != checkedClass_ || className.data() != checkedName_)) {
            if (o.kind != Object::Kind::Class || o.classInfo->name != className) {
                Fail(w, "expected an object of class " + std::string(className) + ", found " + Describe(v, graph_));
            }
            // Stored after the comparison succeeded, so a class of the wrong name cannot enter the
            // shortcut.
            checkedClass_ = o.classInfo;
            checkedName_ = className.data();
        }
        // The extra unit gives an object without members a cost too, so repeating it still uses up
        // the budget.
        Spend(o.count + 1, w);
        return o;
    }

    // Into a member that already holds a text, so that its storage is reused.
    void String(const Value& v, const Where& w, NullableString& out) {
        // Null is a legal text and replaces whatever default the member held.
        if (v.kind == Value::Kind::Null) {
            out.reset();
            return;
        }
        const Object& o = Referenced(v, w);
        if (o.kind != Object::Kind::String) [[unlikely]] {
            Fail(w, "expected a text, found " + Describe(v, graph_));
        }
        // Charged by length before the copy: a long text referenced from many members is copied
        // for each of them.
        Spend(o.text.size() + 1, w);
        if (out) {
            out->assign(o.text);
        } else {
            out.emplace(o.text);
        }
    }

    // An enumeration value is an object with its number in one named member. The member is looked
    // up by name, so others beside it do no harm, and the number is returned for the caller to
    // cast.
    std::int32_t Enum(const Value& v, std::string_view className, const Where& w) {
        const Object& o = Class(v, className, w);
        for (std::uint32_t i = 0; i < o.count; ++i) {
            if (o.classInfo->members[i].name == schema::kEnumValueMember) {
                // The temporary text from w.Text() lives until the whole return expression is
                // done, so the view inside the Where holds during the call.
                return Int32(graph_.values[o.first + i], {w.Text(), -1, schema::kEnumValueMember, nullptr, -1});
            }
        }
        Fail(w, "enumeration object without its value__");
    }

    // Works on a default RemoteConfig, so members missing from the stream keep their defaults
    // instead of the values of some earlier record.
    RemoteConfig Remote(const Value& v, const Where& w) {
        const Object& o = Class(v, schema::kRemoteConfigClass, w);
        RemoteConfig r;
        const auto& fields = Fields(o, schema::kRemoteConfigMembers, w);
        for (std::uint32_t i = 0; i < o.count; ++i) {
            const Value& m = graph_.values[o.first + i];
            const int f = fields[i];
            // Unknown members are skipped before their type is looked at, so a stream may carry
            // additional ones of whatever type.
            if (f < 0) continue;
            const Where mw{"remoteConfig", -1, {}, schema::kRemoteConfigMembers.data(), f};
            switch (f) {
                case 0: r.DurationBetweenAds = Single(m, mw); break;
                case 1: r.BaseGold = Int32(m, mw); break;
                case 2: r.CoinGold = Int32(m, mw); break;
                case 3: r.InitGold = Int32(m, mw); break;
                case 4: r.NumberRevive = Int32(m, mw); break;
                case 5: r.StartCar = Int32(m, mw); break;
                case 6: r.ReviveFree = Int32(m, mw); break;
                case 7: r.ShowInterGarage = Int32(m, mw); break;
                case 8: r.ShowInterRoute = Int32(m, mw); break;
                case 9: r.DelayInter = Int32(m, mw); break;
                case 10: r.NumberComplete = Int32(m, mw); break;
                case 11: r.ShowInter = Bool(m, mw); break;
                default: break;
            }
        }
        return r;
    }

    // Fills an element that already stands in the list with its defaults, which is why it takes a
    // reference and returns nothing. A member the stream lacks keeps its default.
    void Level(const Value& v, const Where& w, LevelModel& l) {
        const Object& o = Class(v, schema::kLevelClass, w);
        const auto& fields = Fields(o, schema::kLevelMembers, w);
        // One Where serves the whole object: just the field position changes per member, and owner
        // and index still name the list element.
        Where mw{w.owner, w.index, {}, schema::kLevelMembers.data(), -1};
        for (std::uint32_t i = 0; i < o.count; ++i) {
            const Value& m = graph_.values[o.first + i];
            const int f = fields[i];
            if (f < 0) continue;
            mw.field = f;
            switch (f) {
                case 0: l.levelId = Int32(m, mw); break;
                case 1: String(m, mw, l.levelName); break;
                case 2: l.goodTime = Single(m, mw); break;
                case 3: l.bestTime = Single(m, mw); break;
                case 4: String(m, mw, l.environment); break;
                case 5: l.collectibleCoinCount = Int32(m, mw); break;
                case 6: l.successCoinCount = Int32(m, mw); break;
                case 7: l.perfectCoinCount = Int32(m, mw); break;
                case 8: l.checkPointCount = Int32(m, mw); break;
                case 9: String(m, mw, l.levelSource); break;
                case 10: l.levelTime = Single(m, mw); break;
                case 11: l.baseGold = Int32(m, mw); break;
                case 12: l.totalGold = Int32(m, mw); break;
                case 13: l.collectedCoin = Int32(m, mw); break;
                case 14: l.currentTime = Int64(m, mw); break;
                case 15: l.star = Int32(m, mw); break;
                case 16: l.currentStar = Int32(m, mw); break;
                case 17: l.firstTime = Bool(m, mw); break;
                case 18: l.unlock = Bool(m, mw); break;
                case 19: l.current = Bool(m, mw); break;
                case 20: l.x2Coin = Bool(m, mw); break;
                case 21: l.magnet = Bool(m, mw); break;
                default: break;
            }
        }
    }

    // Same scheme as Level, with the case numbers taken from kCarMembers.
    void Car(const Value& v, const Where& w, CarModel& c) {
        const Object& o = Class(v, schema::kCarClass, w);
        const auto& fields = Fields(o, schema::kCarMembers, w);
        Where mw{w.owner, w.index, {}, schema::kCarMembers.data(), -1};
        for (std::uint32_t i = 0; i < o.count; ++i) {
            const Value& m = graph_.values[o.first + i];
            const int f = fields[i];
            if (f < 0) continue;
            mw.field = f;
            switch (f) {
                case 0: c.carId = Int32(m, mw); break;
                case 1: c.price = Int32(m, mw); break;
                case 2: c.key = Int32(m, mw); break;
                case 3: String(m, mw, c.thumbnail); break;
                case 4: String(m, mw, c.carName); break;
                case 5: String(m, mw, c.carSource); break;
                case 6: c.mass = Single(m, mw); break;
                case 7: c.bonusPassLevel = Single(m, mw); break;
                case 8: c.speed = Single(m, mw); break;
                case 9: c.accel = Single(m, mw); break;
                case 10: c.brake = Single(m, mw); break;
                case 11: c.grid = Single(m, mw); break;
                case 12: String(m, mw, c.carThumb); break;
                case 13:
                    if (m.kind == Value::Kind::Null) {
                        // Null is assigned here, unlike for levelData and listCar, where it leaves
                        // the default. For a car, having no list is a value of its own, and the
                        // writer stores it as null again.
                        c.carDes = std::nullopt;
                    } else {
                        // The element places view this text, so it needs a name and a life that
                        // covers the whole List call. It gives messages such as
                        // "listCar[2].carDes[0]".
                        const std::string owner = mw.Text();
                        c.carDes = List<NullableString>(
                            m, "System.String", {owner, -1, {}, nullptr, -1},
                            [this](const Value& e, const Where& ew, NullableString& out) { String(e, ew, out); }, true);
                    }
                    break;
                default: break;
            }
        }
    }

    // A new element with its class's defaults, in place at the end of the list.
    template <class T>
    static T& AddDefault(RecordList<T>& list) {
        // CarModel is built from an argument and the other element types from none, hence the
        // branch at compile time.
        if constexpr (std::is_same_v<T, CarModel>) {
            return list.emplace_back(1);
        } else {
            return list.emplace_back();
        }
    }

    // A list object: its array's slots up to the count become the elements, the array's length the
    // capacity. Slots within the count may be empty only where the element type allows null.
    template <class T, class BindElement>
    RecordList<T> List(const Value& v, std::string_view elementClass, const Where& w, BindElement bind,
                       bool nullableElements = false) {
        const Object& o = Referenced(v, w);
        // The element class is compared, not the full list name, so a list whose element comes
        // from an assembly of another name or version is accepted.
        if (o.kind != Object::Kind::Class || ListElement(o.classInfo->name) != elementClass) {
            Fail(w, "expected a list of " + std::string(elementClass) + ", found " + Describe(v, graph_));
        }
        Spend(o.count + 1, w);
        // The three members are gathered first and read afterwards, because the stream may list
        // them in another order and the array can be judged only once the count is known.
        const Value* items = nullptr;
        const Value* size = nullptr;
        const Value* version = nullptr;
        for (std::uint32_t i = 0; i < o.count; ++i) {
            const std::string_view name = o.classInfo->members[i].name;
            const Value* slot = &graph_.values[o.first + i];
            if (name == schema::kListMembers[0]) items = slot;
            else if (name == schema::kListMembers[1]) size = slot;
            else if (name == schema::kListMembers[2]) version = slot;
        }
        const std::string owner = w.Text();
        // The count is required since nothing else tells used slots from spare ones; a missing
        // counter merely becomes 0.
        if (size == nullptr) Fail(w, "list without its _size");
        const std::int32_t count = Int32(*size, {owner, -1, "_size", nullptr, -1});
        const std::int32_t counter = version ? Int32(*version, {owner, -1, "_version", nullptr, -1}) : 0;
        if (count < 0) Fail(w, "list count " + std::to_string(count) + " is below zero");
        RecordList<T> list;
        // Without an array the list can only be empty, and its capacity is 0. The counter is still
        // kept, as a list may have been changed and be empty.
        if (items == nullptr || items->kind == Value::Kind::Null) {
            if (count != 0) Fail(w, "list of " + std::to_string(count) + " element(s) without an array");
            list.SetStoredShape(0, counter);
            return list;
        }
        const Object& array = Referenced(*items, {owner, -1, "_items", nullptr, -1});
        if (array.kind != Object::Kind::Array) Fail({owner, -1, "_items", nullptr, -1}, "expected an array, found " + Describe(*items, graph_));
        // The element loop takes slot i for element i, which holds for one dimension counted from
        // 0.
        if (array.rank != 1 || array.lowerBound != 0) Fail({owner, -1, "_items", nullptr, -1}, "the array is not a plain one-dimensional array");
        // A count below the length is normal: the slots past it are spare capacity and are not
        // read.
        if (count > array.length) {
            Fail(w, "list count " + std::to_string(count) + " exceeds its array's length " + std::to_string(array.length));
        }
        // Paid before the reserve, so the memory asked for is bounded by the budget and not by
        // whatever count the stream states.
        Spend(static_cast<std::size_t>(count) + 1, w);
        list.reserve(static_cast<std::size_t>(count));
        // Entries are walked beside the slots and carry their own index, so empty slots need no
        // entry. With a count of 3 and entries for slots 0 and 2, slot 1 finds index 2 waiting and
        // is treated as empty, and slot 2 then takes that entry.
        std::uint32_t e = array.first;
        const std::uint32_t end = array.first + array.count;
        for (std::int32_t i = 0; i < count; ++i) {
            const Where ew{owner, i, {}, nullptr, -1};
            // Elements start from the class's defaults and are filled in place.
            if (e < end && graph_.entries[e].index == i) {
                bind(graph_.entries[e].value, ew, AddDefault(list));
                ++e;
            } else if (nullableElements) {
                // An empty slot still adds an element, so the ones after it keep their positions.
                bind(Value{}, ew, AddDefault(list));
            } else {
                Fail(ew, "empty slot inside the list");
            }
        }
        // Has to come after the loop, since adding elements moves both numbers. Three elements in
        // an array of length 3 would otherwise end with capacity 4 and counter 3 instead of the
        // stored values.
        list.SetStoredShape(static_cast<std::int32_t>(array.length), counter);
        return list;
    }

    const Graph& graph_;
    std::size_t budget_;
    // Holds one finished map per class description, found by address.
    std::unordered_map<const nrbf::ClassInfo*, std::vector<int>> fieldMaps_;
    // Set together with lastFields_, which points into fieldMaps_.
    const nrbf::ClassInfo* lastClass_ = nullptr;
    const nrbf::ClassInfo* checkedClass_ = nullptr;
    const char* checkedName_ = nullptr;
    const std::vector<int>* lastFields_ = nullptr;
};

}  // namespace

// The graph is a local that lives until Player has returned, as the Binder's reference to it
// requires. Errors of the parser and of the binding both reach the caller.
PlayerModel ReadPlayerRecord(std::span<const std::uint8_t> bytes) {
    const Graph graph = nrbf::Parse(bytes);
    return Binder(graph, bytes.size()).Player();
}

}  // namespace record
