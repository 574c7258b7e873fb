// Writes the player record the way the platform's binary formatter lays it out, byte for byte: objects
// are numbered in the order they are first met (the library and inline enumeration values take
// numbers from the same counter, the enumeration values negated), referenced objects follow the root
// in first-reference order, each class is described once and then referred to, each text is written
// once and then referenced, and runs of empty array slots are packed.
//
// The formatter's counter moves on every time it meets an object, also one it has met before, except
// when it is the very object it met last; so a repeated text costs a number unless it directly follows
// itself. Texts are told apart by value here, which is what the formatter sees for the game's texts.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/record/Nrbf.h"
#include "core/record/RecordSchema.h"
#include "core/record/RecordSerializer.h"

namespace record {

// The same text goes into the library record and into the list class names, so both are taken from
// here and agree.
std::string AssemblyDisplayName() {
#ifdef KESTROVA_ASSEMBLY_NAME
    return std::string(KESTROVA_ASSEMBLY_NAME) + ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
#else
    return "Kestrova, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
#endif
}

namespace {

using nrbf::BinaryType;
using nrbf::PrimitiveType;
using nrbf::RecordType;

// A constant because the class descriptions contain it and are built before any stream is written.
// Write must therefore number the root first and the library second.
constexpr std::int32_t kLibraryId = 2;

// An output buffer written through a cursor: the record is built byte by byte, and vector appends
// cost more than the writing itself.
class ByteSink {
public:
    // Makes room without counting it as written. Call it before the first write: a smaller size
    // later would cut off bytes already there.
    void Reserve(std::size_t n) { buffer_.resize(n); }

