// The record decoder: the stored Base64 text and the binary stream behind it. Whatever the bytes,
// decoding never crashes, never throws, and every record it gives back stores, reads back and stores
// again as the same bytes.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

#include "FuzzSupport.h"
#include "core/record/RecordCodec.h"

namespace {

void CheckRoundTrip(const PlayerModel& player) {
    std::string text;
    try {
        text = record::EncodeRecord(player);
    } catch (const std::exception&) {
        return;  // a value the stored form cannot hold is refused, which is the writer's contract
    }
    record::DecodedRecord again = record::DecodeRecord(text);
    if (!again) fuzz::Broken("a record the writer stored does not read back");
    // Compared as stored bytes, not with ==: a float member may be NaN, which equals nothing.
    if (record::EncodeRecord(*again.record) != text) fuzz::Broken("a record read back differs from the one stored");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const std::span<const std::uint8_t> bytes(data, size);
    // The bytes as a stream, as the preferences would hold them after Base64...
    record::DecodedRecord decoded = record::FromByteArray(bytes);
    if (decoded) CheckRoundTrip(*decoded.record);
    // ...and as the stored text itself.
    record::DecodedRecord fromText =
        record::DecodeRecord(std::string_view(reinterpret_cast<const char*>(data), size));
    if (fromText) CheckRoundTrip(*fromText.record);
    return 0;
}
