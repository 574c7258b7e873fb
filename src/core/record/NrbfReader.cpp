/*
 * Decodes a .NET Remoting Binary Format stream into a Graph of objects, values and array entries,
 * throwing RecordFormatError when the stream breaks the format. Parse runs a single-use Parser,
 * which reads the header and then dispatches on the type byte of one record after another until
 * the end marker. Class and array records recurse through ValueRecord for values written in place,
 * and append to flat tables that an object addresses by its first index and count. References may
 * point forward, so they are queued and checked only once BuildIndex has made Graph::Find usable.
 * A Decimal is kept as an offset into the input, so reading it later still needs the original
 * bytes.
 */
#include "core/record/NrbfReader.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace record::nrbf {

// Used for error messages; the result is a string literal, so it needs no freeing and stays valid.
const char* PrimitiveTypeName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean: return "Boolean";
        case PrimitiveType::Byte: return "Byte";
        case PrimitiveType::Char: return "Char";
        case PrimitiveType::Decimal: return "Decimal";
        case PrimitiveType::Double: return "Double";
        case PrimitiveType::Int16: return "Int16";
        case PrimitiveType::Int32: return "Int32";
        case PrimitiveType::Int64: return "Int64";
        case PrimitiveType::SByte: return "SByte";
        case PrimitiveType::Single: return "Single";
        case PrimitiveType::TimeSpan: return "TimeSpan";
        case PrimitiveType::DateTime: return "DateTime";
        case PrimitiveType::UInt16: return "UInt16";
        case PrimitiveType::UInt32: return "UInt32";
        case PrimitiveType::UInt64: return "UInt64";
        case PrimitiveType::Null: return "Null";
        case PrimitiveType::String: return "String";
        // None shares the fallback with codes that match no enumerator, such as 4. Leaving out a
        // default case lets the compiler warn when a new enumerator is not handled.
        case PrimitiveType::None: break;
    }
    return "unknown";
}

namespace {

// Inline objects nest (an enumeration value inside a class inside an array...). The record needs two
// levels; anything much deeper is a malformed or hostile stream and must not exhaust the stack.
constexpr int kMaxDepth = 32;
// 32 is also the largest number of dimensions a .NET array can have.
constexpr std::int32_t kMaxRank = 32;

// Two digits in all cases, high nibble first: 26 gives 0x1a and 5 gives 0x05.
std::string Hex(std::uint8_t v) {
    static constexpr char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[v >> 4] + digits[v & 15];
}

// Width of a fixed-size primitive, 0 for the variable ones (Char, Decimal), -1 for codes that are not
// value types.
int PrimitiveWidth(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte: return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
        // A Char takes one to three bytes of UTF-8 and a Decimal is a length-prefixed text, so
        // neither has a width known in advance.
        case PrimitiveType::Char:
        case PrimitiveType::Decimal: return 0;
        // None, Null, String and undefined codes end here; PrimitiveCode turns the -1 into an
        // error before such a type is used for reading.
        default: return -1;
    }
}

// A little-endian value of 1, 2, 4 or 8 bytes, zero-extended. Fixed-size loads keep the compiler
// from assembling the value in memory piece by piece.
inline std::uint64_t LittleEndian(const std::uint8_t* p, std::size_t width) {
    switch (width) {
        case 1: return p[0];
        case 2: return static_cast<std::uint64_t>(p[0]) | static_cast<std::uint64_t>(p[1]) << 8;
        case 4:
            return static_cast<std::uint64_t>(p[0]) | static_cast<std::uint64_t>(p[1]) << 8 |
                   static_cast<std::uint64_t>(p[2]) << 16 | static_cast<std::uint64_t>(p[3]) << 24;
        // Callers take the width from PrimitiveWidth, so what is left here is 8. They must also
        // have checked with Need that the bytes exist.
        default: {
            std::uint64_t v = 0;
            for (std::size_t i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
            return v;
        }
    }
}

// What a UTF-8 lead byte promises: the sequence length (0 when the byte cannot start one) and
// the range its second byte must lie in.
struct Utf8Lead {
    std::size_t length = 0;
    // The default is the full range of continuation bytes; ClassifyLead narrows it for four
    // special lead bytes.
    std::uint8_t lo = 0x80, hi = 0xBF;
};

// 0x80 to 0xC1 and 0xF5 upwards leave the length at 0: they are continuation bytes, leads of
// overlong two-byte forms, or leads beyond the last code point. ASCII also gives 0, so callers
// deal with it first.
Utf8Lead ClassifyLead(std::uint8_t b0) {
    Utf8Lead lead;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        lead.length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        lead.length = 3;
        // After E0 a second byte below A0 would spell a code point that fits in two bytes; after
        // ED one above 9F would spell a UTF-16 surrogate.
        if (b0 == 0xE0) lead.lo = 0xA0;
        if (b0 == 0xED) lead.hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        lead.length = 4;
        // The same for four bytes: F0 needs at least 90 to exclude overlong forms, and F4 at most
        // 8F to stay within U+10FFFF.
        if (b0 == 0xF0) lead.lo = 0x90;
        if (b0 == 0xF4) lead.hi = 0x8F;
    }
    return lead;
}

