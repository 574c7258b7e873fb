/*
 * Turns a run of piece names into the Pieces of a level map by moving a pose along the track. Each
 * road piece is stored at the current end pose, and its exit offset and exit heading then give the
 * pose for the next one. The start pose and shape of the newest road piece are kept because
 * overlays are placed relative to them, so a road piece has to come before its overlays. Names are
 * checked first, so a rejected one leaves the map unchanged.
 */
#include "content/TrackBuilder.h"

#include <cmath>
#include <stdexcept>

#include "content/PieceShapes.h"

using engine::Vector3;

namespace content {

namespace {

// Keeps headings in 0..360 and snaps grid values, so that a long chain does not drift.
float NormalisedYaw(float yaw) {
    yaw = engine::Mathf::Repeat(yaw, 360.0f);
    return std::round(yaw * 1000.0f) / 1000.0f;
}

Vector3 Snapped(Vector3 v) {
    auto snap = [](float f) { return std::round(f * 1000.0f) / 1000.0f; };
    return {snap(v.x), snap(v.y), snap(v.z)};
}

}  // namespace

void TrackBuilder::Add(std::string_view name, const TrackPose& pose) {
    PieceData piece;
    piece.name = std::string(name);
    piece.position = pose.position;
    piece.rotation = pose.rotation();
    data_.Pieces.push_back(std::move(piece));
}

TrackBuilder& TrackBuilder::Road(std::string_view name) {
    const PieceShape* shape = FindPieceShape(name);
    if (!shape || !IsRoadPiece(*shape)) throw std::invalid_argument("not a road piece: " + std::string(name));
    Add(name, end_);
    lastStart_ = end_;
    last_ = shape;
    TrackPose next;
    next.position = Snapped(end_.Apply(shape->exitPosition));
    // A piece that turns 90 degrees right, laid at heading 270, ends at 360, which is stored as 0.
    next.yaw = NormalisedYaw(end_.yaw + shape->exitYaw);
    end_ = next;
    length_ += shape->length;
    return *this;
}

TrackBuilder& TrackBuilder::Overlay(std::string_view name, float distance, float lateral) {
    const PieceShape* shape = FindPieceShape(name);
    if (!shape || IsRoadPiece(*shape)) throw std::invalid_argument("not an overlay: " + std::string(name));
    if (!last_) throw std::invalid_argument("an overlay needs a road piece to stand on: " + std::string(name));
    CentrePoint at = PointAlong(*last_, distance);
    TrackPose local{at.position, at.yaw};
    TrackPose pose;
    pose.yaw = NormalisedYaw(lastStart_.yaw + local.yaw);
    // The sideways offset is turned by the heading at that point first, so on a curve it stays
    // square to the centre line.
    pose.position = lastStart_.Apply(local.position + local.rotation() * Vector3(lateral, 0, 0));
    Add(name, pose);
    return *this;
}

TrackBuilder& TrackBuilder::CoinRow(float distance, int count, float spacing, float lateral) {
    // Distance 10, count 3 and spacing 5 give coins at 10, 15 and 20; a count of zero or less adds
    // none.
    for (int i = 0; i < count; ++i) Overlay("Coin", distance + static_cast<float>(i) * spacing, lateral);
    return *this;
}

}  // namespace content
