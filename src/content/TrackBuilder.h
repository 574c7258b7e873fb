#pragma once
// Lays out a level map piece by piece: road pieces are chained end to end from the origin
// (heading +Z, the way a car spawns), overlays are stood on the road piece laid last.
//
//   TrackBuilder t;
//   t.Road("StartLine").Road("Road40").Overlay("Coin", 10).Overlay("Coin", 20).Road("CurveRight");
//   LevelData map = t.Build();

#include <string>
#include <string_view>

#include "engine/Math.h"
#include "level/LevelData.h"

namespace content {

struct PieceShape;

// A place on the track: position and heading (degrees, positive right of +Z).
struct TrackPose {
    engine::Vector3 position;
    float yaw = 0.0f;
    engine::Quaternion rotation() const { return engine::Quaternion::Euler(0.0f, yaw, 0.0f); }
    // A point given in the space of something standing here.
    engine::Vector3 Apply(engine::Vector3 local) const { return position + rotation() * local; }
};

class TrackBuilder {
public:
    // Appends a road piece at the end of the track. Throws std::invalid_argument for a
    // name that is not a road piece.
    TrackBuilder& Road(std::string_view name);
    // Stands an overlay on the last road piece, `distance` metres along it and `lateral`
    // metres right of its centre line. Throws std::invalid_argument without a road piece
    // to stand on, or for an overlay that is not known.
    TrackBuilder& Overlay(std::string_view name, float distance, float lateral = 0.0f);
    // A row of `count` coins along the last road piece, `spacing` apart from `distance` on.
    TrackBuilder& CoinRow(float distance, int count, float spacing, float lateral = 0.0f);

    const TrackPose& end() const { return end_; }
    // Length of the road laid so far, along the centre line.
    float length() const { return length_; }
    const LevelData& data() const { return data_; }
    LevelData Build() const { return data_; }

private:
    void Add(std::string_view name, const TrackPose& pose);

    LevelData data_;
    TrackPose end_;
    TrackPose lastStart_;
    const PieceShape* last_ = nullptr;
    float length_ = 0.0f;
};

}  // namespace content
