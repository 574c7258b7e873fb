/*
 * Two number tables are filled on first use and handed out by reference; the index is clamped, so
 * IntToStr_Tens(120) gives "99". Running CreateStrings again invalidates references handed out
 * earlier.
 */
#include "ui/StringCache.h"

#include <algorithm>

#include <fmt/format.h>

void StringCache::CreateStrings() {
    hundreds.clear();
    tens.clear();
    for (int i = 0; i < 1000; ++i) hundreds.push_back(fmt::format("{:03d}", i));
    for (int i = 0; i < 100; ++i) tens.push_back(fmt::format("{:02d}", i));
}

const std::string& StringCache::IntToStr_Tens(int index) {
    if (tens.empty()) CreateStrings();
    return tens[static_cast<size_t>(std::clamp(index, 0, 99))];
}

const std::string& StringCache::IntToStr_Hundreds(int index) {
    if (hundreds.empty()) CreateStrings();
    return hundreds[static_cast<size_t>(std::clamp(index, 0, 999))];
}
