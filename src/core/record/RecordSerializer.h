#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/record/PlayerModel.h"

namespace record {

// The player record in the stored binary form (.NET Remoting Binary Format, the object layout and
// record choices of the platform's binary formatter). Throws RecordWriteError when a value cannot be
// stored (a date-time outside 0001..9999).
std::vector<std::uint8_t> WritePlayerRecord(const PlayerModel& player);

// Reads a stored player record. Any well-formed stream of the record's shape loads, whatever its
// object numbering and record choices; members are matched by name, and members the stream lacks
// keep the values of a new record. Throws RecordFormatError for a stream that is broken or of another
// shape, NotPlayerModelError when its root object is not a PlayerModel.
PlayerModel ReadPlayerRecord(std::span<const std::uint8_t> bytes);

}  // namespace record