// Length of the UTF-8 sequence at the front of `s` if it is valid, else 0.
std::size_t ValidSequence(const std::uint8_t* s, std::size_t left) {
    // Reads s[0] unconditionally, so `left` must be at least 1.
    if (s[0] < 0x80) return 1;
    const Utf8Lead lead = ClassifyLead(s[0]);
    const std::size_t n = lead.length;
    if (n == 0 || left < n) return 0;
    // Only the second byte has a range that depends on the lead; the later ones need just be
    // continuation bytes.
    if (s[1] < lead.lo || s[1] > lead.hi) return 0;
    for (std::size_t i = 2; i < n; ++i) {
        if (s[i] < 0x80 || s[i] > 0xBF) return 0;
    }
    return n;
}

// Length of the longest start of an invalid sequence that could have begun a valid one (at least 1):
// the platform replaces each such piece with one U+FFFD.
std::size_t MaximalSubpart(const std::uint8_t* s, std::size_t left) {
    const Utf8Lead lead = ClassifyLead(s[0]);
    if (lead.length == 0) return 1;
    std::size_t i = 1;
    // For E2 82 41 the first two bytes fit and 41 does not, so the result is 2: one replacement,
    // then the letter A. For ED A0 80 the A0 is already out of range, so the result is 1 and the
    // two bytes behind it are replaced one by one.
    for (; i < lead.length && i < left; ++i) {
        const std::uint8_t lower = i == 1 ? lead.lo : 0x80;
        const std::uint8_t upper = i == 1 ? lead.hi : 0xBF;
        if (s[i] < lower || s[i] > upper) break;
    }
    return i;
}

