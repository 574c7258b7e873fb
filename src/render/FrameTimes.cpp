/*
 * Works out the figures from the recorded seconds anew on each call, with nothing cached. An empty
 * run gives 0 instead of dividing by zero.
 */
#include "render/FrameTimes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace render {

double FrameTimes::totalSeconds() const { return std::accumulate(seconds_.begin(), seconds_.end(), 0.0); }

double FrameTimes::framesPerSecond() const {
    double total = totalSeconds();
    return total > 0.0 ? static_cast<double>(seconds_.size()) / total : 0.0;
}

double FrameTimes::meanMilliseconds() const {
    return seconds_.empty() ? 0.0 : totalSeconds() * 1000.0 / static_cast<double>(seconds_.size());
}

double FrameTimes::PercentileMilliseconds(double fraction) const {
    if (seconds_.empty()) return 0.0;
    // Sorts a copy, so the recorded order stays as it was.
    std::vector<double> sorted = seconds_;
    std::sort(sorted.begin(), sorted.end());
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Ranks count from 1: for 10 frames and 0.99, ceil(9.9) is 10, so index 9, the slowest.
    // Fraction 0 gives rank 0, which must not have 1 taken off, as size_t would wrap.
    auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    size_t index = rank == 0 ? 0 : rank - 1;
    return sorted[std::min(index, sorted.size() - 1)] * 1000.0;
}

std::string FrameTimes::Summary(int width, int height) const {
    return fmt::format("benchmark: {} frames in {:.2f} s at {}x{}: {:.1f} fps, mean {:.2f} ms, 99th percentile {:.2f} ms",
                       count(), totalSeconds(), width, height, framesPerSecond(), meanMilliseconds(),
                       PercentileMilliseconds(0.99));
}

}  // namespace render
