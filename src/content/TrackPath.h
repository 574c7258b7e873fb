#pragma once
// The driving line of a built track: the centre lines of its road pieces, in map order, one
// point per metre in world space, with a comfortable speed at every point and a sideways
// shift where an obstacle has to be passed.

#include <cstddef>
#include <vector>

#include "engine/Math.h"
#include "level/LevelData.h"

namespace engine {
class Transform;
}

namespace content {

struct PathPoint {
    engine::Vector3 position;  // on the centre line, world space
    engine::Vector3 heading;   // horizontal unit vector along the road
    float distance = 0.0f;     // from the start of the path
    float speed = 0.0f;        // comfortable speed here, metres per second
    float minimumSpeed = 0.0f; // a jump's kicker needs at least this much
    float lateral = 0.0f;      // metres right of the centre line the line runs here
    bool jump = false;         // on a kicker, over its gap or on its landing: go straight
    // Sideways unit vector to the right of the heading.
    engine::Vector3 right() const { return {heading.z, 0.0f, -heading.x}; }
    engine::Vector3 line() const { return position + right() * lateral; }
};

class TrackPath {
public:
    static constexpr float kSpacing = 1.0f;
    // How far to the side of an obstacle's centre the line passes it.
    static constexpr float kObstacleClearance = 5.0f;

    // The line of a map built under `levelRoot` (null: the map's own space). Pieces that are
    // not known road pieces are left out; obstacles shift the line round them.
    static TrackPath FromMap(const LevelData& map, const engine::Transform* levelRoot);

    bool empty() const { return points_.empty(); }
    const std::vector<PathPoint>& points() const { return points_; }
    float length() const { return points_.empty() ? 0.0f : points_.back().distance; }

    // The point nearest to `position` (horizontally), looking a little behind and well ahead
    // of `hint`, so that a track passing near itself cannot make the line jump.
    size_t Nearest(engine::Vector3 position, size_t hint) const;
    // The line `distance` metres from the start, between points.
    engine::Vector3 LineAt(float distance) const;
    const PathPoint& At(float distance) const;
    // The last point at or before `distance`.
    size_t IndexAt(float distance) const;
    // Sideways distance of `position` from the centre line at point `index` (+ right).
    float LateralOffset(engine::Vector3 position, size_t index) const;

private:
    void AvoidObstacle(engine::Vector3 obstacle);
    std::vector<PathPoint> points_;
};

}  // namespace content
