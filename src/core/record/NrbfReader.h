#pragma once

// A validating reader for .NET Remoting Binary Format streams. It turns a stream into a graph of
// plain objects (classes, arrays, texts) without knowing the player record; binding the graph to the
// record classes is a separate step.

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/record/Nrbf.h"

namespace record::nrbf {

struct MemberInfo {
    std::string_view name;
    // Streams without type information leave every member as Object: its value is a record.
    BinaryType type = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;
    std::uint8_t width = 0;  // bytes of a fixed-size primitive member, else 0
    std::string_view typeName;
};

struct ClassInfo {
    std::string_view name;
    bool system = false;
    std::int32_t libraryId = 0;  // 0 for system classes
    std::vector<MemberInfo> members;
};

struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::None;
    std::int32_t reference = 0;
    // The primitive's little-endian bits, zero-extended; for Char the UTF-8 bytes; for Decimal the
    // offset (high half) and length (low half) of its text in the stream.
    std::uint64_t bits = 0;
};

struct ArrayEntry {
    std::int64_t index;
    Value value;
};

struct Object {
    enum class Kind : std::uint8_t { Class, Array, String };
    Kind kind = Kind::Class;
    std::int32_t id = 0;
    // Class: its description; its member values are values[first, first + count).
    const ClassInfo* classInfo = nullptr;
    // Array: its non-null slots are entries[first, first + count), in slot order.
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::int64_t length = 0;
    BinaryArrayType arrayType = BinaryArrayType::Single;
    std::int32_t rank = 1;
    std::int32_t lowerBound = 0;  // of the first dimension
    // String: the text, valid UTF-8.
    std::string_view text;
};

class Graph {
public:
    std::int32_t rootId = 0;
    std::vector<Object> objects;
    std::vector<Value> values;
    std::vector<ArrayEntry> entries;

    // The object with that id, or null.
    const Object* Find(std::int32_t id) const;

    // Built by Parse: where each id lives in `objects`.
    void BuildIndex();

    std::deque<ClassInfo> classes;
    std::deque<std::string> repairedTexts;
    std::vector<std::pair<std::int32_t, std::string_view>> libraries;

private:
    std::int64_t denseBase_ = 0;
    std::vector<std::int32_t> dense_;
    std::vector<std::pair<std::int32_t, std::uint32_t>> sorted_;
};

// Reads a whole stream: header, records, end of message. Throws RecordFormatError with the offset of
// the fault for anything that is not a well-formed stream: truncation, unknown record or type codes,
// lengths beyond the data, duplicate object ids, references to objects the stream does not hold,
// nesting deeper than any record needs.
Graph Parse(std::span<const std::uint8_t> bytes);

}  // namespace record::nrbf
