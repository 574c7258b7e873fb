// Base64 of the stored record: the standard alphabet with padding, read strictly apart from the white
// space the platform's decoder skips.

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
             "Zm9v\fYmFy",  // white space the platform does not skip
             "Zm9v\vYmFy",
             "Zg\n",        // white space does not stand in for padding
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

TEST(Base64, SkipsLineBreaksAndSpacesWhereverTheyStand) {
    const std::vector<std::uint8_t> foobar = Bytes("foobar");
    for (const char* text : {"Zm9vYmFy\n", "Zm9vYmFy\r\n", " Zm9vYmFy", "Zm9v\r\nYmFy", "Zm9v\tYmFy  \n\n",
                             "Z m 9 v Y m F y"}) {
        EXPECT_EQ(record::Base64Decode(text), foobar) << '"' << text << '"';
    }
    EXPECT_EQ(record::Base64Decode("Zg=\n="), Bytes("f"));
    EXPECT_EQ(record::Base64Decode(" \r\n\t"), Bytes(""));

    // A long record broken into 76-character lines, as MIME writers break it.
    std::vector<std::uint8_t> data(1000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 37);
    const std::string text = record::Base64Encode(data);
    std::string wrapped;
    for (std::size_t i = 0; i < text.size(); i += 76) wrapped += text.substr(i, 76) + "\r\n";
    EXPECT_EQ(record::Base64Decode(wrapped), data);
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