// A cursor over the input plus the tables needed while reading. Positions in error messages are
// byte offsets from the start of the input.
class Parser {
public:
    // The bytes are borrowed, not copied, and must stay in place while the parser runs.
    explicit Parser(std::span<const std::uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

    // Can be called once per parser, since the finished graph is moved out at the end.
    Graph Run() {
        // Room for what a record of this size usually holds
        // keeps the tables from being copied as they grow.
        graph_.values.reserve(size_ / 5 + 16);
        graph_.objects.reserve(size_ / 24 + 16);
        graph_.entries.reserve(size_ / 64 + 16);
        ExpectHeader();
        while (true) {
            const std::size_t at = pos_;
            // The enumeration has a fixed underlying type, so any byte may be cast to it; values
            // without a case reach the default branch.
            const auto type = static_cast<RecordType>(U8());
            switch (type) {
                case RecordType::MessageEnd:
                    // The end marker must be the last byte of the input, so appended data is an
                    // error rather than ignored.
                    if (pos_ != size_) {
                        Fail(pos_, std::to_string(size_ - pos_) + " byte(s) after the end of the record");
                    }
                    if (graph_.rootId == 0) Fail(at, "the stream names no root object");
                    // The index must exist before the check, because Find returns null for every
                    // id until it is built. Building it also rejects ids used by two objects.
                    graph_.BuildIndex();
                    CheckReferences();
                    return std::move(graph_);
                case RecordType::BinaryLibrary: Library(); break;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes: ClassRecord(type, 0); break;
                case RecordType::BinaryObjectString: StringRecord(); break;
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: ArrayRecord(type, 0); break;
                default: BadRecord(at, type, "at the top level");
            }
        }
    }

private:
    // Kept out of line and marked cold so that building the message does not weigh on the reading
    // paths that call it.
    [[noreturn, gnu::cold, gnu::noinline]] void Fail(std::size_t at, const std::string& what) const {
        throw RecordFormatError("record stream invalid at byte " + std::to_string(at) + ": " + what);
    }
    [[noreturn]] void BadRecord(std::size_t at, RecordType type, const char* where) const {
        const auto code = static_cast<std::uint8_t>(type);
        // Call records are known to the format, so they get a message of their own instead of a
        // bare code.
        if (type == RecordType::MethodCall || type == RecordType::MethodReturn) {
            Fail(at, "remoting call records have no place in a stored record");
        }
        Fail(at, "record type " + Hex(code) + " not allowed " + where);
    }

    // pos_ never passes size_, so the subtraction cannot wrap, whereas pos_ + n could for a huge
    // n. Every direct read from data_ must be preceded by this or an equal check.
    void Need(std::size_t n) const {
        if (size_ - pos_ < n) [[unlikely]] {
            Truncated(n);
        }
    }
    [[noreturn, gnu::cold, gnu::noinline]] void Truncated(std::size_t n) const {
        throw RecordFormatError("record stream truncated at byte " + std::to_string(pos_) + ": needs " +
                                std::to_string(n) + " more byte(s), " + std::to_string(size_ - pos_) + " left");
    }
    std::uint8_t U8() {
        Need(1);
        return data_[pos_++];
    }
    std::uint32_t U32() {
        Need(4);
        const std::uint8_t* p = data_ + pos_;
        pos_ += 4;
        // Built by shifts, so the result does not depend on the byte order of the host.
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

    // A count that must fit the rest of the stream, each counted thing taking at least `minBytes`.
    std::int32_t Count(const char* what, std::size_t minBytes) {
        const std::size_t at = pos_;
        const std::int32_t n = I32();
        if (n < 0) Fail(at, std::string(what) + " " + std::to_string(n) + " is below zero");
        // The product is formed in 64 bits and cannot overflow. Checking here keeps a small stream
        // from causing a huge allocation: 1000 members with 40 bytes left fail before any memory
        // is claimed. With `minBytes` 0 only the sign is tested.
        if (static_cast<std::uint64_t>(n) * minBytes > size_ - pos_) {
            Fail(at, std::string(what) + " " + std::to_string(n) + " exceeds the " + std::to_string(size_ - pos_) +
                         " byte(s) left");
        }
        return n;
    }

    // Reads a length in groups of seven bits, lowest group first, then returns a view of that many
    // input bytes without checking or copying them.
    std::string_view RawText() {
        const std::size_t at = pos_;
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            if (shift == 35) Fail(at, "text length takes more than five bytes");
            const std::uint8_t b = U8();
            // Four bytes supply 28 bits, so the fifth may add three more to stay within 31. The
            // test also refuses a fifth byte that asks for a sixth.
            if (shift == 28 && b > 0x07) Fail(at, "text length beyond 2^31 - 1");
            // The top bit says that another byte follows. AC 02 gives 0x2C, then 2 << 7, together
            // 44 + 256 = 300.
            length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) break;
        }
        if (length > size_ - pos_) {
            Fail(at, "text of " + std::to_string(length) + " byte(s) runs past the end (" + std::to_string(size_ - pos_) +
                         " left)");
        }
        const auto* p = reinterpret_cast<const char*>(data_ + pos_);
        pos_ += length;
        return {p, length};
    }

    // A text, with invalid UTF-8 replaced the way the platform's decoder does it.
    std::string_view Text() {
        const std::string_view raw = RawText();
        const auto* s = reinterpret_cast<const std::uint8_t*>(raw.data());
        std::size_t i = 0;
        // Most texts are plain ASCII: eight bytes at a time until a byte with its top bit set.
        while (i + 8 <= raw.size()) {
            std::uint64_t word;
            std::memcpy(&word, s + i, sizeof word);
            // The mask is the same in each byte, so host byte order does not matter, and memcpy
            // allows the load at any alignment.
            if ((word & 0x8080808080808080ull) != 0) break;
            i += 8;
        }
        // Goes on from the last whole ASCII word, so it handles both the tail of under eight bytes
        // and everything from the first word with a non-ASCII byte.
        while (i < raw.size()) {
            if (s[i] < 0x80) {
                ++i;
                continue;
            }
            const std::size_t n = ValidSequence(s + i, raw.size() - i);
            if (n == 0) return Repair(raw, i);
            i += n;
        }
        return raw;
    }

