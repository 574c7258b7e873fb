#pragma once

#include <array>
#include <cstdint>

namespace engine {

// xoshiro128** written out, so that one seed gives the same run with every compiler
// and standard library (the std distributions differ between them).
class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextUInt32();

    // Uniform in [minInclusive, maxExclusive); min >= max gives min.
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive], both ends reachable.
    float Range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1], both ends reachable.
    float Value();

    // Maps 32 random bits onto [0, 1]: all zeros give 0 and all ones give exactly 1.
    static float UnitFromBits(uint32_t bits);

private:
    std::array<uint32_t, 4> state_{};
};

// The game's shared generator. It starts from a seed drawn from the machine, so that
// every launch plays differently; headless runs and tests call InitState for a
// repeatable run.
class Random {
public:
    static void InitState(uint64_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float value();
};

}  // namespace engine
