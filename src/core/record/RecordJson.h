#pragma once

// The player record as JSON, for people: every member under its own name in stored order, date-times
// as {"ticks": ..., "kind": "Utc", "iso": "2026-12-23T04:00:00.0000000Z"}, lists as
// {"capacity": ..., "version": ..., "items": [...]}. Converting a record to JSON and back gives the
// same record, down to list capacities and float bits (except NaN payloads).

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/record/PlayerModel.h"

namespace record {

class RecordJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

nlohmann::ordered_json RecordToJson(const PlayerModel& player);

// Reads what RecordToJson writes. Members left out keep the values of a new record; a list may also
// be a bare array (capacity and counter then those of a list built by adding its elements), a
// date-time may give only "iso", a float may be "NaN", "Infinity" or "-Infinity", an enumeration its
// name or its number. Unknown members, wrong types and numbers out of range throw RecordJsonError
// naming the member ("levelData.items[3].goodTime: expected a number").
PlayerModel RecordFromJson(const nlohmann::ordered_json& json);

}  // namespace record