    // Everything before `firstBad` has already been validated by Text and is copied as it is; from
    // there valid sequences are copied and invalid pieces replaced.
    std::string_view Repair(std::string_view raw, std::size_t firstBad) {
        std::string fixed(raw.substr(0, firstBad));
        const auto* s = reinterpret_cast<const std::uint8_t*>(raw.data());
        std::size_t i = firstBad;
        while (i < raw.size()) {
            const std::size_t n = ValidSequence(s + i, raw.size() - i);
            if (n > 0) {
                fixed.append(raw.substr(i, n));
                i += n;
            } else {
                // U+FFFD in UTF-8. MaximalSubpart returns at least 1, so the loop always advances.
                fixed += "\xEF\xBF\xBD";
                i += MaximalSubpart(s + i, raw.size() - i);
            }
        }
        // The graph owns the repaired text and a view of it is handed out. The container must
        // therefore keep existing strings where they are when it grows, or earlier views would
        // dangle.
        return graph_.repairedTexts.emplace_back(std::move(fixed));
    }

    // The header is the type byte followed by four 32-bit integers: root id, header id, major and
    // minor version.
    void ExpectHeader() {
        const std::size_t at = pos_;
        if (U8() != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
            Fail(at, "the stream does not open with a serialization header");
        }
        // Only noted here. The root object comes later in the stream, and CheckReferences confirms
        // that it did.
        graph_.rootId = I32();
        I32();  // header id: not used by stored records
        const std::int32_t major = I32();
        const std::int32_t minor = I32();
        if (major != 1 || minor != 0) {
            Fail(at, "format version " + std::to_string(major) + "." + std::to_string(minor) + ", expected 1.0");
        }
    }

    // Libraries can appear at the top level or just in front of a value, so both Run and
    // ValueRecord call this.
    void Library() {
        const std::size_t at = pos_;
        const std::int32_t id = I32();
        const std::string_view name = Text();
        if (!libraryIds_.insert(id).second) Fail(at, "library id " + std::to_string(id) + " declared twice");
        graph_.libraries.emplace_back(id, name);
    }

    // Classes must come after the library they name. `at` is the caller's position for the
    // message, taken before the id was read.
    void KnownLibrary(std::size_t at, std::int32_t id) const {
        if (libraryIds_.count(id) == 0) {
            Fail(at, "class refers to library " + std::to_string(id) + ", which the stream has not declared");
        }
    }

    // Returns an index rather than a pointer, because the object table may move as it grows. The
    // object is stored by value, so its fields must be final by the time of the call.
    std::uint32_t AddObject(Object object) {
        if (graph_.objects.size() >= UINT32_MAX) Fail(pos_, "too many objects");
        graph_.objects.push_back(object);
        return static_cast<std::uint32_t>(graph_.objects.size() - 1);
    }

    // Everything that reaches Primitive should pass through here first, so that a width of -1 does
    // not occur there.
    PrimitiveType PrimitiveCode(std::size_t at, std::uint8_t code) const {
        const auto t = static_cast<PrimitiveType>(code);
        if (PrimitiveWidth(t) < 0) Fail(at, "primitive type " + Hex(code) + " is not a value type");
        return t;
    }

    // Reads one value without a record type byte in front. How `bits` is to be understood depends
    // on the type: a zero-extended number, the bytes of a character, or the place of a text.
    Value Primitive(PrimitiveType t) {
        Value v;
        v.kind = Value::Kind::Primitive;
        v.primitive = t;
        const int width = PrimitiveWidth(t);
        if (width > 0) {
            const auto n = static_cast<std::size_t>(width);
            Need(n);
            v.bits = LittleEndian(data_ + pos_, n);
            pos_ += n;
        } else if (t == PrimitiveType::Char) {
            const std::size_t at = pos_;
            const std::uint8_t lead = U8();
            // Four-byte leads are refused because a .NET Char is one UTF-16 unit, and those code
            // points need two.
            std::size_t n = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : 0;
            if (n == 0) Fail(at, "malformed character");
            // Step back to the lead byte, so that length check, validation and packing all cover
            // the whole sequence.
            pos_ = at;
            Need(n);
            if (ValidSequence(data_ + pos_, n) != n) Fail(at, "malformed character");
            // The UTF-8 bytes are packed as they stand, the first lowest, and not decoded to a
            // code point: C3 A9 becomes 0xA9C3.
            for (std::size_t i = 0; i < n; ++i) v.bits |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
            pos_ += n;
        } else {  // Decimal, kept as its text
            const std::string_view text = RawText();
            const auto offset = static_cast<std::uint64_t>(reinterpret_cast<const std::uint8_t*>(text.data()) - data_);
            // The upper half holds the offset from the start of the input and the lower half the
            // length: a 4-byte text at offset 100 becomes 100 << 32 | 4.
            v.bits = offset << 32 | text.size();
        }
        return v;
    }

