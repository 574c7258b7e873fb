#include "engine/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace engine {
namespace {

TEST(Random, SeedGivesThePinnedSequence) {
    // Pinned: recorded headless runs replay only while these stay the same, on every
    // compiler and standard library.
    RandomGenerator generator(12345);
    const std::array<uint32_t, 6> expected{0x89f4befd, 0x94e95a78, 0x7a8293bc,
                                           0xf0f3ccf8, 0x4b9122d4, 0x1e0a0912};
    for (uint32_t value : expected) {
        EXPECT_EQ(generator.NextUInt32(), value);
    }
    generator.Seed(0);
    EXPECT_EQ(generator.NextUInt32(), 0xdec9045du);
    EXPECT_EQ(generator.NextUInt32(), 0x9a089d75u);
}

TEST(Random, SharedGeneratorRepeatsARunAfterInitState) {
    auto run = [] {
        std::vector<float> draws;
        for (int i = 0; i < 200; ++i) {
            draws.push_back(static_cast<float>(Random::Range(0, 1000)));
            draws.push_back(Random::Range(-1.0f, 1.0f));
            draws.push_back(Random::value());
        }
        return draws;
    };
    Random::InitState(2027);
    const std::vector<float> first = run();
    Random::InitState(2027);
    EXPECT_EQ(run(), first);
    Random::InitState(2028);
    EXPECT_NE(run(), first);

    // The shared generator is the same generator as a local one with that seed.
    Random::InitState(77);
    RandomGenerator local(77);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(Random::Range(-50, 50), local.Range(-50, 50));
    }
}

TEST(Random, IntRangeExcludesTheMaximumAndReachesEveryOtherValue) {
    RandomGenerator generator(1);
    std::array<int, 7> seen{};
    for (int i = 0; i < 5000; ++i) {
        const int value = generator.Range(-3, 4);
        ASSERT_GE(value, -3);
        ASSERT_LT(value, 4);
        ++seen[static_cast<size_t>(value + 3)];
    }
    for (int count : seen) {
        EXPECT_GT(count, 0);
    }
}

TEST(Random, IntRangeEdgeCases) {
    RandomGenerator generator(9);
    struct Case {
        int min, max, expected;
    };
    for (const Case& c : {Case{5, 5, 5}, Case{5, 2, 5}, Case{INT_MAX, INT_MIN, INT_MAX}, Case{7, 8, 7},
                          Case{INT_MAX - 1, INT_MAX, INT_MAX - 1}}) {
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(generator.Range(c.min, c.max), c.expected) << c.min << ".." << c.max;
        }
    }
    // The full span of int does not overflow and reaches both halves.
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        const int value = generator.Range(INT_MIN, INT_MAX);
        ASSERT_LT(value, INT_MAX);
        negative |= value < 0;
        positive |= value > 0;
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
}

TEST(Random, UnitValueSpansZeroToOneInclusive) {
    EXPECT_EQ(RandomGenerator::UnitFromBits(0), 0.0f);
    EXPECT_EQ(RandomGenerator::UnitFromBits(0xFFFFFFFFu), 1.0f);
    EXPECT_LT(RandomGenerator::UnitFromBits(0xFFFFFEFFu), 1.0f);
    EXPECT_GT(RandomGenerator::UnitFromBits(0x00000100u), 0.0f);

    RandomGenerator generator(3);
    float lowest = 1, highest = 0;
    for (int i = 0; i < 20000; ++i) {
        const float value = generator.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
}

TEST(Random, FloatRangeStaysWithinItsBounds) {
    RandomGenerator generator(4);
    struct Case {
        float min, max;
    };
    for (const Case& c : {Case{-2.5f, 7.5f}, Case{0.1f, 0.3f}, Case{-FLT_MAX, FLT_MAX}, Case{1e-30f, 2e-30f},
                          Case{100.0f, 100.0f}}) {
        for (int i = 0; i < 5000; ++i) {
            const float value = generator.Range(c.min, c.max);
            ASSERT_TRUE(std::isfinite(value)) << c.min << ".." << c.max;
            ASSERT_GE(value, c.min);
            ASSERT_LE(value, c.max);
        }
    }
    // Reversed bounds still stay between them.
    for (int i = 0; i < 1000; ++i) {
        const float value = generator.Range(5.0f, 1.0f);
        ASSERT_GE(value, 1.0f);
        ASSERT_LE(value, 5.0f);
    }
}

// Pearson's statistic over equal buckets; with 9 degrees of freedom a fair generator
// stays below 27.9 in 999 of 1000 seeds. The seed is fixed, so this is deterministic.
double ChiSquare(const std::vector<int>& counts, int total) {
    const double expected = static_cast<double>(total) / static_cast<double>(counts.size());
    double sum = 0;
    for (int count : counts) {
        sum += (count - expected) * (count - expected) / expected;
    }
    return sum;
}

TEST(Random, DrawsAreRoughlyUniform) {
    constexpr int kDraws = 100000;
    RandomGenerator generator(20270102);
    std::vector<int> ints(10), floats(10);
    for (int i = 0; i < kDraws; ++i) {
        ++ints[static_cast<size_t>(generator.Range(0, 10))];
        const float value = generator.Range(0.0f, 10.0f);
        ++floats[std::min<size_t>(static_cast<size_t>(value), 9)];
    }
    EXPECT_LT(ChiSquare(ints, kDraws), 27.9);
    EXPECT_LT(ChiSquare(floats, kDraws), 27.9);

    // A span of three quarters of 2^32: plain modulo would land in its first third
    // half of the time instead of a third of the time.
    int firstThird = 0;
    for (int i = 0; i < kDraws; ++i) {
        firstThird += generator.Range(INT_MIN, 1 << 30) < -(1 << 30) ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(firstThird) / kDraws, 1.0 / 3.0, 0.01);
}

}  // namespace
}  // namespace engine