    void U8(std::uint8_t v) { *Room(1) = v; }
    void Type(RecordType t) { U8(static_cast<std::uint8_t>(t)); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    // Puts the lowest byte first by shifting, so the result does not depend on the machine's byte
    // order: 0x01020304 becomes 04 03 02 01.
    void U32(std::uint32_t v) {
        std::uint8_t* p = Room(4);
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
        p[3] = static_cast<std::uint8_t>(v >> 24);
    }
    void U64(std::uint64_t v) {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }
    void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
    // Stores the bit pattern unchanged, so 1.0 becomes the bytes 00 00 80 3F.
    void F32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    void Bool(bool v) { U8(v ? 1 : 0); }
    // Length-prefixed text: the byte count in 7-bit groups, then the UTF-8 bytes.
    void Text(std::string_view s) {
        if (s.size() > static_cast<std::size_t>(INT32_MAX)) throw RecordWriteError("text too long to store");
        auto n = static_cast<std::uint32_t>(s.size());
        // The lowest seven bits go first, and the top bit says that more follow. A length of 300
        // gives AC 02: 300 has the low bits 0x2C, marked as 0xAC, and the remaining 2 ends the
        // prefix.
        while (n >= 0x80) {
            U8(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        U8(static_cast<std::uint8_t>(n));
        Append(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
    void Append(const std::vector<std::uint8_t>& blob) { Append(blob.data(), blob.size()); }
    void Append(const std::uint8_t* data, std::size_t n) {
        // An empty source may have a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (n > 0) std::memcpy(Room(n), data, n);
    }

    // Cuts the spare room off before handing the buffer over; without that the stream would end in
    // unused bytes.
    std::vector<std::uint8_t> Take() {
        buffer_.resize(size_);
        size_ = 0;
        // The move is spelled out because a member, unlike a local variable, would be copied on
        // return.
        return std::move(buffer_);
    }

private:
    // Hands out the next n bytes and counts them as written, so the caller has to fill all of
    // them. The pointer is good until the next call, which may move the buffer.
    std::uint8_t* Room(std::size_t n) {
        // The subtraction cannot wrap, as size_ stays within the buffer. With 250 of 256 bytes
        // used and 20 wanted, the buffer grows to the larger of 512 and 526.
        if (buffer_.size() - size_ < n) buffer_.resize(std::max(buffer_.size() * 2, size_ + n + 256));
        std::uint8_t* p = buffer_.data() + size_;
        size_ += n;
        return p;
    }

    std::vector<std::uint8_t> buffer_;
    // Bytes written so far; buffer_.size() is the room, not the length of the stream.
    std::size_t size_ = 0;
};

// One member of a class description.
struct MemberSpec {
    std::string_view name;
    BinaryType type;
    // Read for the two primitive kinds of member; the others leave it at None.
    PrimitiveType primitive = PrimitiveType::None;
    std::string typeName;  // SystemClass and Class
};

// The part of a class record after its object id: name, members, their types, and (for classes of
// the game library) the library id.
std::vector<std::uint8_t> Describe(std::string_view className, const std::vector<MemberSpec>& members,
                                   bool gameLibrary) {
    // The result holds no object id, which is what lets one description serve each stream.
    // ClassHeader puts the id in front of it.
    ByteSink s;
    s.Reserve(256);
    s.Text(className);
    s.I32(static_cast<std::int32_t>(members.size()));
    // Names, type bytes and type details form three separate runs in the stored form, hence three
    // loops over the same members instead of one.
    for (const MemberSpec& m : members) s.Text(m.name);
    for (const MemberSpec& m : members) s.U8(static_cast<std::uint8_t>(m.type));
    // Only some types carry details. In a level list the array member adds its class name and
    // library id, and the two numbers add one byte each; text and text array members add nothing.
    for (const MemberSpec& m : members) {
        switch (m.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: s.U8(static_cast<std::uint8_t>(m.primitive)); break;
            case BinaryType::SystemClass: s.Text(m.typeName); break;
            case BinaryType::Class:
                s.Text(m.typeName);
                s.I32(kLibraryId);
                break;
            default: break;
        }
    }
    // Comes last, and just for classes of the game. The lists are system classes, whose full
    // record has no library id.
    if (gameLibrary) s.I32(kLibraryId);
    return s.Take();
}

MemberSpec P(std::string_view name, PrimitiveType t) { return {name, BinaryType::Primitive, t, {}}; }
MemberSpec S(std::string_view name) { return {name, BinaryType::String, PrimitiveType::None, {}}; }
// Describe follows this kind of member with the library id, so it is meant for classes of the game
// library and arrays of them.
MemberSpec C(std::string_view name, std::string_view cls) {
    return {name, BinaryType::Class, PrimitiveType::None, std::string(cls)};
}
// For the list members: the list is a system class even when its elements belong to the game, so
// no library id follows its name.
MemberSpec Sys(std::string_view name, std::string cls) {
    return {name, BinaryType::SystemClass, PrimitiveType::None, std::move(cls)};
}

std::string ListOf(std::string_view element) {
    return std::string(nrbf::kListPrefix) + std::string(element) + ", " + AssemblyDisplayName() + "]]";
}

// Every description the record needs, built once.
struct Descriptions {
    std::string library = AssemblyDisplayName();
    std::vector<std::uint8_t> player, remoteConfig, level, car, levelList, carList, stringList, driveDirect,
        driveType;

    // The types given here must agree, member by member, with what the Write functions of the
    // class put out. Values are stored without names or types, so a mismatch would shift
    // everything that follows.
    Descriptions() {
        namespace sc = schema;
        using PT = PrimitiveType;
        const auto& pm = sc::kPlayerMembers;
        player = Describe(sc::kPlayerClass,
                          {P(pm[0], PT::Boolean), P(pm[1], PT::Boolean), P(pm[2], PT::Single), P(pm[3], PT::Boolean),
                           P(pm[4], PT::Int32), C(pm[5], sc::kDriveDirectClass), C(pm[6], sc::kDriveTypeClass),
                           P(pm[7], PT::Int32), P(pm[8], PT::Int32), P(pm[9], PT::Int32), P(pm[10], PT::Int32),
                           P(pm[11], PT::Int32), P(pm[12], PT::Int32), P(pm[13], PT::Boolean), P(pm[14], PT::Int32),
                           P(pm[15], PT::Boolean), P(pm[16], PT::Int32), P(pm[17], PT::Int32), P(pm[18], PT::Int32),
                           P(pm[19], PT::DateTime), P(pm[20], PT::DateTime), C(pm[21], sc::kRemoteConfigClass),
                           P(pm[22], PT::Boolean), P(pm[23], PT::Boolean), P(pm[24], PT::Boolean),
                           P(pm[25], PT::Boolean), P(pm[26], PT::Boolean), P(pm[27], PT::Int32), P(pm[28], PT::Int32),
                           P(pm[29], PT::Int32), P(pm[30], PT::Int32), Sys(pm[31], ListOf(sc::kLevelClass)),
                           Sys(pm[32], ListOf(sc::kCarClass))},
                          true);
        const auto& rm = sc::kRemoteConfigMembers;
        std::vector<MemberSpec> remote{P(rm[0], PT::Single)};
        // Positions 1 to 10 are whole numbers; the first member and the last differ and are added
        // on their own.
        for (std::size_t i = 1; i < 11; ++i) remote.push_back(P(rm[i], PT::Int32));
        remote.push_back(P(rm[11], PT::Boolean));
        remoteConfig = Describe(sc::kRemoteConfigClass, remote, true);
        const auto& lm = sc::kLevelMembers;
        level = Describe(sc::kLevelClass,
                         {P(lm[0], PT::Int32), S(lm[1]), P(lm[2], PT::Single), P(lm[3], PT::Single), S(lm[4]),
                          P(lm[5], PT::Int32), P(lm[6], PT::Int32), P(lm[7], PT::Int32), P(lm[8], PT::Int32), S(lm[9]),
                          P(lm[10], PT::Single), P(lm[11], PT::Int32), P(lm[12], PT::Int32), P(lm[13], PT::Int32),
                          P(lm[14], PT::Int64), P(lm[15], PT::Int32), P(lm[16], PT::Int32), P(lm[17], PT::Boolean),
                          P(lm[18], PT::Boolean), P(lm[19], PT::Boolean), P(lm[20], PT::Boolean),
                          P(lm[21], PT::Boolean)},
                         true);
        const auto& cm = sc::kCarMembers;
        car = Describe(sc::kCarClass,
                       {P(cm[0], PT::Int32), P(cm[1], PT::Int32), P(cm[2], PT::Int32), S(cm[3]), S(cm[4]), S(cm[5]),
                        P(cm[6], PT::Single), P(cm[7], PT::Single), P(cm[8], PT::Single), P(cm[9], PT::Single),
                        P(cm[10], PT::Single), P(cm[11], PT::Single), S(cm[12]), Sys(cm[13], nrbf::kStringListName)},
                       true);
        const auto& li = sc::kListMembers;
        // The array member is typed as "LevelModel[]" of the game library, while the list around
        // it is a system class, hence the false at the end.
        levelList = Describe(ListOf(sc::kLevelClass),
                             {C(li[0], std::string(sc::kLevelClass) + "[]"), P(li[1], PT::Int32), P(li[2], PT::Int32)},
                             false);
        carList = Describe(ListOf(sc::kCarClass),
                           {C(li[0], std::string(sc::kCarClass) + "[]"), P(li[1], PT::Int32), P(li[2], PT::Int32)},
                           false);
        // A text array has a member type of its own and needs neither a class name nor a library
        // id.
        stringList = Describe(nrbf::kStringListName,
                              {{li[0], BinaryType::StringArray, PT::None, {}}, P(li[1], PT::Int32), P(li[2], PT::Int32)},
                              false);
        driveDirect = Describe(sc::kDriveDirectClass, {P(sc::kEnumValueMember, PT::Int32)}, true);
        driveType = Describe(sc::kDriveTypeClass, {P(sc::kEnumValueMember, PT::Int32)}, true);
    }
};

// Built at the first call and shared by later writers; the language makes this first construction
// happen once even when threads race for it.
const Descriptions& Described() {
    static const Descriptions d;
    return d;
}

// Writes one stream and is then used up, as its counter, queue and class marks belong to that
// stream. It keeps pointers and text views into the PlayerModel, which must not change or go away
// until Write returns.
class Writer {
public:
    std::vector<std::uint8_t> Write(const PlayerModel& p) {
        // A rough size to avoid regrowing, not a limit: 100 levels and 10 cars give 4096 + 16000 +
        // 2560 = 22656 bytes.
        out_.Reserve(4096 + p.levelData.size() * 160 + p.listCar.size() * 256);
        // The root's number is taken before anything is written because the header already names
        // it.
        const std::int32_t rootId = MeetObject();
        out_.Type(RecordType::SerializedStreamHeader);
        out_.I32(rootId);
        out_.I32(-1);
        out_.I32(1);
        out_.I32(0);
        const std::int32_t libraryId = MeetObject();  // always 2: the root takes 1
        out_.Type(RecordType::BinaryLibrary);
        out_.I32(libraryId);
        out_.Text(Described().library);
        WritePlayer(p, rootId);
        // Objects are written in the order they were referenced, breadth first. The loop goes by
        // position and asks for the size anew each round, since writing a list, an array or a car
        // can add further entries. Numbers run on accordingly: root 1, library 2, the two
        // enumerations -3 and -4, the remote values 5, the lists 6 and 7, the level array 8.
        for (std::size_t next = 0; next < queue_.size(); ++next) {
            // Taken as a copy, because a push during the write may move the queue's elements.
            const Pending item = queue_[next];
            // The kind is all that tells what the untyped pointer leads to, so each cast has to
            // match what Reference was given. A list and its array share one pointer and differ in
            // kind alone.
            switch (item.kind) {
                case Pending::RemoteConfigObject: WriteRemoteConfig(*static_cast<const RemoteConfig*>(item.object), item.id); break;
                case Pending::LevelList: WriteList(*static_cast<const RecordList<LevelModel>*>(item.object), item.id, levelListClass_, Described().levelList, Pending::LevelArray); break;
                case Pending::CarList: WriteList(*static_cast<const RecordList<CarModel>*>(item.object), item.id, carListClass_, Described().carList, Pending::CarArray); break;
                case Pending::StringList: WriteList(*static_cast<const RecordList<NullableString>*>(item.object), item.id, stringListClass_, Described().stringList, Pending::StringArray); break;
                case Pending::LevelArray: WriteObjectArray(*static_cast<const RecordList<LevelModel>*>(item.object), item.id, schema::kLevelClass, Pending::Level); break;
                case Pending::CarArray: WriteObjectArray(*static_cast<const RecordList<CarModel>*>(item.object), item.id, schema::kCarClass, Pending::Car); break;
                case Pending::StringArray: WriteStringArray(*static_cast<const RecordList<NullableString>*>(item.object), item.id); break;
                case Pending::Level: WriteLevel(*static_cast<const LevelModel*>(item.object), item.id); break;
                case Pending::Car: WriteCar(*static_cast<const CarModel*>(item.object), item.id); break;
            }
        }
        out_.Type(RecordType::MessageEnd);
        return out_.Take();
    }

private:
    struct Pending {
        enum Kind { RemoteConfigObject, LevelList, CarList, StringList, LevelArray, CarArray, StringArray, Level, Car };
        Kind kind;
        const void* object;
        // Given out when the reference was written, and used again when the object's own record
        // follows.
        std::int32_t id;
    };

    // The object id of the class's first object once it has been described; 0 before.
    struct ClassSeen {
        // Zero can mean "not yet" because the counter starts at 1. For an enumeration the number
        // kept is the negated one.
        std::int32_t metadataId = 0;
    };

    // Writes the start of an object; the caller must follow with the values in the order of the
    // description. The first object of a class carries the description, and later ones name that
    // first object instead, so a hundred levels describe their members once.
    void ClassHeader(RecordType fullRecord, std::int32_t id, ClassSeen& seen, const std::vector<std::uint8_t>& description) {
        if (seen.metadataId != 0) {
            out_.Type(RecordType::ClassWithId);
            out_.I32(id);
            out_.I32(seen.metadataId);
            return;
        }
        seen.metadataId = id;
        out_.Type(fullRecord);
        out_.I32(id);
        out_.Append(description);
    }

    // Every object of the record other than a text is met exactly once.
    std::int32_t MeetObject() {
        // An object between two equal texts breaks their sequence, so the second text will use up
        // a number again.
        lastWasText_ = false;
        return nextId_++;
    }

    // Writes just the reference and leaves the object to the queue. Calls must come in member
    // order, since each one fixes both the number and the place in the stream.
    void Reference(Pending::Kind kind, const void* object) {
        const std::int32_t id = MeetObject();
        queue_.push_back({kind, object, id});
        out_.Type(RecordType::MemberReference);
        out_.I32(id);
    }

    void String(const NullableString& s) {
        // A null takes no number and does not break a sequence: equal texts with a null between
        // them still count as following each other.
        if (!s) {
            out_.Type(RecordType::ObjectNull);
            return;
        }
        const std::string_view text = *s;
        // A direct repeat leaves the counter alone.
        if (lastWasText_ && lastText_ == text) {
            out_.Type(RecordType::MemberReference);
            out_.I32(lastTextId_);
            return;
        }
        // The number is used up even if the text turns out to be known. From 20 on, the texts A,
        // B, A, A, C go like this: A is 20, B is 21, the next A refers to 20 but spends 22, the
        // one after it spends nothing, and C is 23.
        const std::int32_t counter = nextId_++;
        const auto [it, added] = strings_.try_emplace(text, counter);
        lastWasText_ = true;
        lastText_ = text;
        // The number of the text's first occurrence, which for a known text is not the one just
        // taken.
        lastTextId_ = it->second;
        if (!added) {
            out_.Type(RecordType::MemberReference);
            out_.I32(it->second);
            return;
        }
        out_.Type(RecordType::BinaryObjectString);
        out_.I32(it->second);
        out_.Text(text);
    }

    // Ticks and kind share 64 bits, so both are checked before they are joined: a negative tick
    // count would overwrite the kind. Five ticks of kind 1 give 0x4000000000000005.
    void Date(const DateTime& d, const char* member) {
        const auto kind = static_cast<std::int32_t>(d.kind);
        if (d.ticks < 0 || d.ticks > DateTime::kMaxTicks || kind < 0 || kind > 2) {
            throw RecordWriteError(std::string("cannot store ") + member + ": ticks " + std::to_string(d.ticks) +
                                   " kind " + std::to_string(kind) + " is not a valid date-time");
        }
        out_.U64(static_cast<std::uint64_t>(d.ticks) | (static_cast<std::uint64_t>(kind) << 62));
    }

    void Enum(std::int32_t value, ClassSeen& seen, const std::vector<std::uint8_t>& description) {
        // Enumeration values are boxed value types: written in place under a negated number.
        const std::int32_t id = -(nextId_++);
        ClassHeader(RecordType::ClassWithMembersAndTypes, id, seen, description);
        out_.I32(value);
    }

    // Picks the shortest record for a run: one byte for a single null, two for up to 255, five
    // beyond that. The count must be above zero, which callers check first.
    void Nulls(std::int64_t count) {
        if (count == 1) {
            out_.Type(RecordType::ObjectNull);
        } else if (count < 256) {
            out_.Type(RecordType::ObjectNullMultiple256);
            out_.U8(static_cast<std::uint8_t>(count));
        } else {
            out_.Type(RecordType::ObjectNullMultiple);
            out_.I32(static_cast<std::int32_t>(count));
        }
    }

    // The order of the lines is the stored order and has to match the player description. The
    // three references at the end of their groups number the remote values, the level list and the
    // car list in turn.
    void WritePlayer(const PlayerModel& p, std::int32_t id) {
        const Descriptions& d = Described();
        ClassHeader(RecordType::ClassWithMembersAndTypes, id, playerClass_, d.player);
        out_.Bool(p.sound);
        out_.Bool(p.music);
        out_.F32(p.volume);
        out_.Bool(p.shadow);
        out_.I32(p.quality);
        Enum(static_cast<std::int32_t>(p.driveDirect), driveDirectClass_, d.driveDirect);
        Enum(static_cast<std::int32_t>(p.driveType), driveTypeClass_, d.driveType);
        out_.I32(p.currentCar);
        out_.I32(p.trialCar);
        out_.I32(p.trialCount);
        out_.I32(p.currentLevel);
        out_.I32(p.currentMode);
        out_.I32(p.unlockedLevel);
        out_.Bool(p.firstStart);
        out_.I32(p.dayLogin);
        out_.Bool(p.dailyReward);
        out_.I32(p.adsSpin);
        out_.I32(p.freeSpin);
        out_.I32(p.currentGold);
        Date(p.lastLogin, "lastLogin");
        Date(p.lastClaim, "lastClaim");
        // The remote values are a plain member and so are written as an object each time, though
        // the reader also accepts a null here.
        Reference(Pending::RemoteConfigObject, &p.remoteConfig);
        out_.Bool(p.showRate);
        out_.Bool(p.showLevel);
        out_.Bool(p.completeLevel);
        out_.Bool(p.dailyRewardShow);
        out_.Bool(p.spinRewardShow);
        out_.I32(p.completeCount);
        out_.I32(p.failCount);
        out_.I32(p.magnet);
        out_.I32(p.x2coin);
        Reference(Pending::LevelList, &p.levelData);
        Reference(Pending::CarList, &p.listCar);
    }

    // Contains no references or texts, so it takes no further numbers and adds nothing to the
    // queue.
    void WriteRemoteConfig(const RemoteConfig& r, std::int32_t id) {
        ClassHeader(RecordType::ClassWithMembersAndTypes, id, remoteConfigClass_, Described().remoteConfig);
        out_.F32(r.DurationBetweenAds);
        out_.I32(r.BaseGold);
        out_.I32(r.CoinGold);
        out_.I32(r.InitGold);
        out_.I32(r.NumberRevive);
        out_.I32(r.StartCar);
        out_.I32(r.ReviveFree);
        out_.I32(r.ShowInterGarage);
        out_.I32(r.ShowInterRoute);
        out_.I32(r.DelayInter);
        out_.I32(r.NumberComplete);
        out_.Bool(r.ShowInter);
    }

    template <class T>
    void WriteList(const RecordList<T>& list, std::int32_t id, ClassSeen& seen, const std::vector<std::uint8_t>& description,
                   Pending::Kind arrayKind) {
        // Checked before the header, because the count is stored as a signed 32-bit number and a
        // larger one would turn into something else.
        if (list.size() > static_cast<std::size_t>(INT32_MAX)) throw RecordWriteError("list too long to store");
        ClassHeader(RecordType::SystemClassWithMembersAndTypes, id, seen, description);
        // The same list is queued a second time, now for its array, which becomes a separate
        // object with its own number.
        Reference(arrayKind, &list);
        out_.I32(static_cast<std::int32_t>(list.size()));
        out_.I32(list.version());
    }

    template <class T>
    void WriteObjectArray(const RecordList<T>& list, std::int32_t id, std::string_view elementClass, Pending::Kind elementKind) {
        out_.Type(RecordType::BinaryArray);
        out_.I32(id);
        out_.U8(static_cast<std::uint8_t>(nrbf::BinaryArrayType::Single));
        out_.I32(1);
        // The length is the capacity, not the count, which is how the capacity survives a round
        // trip; the count stands in the list object.
        out_.I32(list.capacity());
        out_.U8(static_cast<std::uint8_t>(BinaryType::Class));
        out_.Text(elementClass);
        out_.I32(kLibraryId);
        // Places references alone, so all elements have consecutive numbers before the first of
        // them is written.
        for (const T& element : list) Reference(elementKind, &element);
        // Fills the slots past the count. Five elements with a capacity of 8 leave three nulls,
        // stored as one packed run.
        if (const std::int64_t empty = list.capacity() - static_cast<std::int64_t>(list.size()); empty > 0) Nulls(empty);
    }

    void WriteStringArray(const RecordList<NullableString>& list, std::int32_t id) {
        out_.Type(RecordType::ArraySingleString);
        out_.I32(id);
        out_.I32(list.capacity());
        // Nulls are counted and held back until a text or the end of the array, because
        // neighbouring empty slots must share one record.
        std::int64_t nullRun = 0;
        for (const NullableString& s : list) {
            if (!s) {
                ++nullRun;
                continue;
            }
            // The pending run has to go out before the text, or the text would land in an earlier
            // slot.
            if (nullRun > 0) Nulls(nullRun);
            nullRun = 0;
            String(s);
        }
        // Spare slots join the nulls at the end of the list. A text and two nulls with a capacity
        // of 4 give the text and a single run of three.
        nullRun += list.capacity() - static_cast<std::int64_t>(list.size());
        if (nullRun > 0) Nulls(nullRun);
    }

    // Follows the level description value by value. Texts appear in place, or as references to an
    // earlier occurrence, so levels that share an environment store it once.
    void WriteLevel(const LevelModel& l, std::int32_t id) {
        ClassHeader(RecordType::ClassWithMembersAndTypes, id, levelClass_, Described().level);
        out_.I32(l.levelId);
        String(l.levelName);
        out_.F32(l.goodTime);
        out_.F32(l.bestTime);
        String(l.environment);
        out_.I32(l.collectibleCoinCount);
        out_.I32(l.successCoinCount);
        out_.I32(l.perfectCoinCount);
        out_.I32(l.checkPointCount);
        String(l.levelSource);
        out_.F32(l.levelTime);
        out_.I32(l.baseGold);
        out_.I32(l.totalGold);
        out_.I32(l.collectedCoin);
        out_.I64(l.currentTime);
        out_.I32(l.star);
        out_.I32(l.currentStar);
        out_.Bool(l.firstTime);
        out_.Bool(l.unlock);
        out_.Bool(l.current);
        out_.Bool(l.x2Coin);
        out_.Bool(l.magnet);
    }

    // Follows the car description; texts are shared with those of the levels, since all go through
    // the same table.
    void WriteCar(const CarModel& c, std::int32_t id) {
        ClassHeader(RecordType::ClassWithMembersAndTypes, id, carClass_, Described().car);
        out_.I32(c.carId);
        out_.I32(c.price);
        out_.I32(c.key);
        String(c.thumbnail);
        String(c.carName);
        String(c.carSource);
        out_.F32(c.mass);
        out_.F32(c.bonusPassLevel);
        out_.F32(c.speed);
        out_.F32(c.accel);
        out_.F32(c.brake);
        out_.F32(c.grid);
        String(c.carThumb);
        // No list and an empty list are stored differently: the first is a null without a number,
        // the second an object with an array of its own.
        if (c.carDes) {
            Reference(Pending::StringList, &*c.carDes);
        } else {
            out_.Type(RecordType::ObjectNull);
        }
    }

    ByteSink out_;
    // Starts at 1 and counts objects, texts and enumeration values alike.
    std::int32_t nextId_ = 1;
    // Entries stay after they are written; the loop in Write moves past them by position.
    std::vector<Pending> queue_;
    // The keys view the texts inside the PlayerModel, so no text is copied to be looked up.
    std::unordered_map<std::string_view, std::int32_t> strings_;
    bool lastWasText_ = false;
    // Meaningful only while lastWasText_ is set.
    std::string_view lastText_;
    std::int32_t lastTextId_ = 0;
    // One mark per class, kept by the Writer because the numbers they hold are valid in its stream
    // alone.
    ClassSeen playerClass_, remoteConfigClass_, levelClass_, carClass_, levelListClass_, carListClass_, stringListClass_,
        driveDirectClass_, driveTypeClass_;
};

}  // namespace

// A fresh Writer per call starts the numbering and the class marks anew, so equal records give
// equal bytes.
std::vector<std::uint8_t> WritePlayerRecord(const PlayerModel& player) { return Writer().Write(player); }

}  // namespace record