    // A member type description, read in two passes as the format lays it out: all the type codes,
    // then the extra information of those that carry any.
    void MemberTypes(ClassInfo& info) {
        for (MemberInfo& m : info.members) {
            const std::size_t at = pos_;
            const std::uint8_t code = U8();
            // PrimitiveArray is the highest code, so one comparison covers every undefined value.
            if (code > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
                Fail(at, "member type " + Hex(code) + " of " + std::string(m.name) + " is unknown");
            }
            m.type = static_cast<BinaryType>(code);
        }
        for (MemberInfo& m : info.members) {
            const std::size_t at = pos_;
            switch (m.type) {
                case BinaryType::Primitive:
                case BinaryType::PrimitiveArray:
                    // For a primitive array this is the element type. The width is set just for
                    // fixed-size primitive members, since ClassRecord takes a width above 0 as
                    // leave to read the value in place with no type byte.
                    m.primitive = PrimitiveCode(at, U8());
                    if (m.type == BinaryType::Primitive && PrimitiveWidth(m.primitive) > 0) {
                        m.width = static_cast<std::uint8_t>(PrimitiveWidth(m.primitive));
                    }
                    break;
                case BinaryType::SystemClass: m.typeName = Text(); break;
                case BinaryType::Class:
                    m.typeName = Text();
                    // The library id follows the name, so the name has to be read first even
                    // though the check concerns the id.
                    KnownLibrary(at, I32());
                    break;
                // Strings, plain objects and arrays of these carry no extra information, so
                // nothing may be read for them.
                default: break;
            }
        }
    }

