#include "core/record/Base64.h"

#include <array>

namespace record {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) entry = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto kDecode = MakeDecodeTable();

// The four characters of a group, each looked up already shifted into place; a character outside the
// alphabet sets bit 24, so one test checks the whole group.
constexpr std::uint32_t kBad = 1u << 24;

constexpr std::array<std::uint32_t, 256> MakeShifted(int shift) {
    std::array<std::uint32_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const std::int8_t v = kDecode[static_cast<std::size_t>(c)];
        table[static_cast<std::size_t>(c)] = v < 0 ? kBad : static_cast<std::uint32_t>(v) << shift;
    }
    return table;
}

constexpr auto kDecode0 = MakeShifted(18);
constexpr auto kDecode1 = MakeShifted(12);
constexpr auto kDecode2 = MakeShifted(6);
constexpr auto kDecode3 = MakeShifted(0);

[[noreturn]] void BadCharacter(std::string_view text, std::size_t at) {
    const auto ch = static_cast<unsigned char>(text[at]);
    std::string shown = (ch >= 0x20 && ch < 0x7f) ? std::string("'") + static_cast<char>(ch) + "'"
                                                  : "byte " + std::to_string(ch);
    throw Base64Error("not Base64: " + shown + " at position " + std::to_string(at));
}

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.resize((bytes.size() + 2) / 3 * 4);
    std::size_t o = 0;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        const std::uint32_t v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    return out;
}

namespace {

bool IsSkippedSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::uint8_t> DecodeCompact(std::string_view text);

}  // namespace

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
    // Records copied through mail, editors or the platform's own encoder with line breaks come with
    // white space; the platform's decoder drops it wherever it stands, and so do we. The stored text
    // has none, so it is decoded as it stands and only a text that fails is looked at again.
    try {
        return DecodeCompact(text);
    } catch (const Base64Error&) {
        bool spaced = false;
        for (char c : text) spaced = spaced || IsSkippedSpace(c);
        if (!spaced) throw;
    }
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (!IsSkippedSpace(c)) compact += c;
    }
    return DecodeCompact(compact);
}

namespace {

std::vector<std::uint8_t> DecodeCompact(std::string_view text) {
    if (text.size() % 4 != 0) {
        throw Base64Error("not Base64: length " + std::to_string(text.size()) + " is not a multiple of 4");
    }
    if (text.empty()) return {};
    const std::size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> out(text.size() / 4 * 3 - padding);
    const auto value = [&](std::size_t i) -> std::uint32_t {
        const std::int8_t v = kDecode[static_cast<unsigned char>(text[i])];
        if (v < 0) BadCharacter(text, i);
        return static_cast<std::uint32_t>(v);
    };
    const std::size_t whole = padding == 0 ? text.size() : text.size() - 4;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t* o8 = out.data();
    for (std::size_t i = 0; i < whole; i += 4) {
        const std::uint32_t v = kDecode0[in[i]] | kDecode1[in[i + 1]] | kDecode2[in[i + 2]] | kDecode3[in[i + 3]];
        if (v & kBad) {
            for (std::size_t k = i; k < i + 4; ++k) value(k);  // names the first bad character
        }
        o8[0] = static_cast<std::uint8_t>(v >> 16);
        o8[1] = static_cast<std::uint8_t>(v >> 8);
        o8[2] = static_cast<std::uint8_t>(v);
        o8 += 3;
    }
    std::size_t o = static_cast<std::size_t>(o8 - out.data());
    if (padding > 0) {
        const std::size_t i = whole;
        std::uint32_t v = value(i) << 18 | value(i + 1) << 12;
        if (padding == 1) v |= value(i + 2) << 6;
        // Bits below the last whole byte must be zero, or two texts would decode alike.
        if ((padding == 2 ? v & 0xFFFF : v & 0xFF) != 0) {
            throw Base64Error("not Base64: stray bits in the last character before the padding");
        }
        out[o++] = static_cast<std::uint8_t>(v >> 16);
        if (padding == 1) out[o++] = static_cast<std::uint8_t>(v >> 8);
    }
    return out;
}

}  // namespace

}  // namespace record
