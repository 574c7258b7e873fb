#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace record {

// Raised for text that is not strict Base64.
class Base64Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Standard Base64: the RFC 4648 alphabet, '=' padding, no line breaks.
std::string Base64Encode(std::span<const std::uint8_t> bytes);

// Strict decoding: only the standard alphabet, a length that is a multiple of four, padding only at the
// end, and no stray bits in the last character. No white space is skipped.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

}  // namespace record
