#pragma once
// How the track pieces fit together. Every road piece starts at its origin, heading +Z with
// its driving surface at y = 0 and its centre line on x = 0, and ends at its exit, where the
// next piece starts. Exits lie on a 10 m grid and turn by whole quarter turns, so pieces
// chained end to end always meet edge to edge.
//
// Overlays (coins, checkpoints, obstacles) are not part of the chain: they stand on a road
// piece, their origin on its driving surface, facing along it.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace content {

// Road deck dimensions shared by every piece, metres.
inline constexpr float kRoadWidth = 10.0f;
inline constexpr float kDeckThickness = 1.0f;
// The side rails stand on the deck's edges.
inline constexpr float kRailWidth = 0.4f;
inline constexpr float kRailHeight = 0.9f;
// Distance from the centre line to the middle of a rail.
inline constexpr float kRailOffset = kRoadWidth * 0.5f - kRailWidth * 0.5f;
// Driving room between the rails.
inline constexpr float kLaneWidth = kRoadWidth - 2.0f * kRailWidth;

// Every curve turns a quarter about a centre this far from the centre line.
inline constexpr float kCurveRadius = 30.0f;

// The jump: a 20-degree kicker on a short deck, a gap, then a long landing slope.
inline constexpr float kRampAngle = 20.0f;
inline constexpr float kRampDeckLength = 10.0f;
inline constexpr float kRampKickerStart = 2.0f;  // the kicker rises from here to the deck's end
inline constexpr float kJumpGap = 10.0f;
inline constexpr float kLandingLength = 30.0f;
inline constexpr float kLandingHeight = 2.4f;  // the landing slope starts this high above its deck

// The start line: the car's start point near its beginning.
inline constexpr float kStartLineLength = 20.0f;
inline constexpr float kStartPointDistance = 6.0f;
// The finish line: its gate early on, then room for the car's automatic stop.
inline constexpr float kFinishLineLength = 40.0f;
inline constexpr float kFinishGateDistance = 10.0f;

// Moving pieces: the elevator lifts the car from its approach deck to the next piece, the ferry
// carries it across an open gap. The car waits on the platform while it travels.
inline constexpr float kElevatorApproach = 8.0f;
inline constexpr float kElevatorPlatformLength = 11.8f;
inline constexpr float kElevatorRise = 10.0f;
inline constexpr float kElevatorLength = 20.0f;
inline constexpr float kFerryPlatformLength = 11.8f;
inline constexpr float kFerryTravel = 18.0f;
inline constexpr float kFerryLength = 30.0f;

enum class PieceKind { Straight, Curve, Ramp, Landing, Start, Finish, Elevator, Ferry, Overlay };

struct PieceShape {
    std::string_view name;
    PieceKind kind;
    // Along the centre line from entry to exit (a jump's gap included).
    float length = 0.0f;
    // Where the next piece starts, in this piece's space, and how far it turns (degrees,
    // positive to the right).
    engine::Vector3 exitPosition;
    float exitYaw = 0.0f;
    // Curves: +1 turning right, -1 turning left.
    float turnDirection = 0.0f;
    // A speed an ordinary car takes the piece at comfortably, metres per second.
    float comfortableSpeed = 0.0f;
    // The jump needs at least this much speed on its kicker to reach the landing.
    float minimumSpeed = 0.0f;
};

// Every piece the game ships, road pieces and overlays.
const std::vector<PieceShape>& PieceShapes();
const PieceShape* FindPieceShape(std::string_view name);
bool IsRoadPiece(const PieceShape& shape);
// A road piece whose driving surface moves (elevator, ferry).
bool IsMovingPiece(const PieceShape& shape);

// A point of a road piece's centre line `distance` metres from its entry, in the piece's
// space, on the driving surface, with the heading there (degrees, positive right of +Z).
struct CentrePoint {
    engine::Vector3 position;
    float yaw = 0.0f;
};
CentrePoint PointAlong(const PieceShape& shape, float distance);

// Height of the driving surface above the deck at `distance` along a ramp or landing;
// 0 for flat pieces, and no surface at all inside a jump's gap.
std::optional<float> SurfaceHeight(const PieceShape& shape, float distance);

// The height the kicker lifts a car to.
float RampTopHeight();

}  // namespace content
