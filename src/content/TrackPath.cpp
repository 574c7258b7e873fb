#include "content/TrackPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/MapCheck.h"
#include "content/PieceShapes.h"
#include "engine/Object.h"

using namespace engine;

namespace content {

namespace {

// A map that leaves a rotation out has the all-zero quaternion, which the loader treats as
// no turn at all.
Quaternion UsableRotation(Quaternion q) {
    if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0) return Quaternion::identity();
    return q.normalized();
}

Vector3 Horizontal(Vector3 v) {
    v.y = 0.0f;
    return v.normalized();
}

// Where the line leaves the centre to pass an obstacle: fully aside from this far before it
// until a little after, easing in and out over the stretches either side.
constexpr float kAsideBefore = 12.0f;
constexpr float kAsideAfter = 6.0f;
constexpr float kEaseIn = 26.0f;
constexpr float kEaseOut = 14.0f;
// Half the driving room between the rails, less half a car and a margin.
constexpr float kMaxLateral = kLaneWidth * 0.5f - 1.4f;

// The road pieces in the order they are driven, joined end to end from the start line, then
// everything else: a map written by the authoring scene lists its pieces by distance from the
// start line instead. Without a start line, the map's own order.
std::vector<const PieceData*> DrivenOrder(const LevelData& map) {
    std::vector<const PieceData*> order;
    const std::vector<RoadStep> road = DrivingOrder(map);
    if (road.empty()) {
        for (const PieceData& p : map.Pieces) order.push_back(&p);
        return order;
    }
    for (const RoadStep& step : road) order.push_back(&map.Pieces[step.index]);
    for (const PieceData& p : map.Pieces) {
        const PieceShape* shape = p.name ? FindPieceShape(*p.name) : nullptr;
        if (shape && !IsRoadPiece(*shape)) order.push_back(&p);
    }
    return order;
}

}  // namespace

TrackPath TrackPath::FromMap(const LevelData& map, const Transform* levelRoot) {
    TrackPath path;
    const Quaternion rootRotation = levelRoot ? levelRoot->rotation() : Quaternion::identity();
    auto toWorld = [&](Vector3 p) { return levelRoot ? levelRoot->TransformPoint(p) : p; };
    std::vector<Vector3> obstacles;
    float travelled = 0.0f;
    for (const PieceData* each : DrivenOrder(map)) {
        const PieceData& piece = *each;
        const PieceShape* shape = piece.name ? FindPieceShape(*piece.name) : nullptr;
        if (!shape) continue;
        const Quaternion pieceRotation = UsableRotation(piece.rotation);
        if (!IsRoadPiece(*shape)) {
            // The accident barrels are passed like an obstacle: touching them blows the car up.
            if (shape->name == "Obstacle" || shape->name == "Accident") obstacles.push_back(toWorld(piece.position));
            continue;
        }
        for (float d = 0.0f; d < shape->length; d += kSpacing) {
            CentrePoint c = PointAlong(*shape, d);
            PathPoint p;
            p.position = toWorld(piece.position + pieceRotation * c.position);
            p.heading = Horizontal(rootRotation * (pieceRotation * (Quaternion::Euler(0, c.yaw, 0) * Vector3::forward())));
            p.distance = travelled + d;
            p.speed = shape->comfortableSpeed;
            p.minimumSpeed = shape->minimumSpeed;
            p.jump = shape->kind == PieceKind::Ramp || shape->kind == PieceKind::Landing;
            path.points_.push_back(p);
        }
        travelled += shape->length;
    }
    if (!path.points_.empty()) {
        // The very end of the last piece, so the line reaches the finish's far wall.
        PathPoint last = path.points_.back();
        last.position = last.position + last.heading * kSpacing;
        last.distance += kSpacing;
        path.points_.push_back(last);
    }
    for (Vector3 o : obstacles) path.AvoidObstacle(o);
    return path;
}

void TrackPath::AvoidObstacle(Vector3 obstacle) {
    if (points_.empty()) return;
    size_t k = 0;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < points_.size(); ++i) {
        Vector3 d = points_[i].position - obstacle;
        d.y = 0;
        if (d.sqrMagnitude() < best) {
            best = d.sqrMagnitude();
            k = i;
        }
    }
    const float side = LateralOffset(obstacle, k);
    // Pass on the side with more room.
    float aside = side > 0.0f ? side - kObstacleClearance : side + kObstacleClearance;
    aside = Mathf::Clamp(aside, -kMaxLateral, kMaxLateral);
    const float at = points_[k].distance;
    for (PathPoint& p : points_) {
        float weight = 0.0f;
        float rel = p.distance - at;
        if (rel >= -kAsideBefore && rel <= kAsideAfter) weight = 1.0f;
        else if (rel < -kAsideBefore && rel > -kAsideBefore - kEaseIn) weight = 1.0f - (-kAsideBefore - rel) / kEaseIn;
        else if (rel > kAsideAfter && rel < kAsideAfter + kEaseOut) weight = 1.0f - (rel - kAsideAfter) / kEaseOut;
        if (weight <= 0.0f) continue;
        // Smooth in and out.
        weight = weight * weight * (3.0f - 2.0f * weight);
        float shift = aside * weight;
        if (std::fabs(shift) > std::fabs(p.lateral)) p.lateral = shift;
    }
}

size_t TrackPath::Nearest(Vector3 position, size_t hint) const {
    if (points_.empty()) return 0;
    constexpr size_t kBehind = 10;
    constexpr size_t kAhead = 80;
    size_t from = hint > kBehind ? hint - kBehind : 0;
    size_t to = std::min(points_.size(), hint + kAhead);
    size_t best = std::min(hint, points_.size() - 1);
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = from; i < to; ++i) {
        Vector3 d = points_[i].position - position;
        d.y = 0;
        float m = d.sqrMagnitude();
        if (m < bestDistance) {
            bestDistance = m;
            best = i;
        }
    }
    return best;
}

size_t TrackPath::IndexAt(float distance) const {
    auto it = std::upper_bound(points_.begin(), points_.end(), distance,
                               [](float d, const PathPoint& p) { return d < p.distance; });
    if (it == points_.begin()) return 0;
    return static_cast<size_t>(it - points_.begin()) - 1;
}

const PathPoint& TrackPath::At(float distance) const { return points_[IndexAt(distance)]; }

Vector3 TrackPath::LineAt(float distance) const {
    if (points_.empty()) return {};
    size_t i = IndexAt(distance);
    if (i + 1 >= points_.size()) return points_.back().line();
    const PathPoint& a = points_[i];
    const PathPoint& b = points_[i + 1];
    float span = b.distance - a.distance;
    float t = span > 0.0f ? (distance - a.distance) / span : 0.0f;
    return Vector3::Lerp(a.line(), b.line(), t);
}

float TrackPath::LateralOffset(Vector3 position, size_t index) const {
    if (points_.empty()) return 0.0f;
    const PathPoint& p = points_[std::min(index, points_.size() - 1)];
    return Vector3::Dot(position - p.position, p.right());
}

}  // namespace content
