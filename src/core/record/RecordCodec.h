#pragma once

// The stored player record as the preferences store holds it: the binary form of the whole
// PlayerModel, as Base64 text, under the application identifier.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/record/Nrbf.h"  // the error types: RecordWriteError, RecordFormatError
#include "core/record/PlayerModel.h"

namespace record {

// The preferences key of the stored record.
inline constexpr std::string_view kApplicationIdentifier = "com.kestrova.stuntcar";

// Why a stored text gave no record.
enum class RecordFailure {
    None,
    NotBase64,          // the text is not strict Base64
    NotDeserialisable,  // the bytes are not a readable record stream
    NotPlayerModel,     // a readable stream whose root object is something else
};

struct DecodedRecord {
    std::optional<PlayerModel> record;  // set exactly when failure is None
    RecordFailure failure = RecordFailure::None;
    std::string message;  // what went wrong, for the debug log

    explicit operator bool() const { return record.has_value(); }
};

// The record's binary form. Failures (a value that cannot be stored) are thrown to the caller as
// RecordWriteError.
std::vector<std::uint8_t> ToByteArray(const PlayerModel& player);

// Reads the binary form. Never throws for bad input: a stream that does not deserialise is written
// to the debug log as "exception: " + the reason and comes back with failure NotDeserialisable and
// the reason in message; a readable stream of another object comes back as NotPlayerModel.
DecodedRecord FromByteArray(std::span<const std::uint8_t> bytes);

// ToByteArray, then standard Base64: the text that is stored.
std::string EncodeRecord(const PlayerModel& player);

// The reverse of EncodeRecord, with the three ways to fail told apart.
DecodedRecord DecodeRecord(std::string_view text);

}  // namespace record
