/*
 * Joins the record serialiser and Base64 into one step each way. Encoding lets exceptions through
 * to the caller, while decoding turns them into a failure kind and a message. DecodeRecord stops
 * at the first stage that fails, so the stream reader runs only on text that decoded as Base64.
 */
#include "core/record/RecordCodec.h"

#include "core/record/Base64.h"
#include "core/record/Nrbf.h"
#include "core/record/RecordSerializer.h"
#include "engine/Log.h"

namespace record {

std::vector<std::uint8_t> ToByteArray(const PlayerModel& player) { return WritePlayerRecord(player); }

DecodedRecord FromByteArray(std::span<const std::uint8_t> bytes) {
    DecodedRecord result;
    try {
        result.record = ReadPlayerRecord(bytes);
    } catch (const NotPlayerModelError& e) {
        result.failure = RecordFailure::NotPlayerModel;
        result.message = e.what();
    } catch (const RecordFormatError& e) {
        result.failure = RecordFailure::NotDeserialisable;
        result.message = e.what();
    } catch (const std::exception& e) {
        // Nothing else is expected from the reader; should it happen, it is still a record that
        // did not load, not a reason to stop the game.
        result.failure = RecordFailure::NotDeserialisable;
        result.message = e.what();
    }
    // A readable stream with another root object is not logged here, and neither is bad Base64 in
    // DecodeRecord; for those the reason is only in message.
    if (result.failure == RecordFailure::NotDeserialisable) engine::Debug::Log("exception: " + result.message);
    return result;
}

std::string EncodeRecord(const PlayerModel& player) { return Base64Encode(ToByteArray(player)); }

DecodedRecord DecodeRecord(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = Base64Decode(text);
    } catch (const Base64Error& e) {
        DecodedRecord result;
        result.failure = RecordFailure::NotBase64;
        result.message = e.what();
        return result;
    }
    return FromByteArray(bytes);
}

}  // namespace record
