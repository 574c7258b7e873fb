// Base64 of the stored record: the standard alphabet with padding, read strictly.

#include <random>

#include <gtest/gtest.h>

#include "core/record/Base64.h"

namespace {

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesTheStandardTestVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(record::Base64Encode(Bytes(plain)), encoded);
        EXPECT_EQ(record::Base64Decode(encoded), Bytes(plain)) << encoded;
    }
}

TEST(Base64, UsesPlusAndSlashWithoutLineBreaks) {
    const std::vector<std::uint8_t> high(120, 0xFB);
    const std::string text = record::Base64Encode(high);
    EXPECT_EQ(text.substr(0, 4), "+/v7");
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.size(), 160u);
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
    std::mt19937 rng(7);
    for (std::size_t n = 0; n < 300; ++n) {
        std::vector<std::uint8_t> data(n);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
        EXPECT_EQ(record::Base64Decode(record::Base64Encode(data)), data) << n;
    }
}

TEST(Base64, RefusesAnythingButStrictBase64) {
    for (const char* text : {
             "Zg",          // no padding
             "Zg=",         // short padding
             "Zm9vYg==\n",  // line break
             " Zm9v",       // white space
             "Zm9v\r\nYmFy",
             "Zm-v",        // URL-safe alphabet
             "Zm_v",
             "Zm9v====",    // padding without data
             "Z===",
             "====",
             "Zg==Zg==",    // padding in the middle
             "Zm=v",
             "Zh==",        // stray bits after the last byte
             "Zm9=",
             "Zm9v\xc3\xa9"}) {
        EXPECT_THROW(record::Base64Decode(text), record::Base64Error) << '"' << text << '"';
    }
    EXPECT_THROW(record::Base64Decode(std::string_view("Zm9v\0\0\0\0", 8)), record::Base64Error);
}

TEST(Base64, NamesTheOffendingCharacter) {
    try {
        record::Base64Decode("Zm9v*mFy");
        FAIL();
    } catch (const record::Base64Error& e) {
        EXPECT_STREQ(e.what(), "not Base64: '*' at position 4");
    }
}

}  // namespace
