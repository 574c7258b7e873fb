#pragma once
// Frame times of a run, for the benchmark report.

#include <string>
#include <vector>

namespace render {

class FrameTimes {
public:
    void Add(double seconds) { seconds_.push_back(seconds); }
    size_t count() const { return seconds_.size(); }
    double totalSeconds() const;
    double framesPerSecond() const;
    double meanMilliseconds() const;
    // The frame time that `fraction` (0..1) of the frames do not exceed, nearest-rank.
    double PercentileMilliseconds(double fraction) const;
    // "benchmark: 600 frames in 9.98 s at 1280x720: 60.1 fps, mean 16.63 ms, 99th percentile 18.20 ms"
    std::string Summary(int width, int height) const;

private:
    std::vector<double> seconds_;
};

}  // namespace render