    // A class record of any of the five kinds; returns its object's index.
    std::uint32_t ClassRecord(RecordType type, int depth) {
        if (depth > kMaxDepth) Fail(pos_, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
        // The caller has already consumed the type byte; step back so that errors point at the
        // start of the record.
        const std::size_t at = pos_ - 1;
        Object object;
        object.kind = Object::Kind::Class;
        object.id = I32();
        // This short form has only an object id and the id of an earlier object whose class
        // description it shares.
        if (type == RecordType::ClassWithId) {
            const std::size_t metaAt = pos_;
            const std::int32_t metadataId = I32();
            // Objects of one class usually come in a row.
            if (lastMetadata_ == nullptr || metadataId != lastMetadataId_) {
                const auto found = metadata_.find(metadataId);
                if (found == metadata_.end()) {
                    Fail(metaAt, "object " + std::to_string(object.id) + " refers to the description of object " +
                                     std::to_string(metadataId) + ", which precedes it nowhere");
                }
                lastMetadataId_ = metadataId;
                lastMetadata_ = found->second;
            }
            object.classInfo = lastMetadata_;
        } else {
            // Pointers to this entry are kept in metadata_ and in objects, so the container must
            // not relocate its elements as it grows.
            ClassInfo& info = graph_.classes.emplace_back();
            info.system = type == RecordType::SystemClassWithMembers || type == RecordType::SystemClassWithMembersAndTypes;
            info.name = Text();
            // A member name takes at least its one length byte, hence a minimum of 1.
            const std::int32_t count = Count("member count", 1);
            info.members.resize(static_cast<std::size_t>(count));
            for (MemberInfo& m : info.members) m.name = Text();
            if (type == RecordType::SystemClassWithMembersAndTypes || type == RecordType::ClassWithMembersAndTypes) {
                MemberTypes(info);
            }
            // System classes live in the core library and have no library id in the stream.
            if (!info.system) {
                const std::size_t libAt = pos_;
                info.libraryId = I32();
                KnownLibrary(libAt, info.libraryId);
            }
            // Registered before the members are read, so an object nested in this one can already
            // refer to the description. Duplicates among other kinds of object are found later by
            // BuildIndex.
            if (!metadata_.emplace(object.id, &info).second) Fail(at, "object id " + std::to_string(object.id) + " used twice");
            object.classInfo = &info;
        }
        // Taken from the object and not from lastMetadata_, which nested records may change during
        // the loop.
        const ClassInfo& info = *object.classInfo;
        object.first = static_cast<std::uint32_t>(graph_.values.size());
        object.count = static_cast<std::uint32_t>(info.members.size());
        // Claim the slots first: nested inline objects append their own values behind them.
        graph_.values.resize(graph_.values.size() + info.members.size());
        // Added before its members are read, so an outer object has a lower index than the ones
        // written inside it.
        const std::uint32_t index = AddObject(object);
        for (std::size_t i = 0; i < info.members.size(); ++i) {
            const MemberInfo& m = info.members[i];
            if (m.width > 0) {
                // The common case, read in place: a fixed-size primitive.
                Need(m.width);
                Value& v = graph_.values[object.first + i];
                v.kind = Value::Kind::Primitive;
                v.primitive = m.primitive;
                v.bits = LittleEndian(data_ + pos_, m.width);
                pos_ += m.width;
                continue;
            }
            // Read into a local first: nested objects can grow graph_.values, and a reference to
            // the slot taken before the call would dangle.
            const Value v = m.type == BinaryType::Primitive ? Primitive(m.primitive) : ValueRecord(depth + 1, m.name);
            graph_.values[object.first + i] = v;
        }
        return index;
    }

    // Text objects share the id space with classes and arrays, so references reach them in the
    // same way.
    std::uint32_t StringRecord() {
        Object object;
        object.kind = Object::Kind::String;
        object.id = I32();
        object.text = Text();
        return AddObject(object);
    }

    // An object written in place is also reached through its id.
    Value ReferenceTo(std::uint32_t index) const {
        Value v;
        v.kind = Value::Kind::Reference;
        v.reference = graph_.objects[index].id;
        return v;
    }

    // One value in member or array-slot position: null, a reference, a text, a boxed primitive or a
    // nested object.
    Value ValueRecord(int depth, std::string_view member) {
        // Loops because a library declaration may stand in front of the value; it is recorded and
        // the next type byte tried. Runs of nulls are refused here, since ArrayRecord handles them
        // itself.
        while (true) {
            const std::size_t at = pos_;
            const auto type = static_cast<RecordType>(U8());
            Value v;
            switch (type) {
                case RecordType::BinaryLibrary: Library(); continue;
                case RecordType::ObjectNull: return v;
                case RecordType::MemberReference: {
                    v.kind = Value::Kind::Reference;
                    v.reference = I32();
                    // The target may come later in the stream, so its existence cannot be checked
                    // yet; the position is kept for the error message.
                    pendingReferences_.push_back({v.reference, at});
                    return v;
                }
                case RecordType::MemberPrimitiveTyped: {
                    const std::size_t typeAt = pos_;
                    // The type code stands in the stream here, as the member was not declared
                    // primitive. The resulting Value is the same as for an unboxed one.
                    return Primitive(PrimitiveCode(typeAt, U8()));
                }
                case RecordType::BinaryObjectString: return ReferenceTo(StringRecord());
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes: return ReferenceTo(ClassRecord(type, depth));
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: return ReferenceTo(ArrayRecord(type, depth));
                // The temporary string lives until the call ends, which is long enough because
                // BadRecord throws from within it.
                default: BadRecord(at, type, ("as the value of " + std::string(member)).c_str());
            }
        }
    }

    // Reads the four array record kinds into one form: a total length plus entries that carry
    // their slot number. Slots holding null get no entry.
    std::uint32_t ArrayRecord(RecordType type, int depth) {
        if (depth > kMaxDepth) Fail(pos_, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
        const std::size_t at = pos_ - 1;
        Object object;
        object.kind = Object::Kind::Array;
        object.id = I32();
        BinaryType elementType = BinaryType::Object;
        PrimitiveType elementPrimitive = PrimitiveType::None;
        if (type == RecordType::BinaryArray) {
            const std::size_t typeAt = pos_;
            const std::uint8_t arrayType = U8();
            if (arrayType > static_cast<std::uint8_t>(BinaryArrayType::RectangularOffset)) {
                Fail(typeAt, "array type " + Hex(arrayType) + " is unknown");
            }
            object.arrayType = static_cast<BinaryArrayType>(arrayType);
            const std::size_t rankAt = pos_;
            object.rank = I32();
            if (object.rank < 1 || object.rank > kMaxRank) Fail(rankAt, "array rank " + std::to_string(object.rank));
            std::int64_t total = 1;
            for (std::int32_t r = 0; r < object.rank; ++r) {
                const std::size_t lenAt = pos_;
                const std::int32_t length = I32();
                if (length < 0) Fail(lenAt, "array length " + std::to_string(length) + " is below zero");
                // Both factors are at most 2^31 - 1, so the 64-bit product cannot overflow before
                // the next line checks it. Lengths 3 and 4 give 12 slots, numbered 0 to 11 across
                // all dimensions.
                total *= length;
                if (total > INT32_MAX) Fail(lenAt, "array holds more than 2^31 - 1 elements");
            }
            const bool offsets = object.arrayType == BinaryArrayType::SingleOffset ||
                                 object.arrayType == BinaryArrayType::JaggedOffset ||
                                 object.arrayType == BinaryArrayType::RectangularOffset;
            if (offsets) {
                for (std::int32_t r = 0; r < object.rank; ++r) {
                    const std::int32_t bound = I32();
                    // There is one bound per dimension and all must be read to stay in step with
                    // the stream, but only the first is kept.
                    if (r == 0) object.lowerBound = bound;
                }
            }
            object.length = total;
            const std::size_t elemAt = pos_;
            const std::uint8_t code = U8();
            if (code > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
                Fail(elemAt, "element type " + Hex(code) + " is unknown");
            }
            elementType = static_cast<BinaryType>(code);
            const std::size_t infoAt = pos_;
            switch (elementType) {
                case BinaryType::Primitive:
                case BinaryType::PrimitiveArray: {
                    const PrimitiveType p = PrimitiveCode(infoAt, U8());
                    // With primitive arrays as elements, each slot holds a record of its own, so
                    // the code is checked but not used to read the slots.
                    if (elementType == BinaryType::Primitive) elementPrimitive = p;
                    break;
                }
                // The element class name is not kept, but it must be read to reach what follows.
                case BinaryType::SystemClass: Text(); break;
                case BinaryType::Class:
                    Text();
                    KnownLibrary(infoAt, I32());
                    break;
                default: break;
            }
        } else {
            // No minimum size per slot can be demanded, because a short run record may cover many:
            // 200 nulls take two bytes.
            object.length = Count("array length", 0);
            if (type == RecordType::ArraySinglePrimitive) {
                const std::size_t typeAt = pos_;
                elementPrimitive = PrimitiveCode(typeAt, U8());
                elementType = BinaryType::Primitive;
            } else if (type == RecordType::ArraySingleString) {
                elementType = BinaryType::String;
            }
        }
        // Gathered locally because nested arrays append to graph_.entries while this one is being
        // read; its own entries must end up side by side.
        std::vector<ArrayEntry> slots;
        if (elementType == BinaryType::Primitive) {
            const int width = PrimitiveWidth(elementPrimitive);
            // Checked before reserving memory. 100 Int32 values need 400 bytes; Char and Decimal
            // count as at least one byte each.
            if (static_cast<std::uint64_t>(object.length) * static_cast<std::uint64_t>(width > 0 ? width : 1) > size_ - pos_) {
                Fail(at, "array of " + std::to_string(object.length) + " " + PrimitiveTypeName(elementPrimitive) +
                             " runs past the end");
            }
            slots.reserve(static_cast<std::size_t>(object.length));
            // Primitive elements follow one another without type bytes, and each gets an entry,
            // zeros included.
            for (std::int64_t i = 0; i < object.length; ++i) slots.push_back({i, Primitive(elementPrimitive)});
        } else {
            std::int64_t i = 0;
            while (i < object.length) {
                const std::size_t slotAt = pos_;
                // Look ahead one byte: a run of nulls is handled here, anything else is put back
                // for ValueRecord to read.
                const auto next = static_cast<RecordType>(U8());
                if (next == RecordType::ObjectNullMultiple256 || next == RecordType::ObjectNullMultiple) {
                    const std::int64_t run = next == RecordType::ObjectNullMultiple256 ? U8() : I32();
                    // A run must advance by at least one slot and may not pass the end. For length
                    // 5, a text, a run of 3 and another text give entries for slots 0 and 4.
                    if (run < 1 || run > object.length - i) {
                        Fail(slotAt, "run of " + std::to_string(run) + " empty slots in an array with " +
                                         std::to_string(object.length - i) + " slot(s) left");
                    }
                    i += run;
                    continue;
                }
                pos_ = slotAt;
                const Value v = ValueRecord(depth + 1, "an array slot");
                if (v.kind != Value::Kind::Null) slots.push_back({i, v});
                ++i;
            }
        }
        // Nested arrays have stored their entries by now, so first and count describe one unbroken
        // stretch belonging to this array.
        object.first = static_cast<std::uint32_t>(graph_.entries.size());
        object.count = static_cast<std::uint32_t>(slots.size());
        graph_.entries.insert(graph_.entries.end(), slots.begin(), slots.end());
        return AddObject(object);
    }

    // Runs after the whole stream is read, when forward references can be resolved too.
    void CheckReferences() const {
        for (const auto& [id, at] : pendingReferences_) {
            if (graph_.Find(id) == nullptr) Fail(at, "reference to object " + std::to_string(id) + ", which the stream does not hold");
        }
        if (graph_.Find(graph_.rootId) == nullptr) {
            // Byte 1 is where the header holds the root id, right behind its type byte.
            Fail(1, "the root object " + std::to_string(graph_.rootId) + " is not in the stream");
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    Graph graph_;
    // Class descriptions by the id of the object that first carried them. Objects in the short
    // form are not entered, so they cannot serve as the source of a description.
    std::unordered_map<std::int32_t, const ClassInfo*> metadata_;
    std::unordered_set<std::int32_t> libraryIds_;
    std::int32_t lastMetadataId_ = 0;
    // Null until the first look-up, so that lastMetadataId_ of 0 is not mistaken for a remembered
    // id.
    const ClassInfo* lastMetadata_ = nullptr;
    // Target id and byte position of the reference, in stream order.
    std::vector<std::pair<std::int32_t, std::size_t>> pendingReferences_;
};

}  // namespace

// Looks the id up in whichever table BuildIndex filled. The pointer leads into `objects` and is
// good only as long as that is not changed.
const Object* Graph::Find(std::int32_t id) const {
    if (!dense_.empty() || !sorted_.empty()) {
        // Computed in 64 bits, since the distance between two 32-bit ids can exceed 32 bits.
        const std::int64_t slot = static_cast<std::int64_t>(id) - denseBase_;
        if (!dense_.empty()) {
            // An id outside the table and a gap within it, marked -1, both mean that there is no
            // such object.
            if (slot < 0 || slot >= static_cast<std::int64_t>(dense_.size()) || dense_[static_cast<std::size_t>(slot)] < 0) {
                return nullptr;
            }
            return &objects[static_cast<std::size_t>(dense_[static_cast<std::size_t>(slot)])];
        }
        // Pairs sort by id and then by index, so searching with index 0 lands on the entry for
        // this id if there is one.
        const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<std::int32_t, std::uint32_t>(id, 0));
        if (it == sorted_.end() || it->first != id) return nullptr;
        return &objects[it->second];
    }
    return nullptr;
}

// Fills one of the two tables, and must run again if objects are added or reordered, since both
// hold positions in `objects`.
void Graph::BuildIndex() {
    dense_.clear();
    sorted_.clear();
    // Both tables stay empty, so Find returns null for any id, and CheckReferences then reports
    // the root as absent.
    if (objects.empty()) return;
    std::int64_t lo = objects.front().id, hi = lo;
    for (const Object& o : objects) {
        lo = std::min<std::int64_t>(lo, o.id);
        hi = std::max<std::int64_t>(hi, o.id);
    }
    const auto duplicate = [](std::int32_t id) {
        throw RecordFormatError("record stream invalid: object id " + std::to_string(id) + " used twice");
    };
    // The formatter numbers objects densely; a table indexed by id is then the quickest look-up.
    if (hi - lo < 4 * static_cast<std::int64_t>(objects.size()) + 64) {
        // Ten objects with ids 1 to 50 span 49, below 4 * 10 + 64 = 104, and get a table of 50
        // slots. Two objects with ids 1 and 1000 span 999, above 72, and go to the sorted list, so
        // scattered ids cannot blow up the table.
        denseBase_ = lo;
        dense_.assign(static_cast<std::size_t>(hi - lo + 1), -1);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            std::int32_t& slot = dense_[static_cast<std::size_t>(objects[i].id - lo)];
            // A slot already filled means a second object with the same id, which would make
            // references ambiguous.
            if (slot >= 0) duplicate(objects[i].id);
            slot = static_cast<std::int32_t>(i);
        }
        return;
    }
    sorted_.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) sorted_.emplace_back(objects[i].id, static_cast<std::uint32_t>(i));
    std::sort(sorted_.begin(), sorted_.end());
    // After sorting, equal ids are neighbours, so comparing each with the one before finds any
    // duplicate.
    for (std::size_t i = 1; i < sorted_.size(); ++i) {
        if (sorted_[i].first == sorted_[i - 1].first) duplicate(sorted_[i].first);
    }
}

// Each call gets a fresh Parser, so no ids or descriptions carry over from one stream to the next.
Graph Parse(std::span<const std::uint8_t> bytes) { return Parser(bytes).Run(); }

}  // namespace record::nrbf
