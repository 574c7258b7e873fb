#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace record {

// Raised for text that is not Base64.
class Base64Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Standard Base64: the RFC 4648 alphabet, '=' padding, no line breaks.
std::string Base64Encode(std::span<const std::uint8_t> bytes);

// Decoding as the platform's decoder does it: spaces, tabs, carriage returns and line feeds are skipped
// wherever they stand; what is left must be strict Base64: only the standard alphabet, a length that is a
// multiple of four, padding only at the end, and no stray bits in the last character. Positions in the
// error messages count the characters left after the white space is dropped.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

}  // namespace record
