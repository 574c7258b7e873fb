/*
 * Keeps one table of piece measurements and answers geometric questions from it. A caller finds a
 * shape by name, then passes it to the other functions, which branch on its kind. PointAlong works
 * out curves itself and asks SurfaceHeight for the height on every other kind. The table is built
 * on first use and not changed afterwards, so pointers into it can be kept.
 */
#include "content/PieceShapes.h"

#include <cmath>

using engine::Vector3;

namespace content {

namespace {

// Values follow the field order of PieceShape: name, kind, length, exit position, exit yaw, turn
// direction, comfortable speed, minimum speed. Reordering the struct would silently shift the
// numbers.
std::vector<PieceShape> MakeShapes() {
    const float r = kCurveRadius;
    // A quarter of the circle's circumference: 30 m radius gives about 47.1 m of road, while the
    // exit lies 30 m ahead and 30 m to the side.
    const float quarter = r * engine::Mathf::PI * 0.5f;
    return {
        {"Road10", PieceKind::Straight, 10.0f, {0, 0, 10}, 0, 0, 26.0f, 0},
        {"Road20", PieceKind::Straight, 20.0f, {0, 0, 20}, 0, 0, 26.0f, 0},
        {"Road40", PieceKind::Straight, 40.0f, {0, 0, 40}, 0, 0, 26.0f, 0},
        {"StartLine", PieceKind::Start, kStartLineLength, {0, 0, kStartLineLength}, 0, 0, 26.0f, 0},
        {"FinishLine", PieceKind::Finish, kFinishLineLength, {0, 0, kFinishLineLength}, 0, 0, 20.0f, 0},
        {"CurveRight", PieceKind::Curve, quarter, {r, 0, r}, 90.0f, 1.0f, 18.0f, 0},
        {"CurveLeft", PieceKind::Curve, quarter, {-r, 0, r}, -90.0f, -1.0f, 18.0f, 0},
        {"Ramp", PieceKind::Ramp, kRampDeckLength + kJumpGap, {0, 0, kRampDeckLength + kJumpGap}, 0, 0, 17.0f,
         13.0f},
        {"Landing", PieceKind::Landing, kLandingLength, {0, 0, kLandingLength}, 0, 0, 22.0f, 0},
        {"Elevator", PieceKind::Elevator, kElevatorLength, {0, kElevatorRise, kElevatorLength}, 0, 0, 12.0f, 0},
        {"Ferry", PieceKind::Ferry, kFerryLength, {0, 0, kFerryLength}, 0, 0, 12.0f, 0},
        {"Coin", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"Checkpoint", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"Obstacle", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        // Hazards and props stand on a road piece like the overlays above.
        {"BoostPad", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"Gate", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"RockFall", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"Crate", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"Barrier", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"Clock", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"NosTub", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"NosBar", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"FixItem", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"Accident", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"CrumblingSign", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"SurpriseArch", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"Squirrel", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"Corridor", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"LEDChain", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"LEDLamp", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"Spinner", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"HitSparks", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"MountainClouds", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"FogBank", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"DecorationBase", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
        {"Meteor", PieceKind::Overlay, 0.0f, {}, 0, 0, 0, 0},
    };
}

}  // namespace

const std::vector<PieceShape>& PieceShapes() {
    static const std::vector<PieceShape> shapes = MakeShapes();
    return shapes;
}

// Needs the exact, case-sensitive name without the "GameItem/" prefix used for templates. An
// unknown name gives null, so check before dereferencing.
const PieceShape* FindPieceShape(std::string_view name) {
    for (const PieceShape& s : PieceShapes())
        if (s.name == name) return &s;
    return nullptr;
}

// Tests for overlays alone, so a newly added kind counts as road unless this is changed.
bool IsRoadPiece(const PieceShape& shape) { return shape.kind != PieceKind::Overlay; }

bool IsMovingPiece(const PieceShape& shape) {
    return shape.kind == PieceKind::Elevator || shape.kind == PieceKind::Ferry;
}

// The kicker rises over 8 m at 20 degrees, about 2.91 m, which is roughly half a metre above the
// start of the landing slope.
float RampTopHeight() {
    return (kRampDeckLength - kRampKickerStart) * std::tan(kRampAngle * engine::Mathf::Deg2Rad);
}

std::optional<float> SurfaceHeight(const PieceShape& shape, float distance) {
    switch (shape.kind) {
        case PieceKind::Ramp: {
            // The deck's very end still has a surface, so a distance of exactly 10 m returns the
            // full kicker height; the gap begins just past it.
            if (distance > kRampDeckLength) return std::nullopt;
            if (distance <= kRampKickerStart) return 0.0f;
            return (distance - kRampKickerStart) * std::tan(kRampAngle * engine::Mathf::Deg2Rad);
        }
        case PieceKind::Landing: {
            // Clamping holds the height at 2.4 m before the entry and at 0 past the exit; halfway,
            // at 15 m, it is 1.2 m.
            float t = engine::Mathf::Clamp01(distance / kLandingLength);
            return kLandingHeight * (1.0f - t);
        }
        case PieceKind::Elevator:
            // The platform resting at the bottom, the next piece's deck beyond it.
            return distance < kElevatorLength ? 0.0f : kElevatorRise;
        default:
            return 0.0f;
    }
}

CentrePoint PointAlong(const PieceShape& shape, float distance) {
    // Distances outside the piece snap to its entry or exit. Overlays have zero length, so they
    // give their origin.
    distance = engine::Mathf::Clamp(distance, 0.0f, shape.length);
    if (shape.kind == PieceKind::Curve) {
        const float r = kCurveRadius;
        // Arc length over radius is the angle in radians. Halfway round a right curve it is 45
        // degrees, giving x about 8.8, z about 21.2 and yaw 45; a left curve mirrors x and yaw.
        const float a = distance / r;
        const float dir = shape.turnDirection;
        return {{dir * (r - r * std::cos(a)), 0.0f, r * std::sin(a)}, dir * a * engine::Mathf::Rad2Deg};
    }
    // A jump's gap has no surface, so its points fall back to deck level: 15 m along a ramp gives
    // y = 0, z = 15.
    return {{0.0f, SurfaceHeight(shape, distance).value_or(0.0f), distance}, 0.0f};
}

}  // namespace content
