#pragma once

// Building blocks of the .NET Remoting Binary Format in which the player record is stored.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace record {

// Raised for a stream that cannot be read as a player record: truncated, malformed, or of another
// shape. The message says what and where.
class RecordFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The stream is well formed but its root object is of another class.
class NotPlayerModelError : public RecordFormatError {
public:
    using RecordFormatError::RecordFormatError;
};

// Raised when a record cannot be written (a count that does not fit the format).
class RecordWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace nrbf {

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class BinaryArrayType : std::uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

const char* PrimitiveTypeName(PrimitiveType type);

// The stored form's list class for an element type, as the formatter names it.
inline constexpr const char* kListPrefix = "System.Collections.Generic.List`1[[";
inline constexpr const char* kStringListName =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

}  // namespace nrbf

// The game assembly's display name as the stored record names its library.
std::string AssemblyDisplayName();

}  // namespace record
