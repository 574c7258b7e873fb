#include "engine/Random.h"

#include <cmath>
#include <mutex>
#include <random>

namespace engine {
namespace {

constexpr uint32_t RotateLeft(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// SplitMix64 spreads a 64-bit seed over the generator's 128 bits of state; it never
// yields an all-zero state, on which xoshiro would be stuck.
uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

struct SharedGenerator {
    std::mutex mutex;
    RandomGenerator generator{std::random_device{}() | (uint64_t{std::random_device{}()} << 32)};
};

SharedGenerator& Shared() {
    static SharedGenerator shared;
    return shared;
}

}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
    const uint64_t first = SplitMix64(seed);
    const uint64_t second = SplitMix64(seed);
    state_ = {static_cast<uint32_t>(first), static_cast<uint32_t>(first >> 32), static_cast<uint32_t>(second),
              static_cast<uint32_t>(second >> 32)};
}

uint32_t RandomGenerator::NextUInt32() {
    const uint32_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 11);
    return result;
}

int RandomGenerator::Range(int minInclusive, int maxExclusive) {
    if (minInclusive >= maxExclusive) {
        return minInclusive;
    }
    // The span fits in 32 bits even for the full int range.
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-and-reject: no modulo bias, and usually no division.
    uint64_t product = uint64_t{NextUInt32()} * span;
    auto low = static_cast<uint32_t>(product);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = uint64_t{NextUInt32()} * span;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int>(minInclusive + static_cast<int64_t>(product >> 32));
}

float RandomGenerator::UnitFromBits(uint32_t bits) {
    // 24 bits are what a float holds exactly; dividing by 2^24 - 1 puts both 0 and 1
    // in reach.
    constexpr uint32_t kSteps = (1u << 24) - 1;
    return static_cast<float>(static_cast<double>(bits >> 8) / kSteps);
}

float RandomGenerator::Value() { return UnitFromBits(NextUInt32()); }

float RandomGenerator::Range(float minInclusive, float maxInclusive) {
    // std::lerp gives exactly the bounds at 0 and 1 and does not overflow for bounds
    // of opposite sign.
    return std::lerp(minInclusive, maxInclusive, Value());
}

void Random::InitState(uint64_t seed) {
    SharedGenerator& shared = Shared();
    std::lock_guard lock(shared.mutex);
    shared.generator.Seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    SharedGenerator& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.generator.Range(minInclusive, maxExclusive);
}

float Random::Range(float minInclusive, float maxInclusive) {
    SharedGenerator& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.generator.Range(minInclusive, maxInclusive);
}

float Random::value() {
    SharedGenerator& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.generator.Value();
}

}  // namespace engine
