#pragma once
// Ready-made "00".."99" and "000".."999", so the timer display builds no strings per frame.

#include <string>
#include <vector>

class StringCache {
public:
    static const std::string& IntToStr_Tens(int index);
    static const std::string& IntToStr_Hundreds(int index);
    static void CreateStrings();
    static inline std::vector<std::string> hundreds;
    static inline std::vector<std::string> tens;
};
