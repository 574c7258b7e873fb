#include "content/RoadPieces.h"

#include <cmath>
#include <string>

#include "content/Palette.h"
#include "content/PieceShapes.h"
#include "content/Primitives.h"
#include "engine/Rendering.h"
#include "engine/Templates.h"
#include "physics/Collider.h"
#include "track/TimeStarter.h"

using namespace engine;

namespace content {

namespace {

// Rails are slippery so that a car brushing one slides along it instead of being spun round.
constexpr float kRailFriction = 0.1f;
constexpr float kPillarHeight = 30.0f;
constexpr float kMarkHeight = 0.02f;

void MakeRailSlippery(GameObject& rail) {
    if (auto* c = rail.GetComponent<Collider>()) c->set_friction(kRailFriction);
}

void AddPillar(GameObject& root, Vector3 at) {
    // Scenery only: the track stands on it, nothing touches it.
    AddBlock(root, "Pillar", {2.0f, kPillarHeight, 2.0f}, at + Vector3(0, -kDeckThickness - kPillarHeight * 0.5f, 0),
             Paint(palette::kPillar));
}

// A quarter turn of deck, rails and edge markings, all from arcs sharing one centre.
void AddCurveDeck(GameObject& root, float direction) {
    const float r = kCurveRadius;
    const float degrees = 90.0f * direction;
    auto deck = Mesh::Arc(r, degrees, kRoadWidth, kDeckThickness, 24);
    GameObject& deckObject = AddMesh(root, "Deck", deck, Paint(palette::kCurveDeck));
    deckObject.AddComponent<MeshCollider>(deck);

    // An arc of another radius lines up with the deck when it is shifted sideways so that
    // both share the turn's centre.
    auto concentric = [&](std::string name, float offset, float width, float height, Material material, bool solid) {
        float radius = r + offset;
        auto mesh = Mesh::Arc(radius, degrees, width, height, 24);
        Vector3 at{direction * (r - radius), height, 0.0f};
        GameObject& go = AddMesh(root, std::move(name), mesh, material, at);
        if (solid) {
            go.AddComponent<MeshCollider>(mesh);
            MakeRailSlippery(go);
        }
    };
    concentric("RailOuter", kRailOffset, kRailWidth, kRailHeight, Paint(palette::kRailCurve), true);
    concentric("RailInner", -kRailOffset, kRailWidth, kRailHeight, Paint(palette::kRailCurve), true);
    const float edge = kLaneWidth * 0.5f - 0.4f;
    concentric("EdgeOuter", edge, 0.2f, kMarkHeight, Paint(palette::kEdgeMark), false);
    concentric("EdgeInner", -edge, 0.2f, kMarkHeight, Paint(palette::kEdgeMark), false);

    // The pillar under the middle of the turn.
    const float halfWay = Mathf::PI * 0.25f;
    AddPillar(root, {direction * (r - r * std::cos(halfWay)), 0, r * std::sin(halfWay)});
}

void BuildStraight(GameObject& root, float length) { AddStraightDeck(root, 0.0f, length, palette::kAsphalt); }

void BuildRamp(GameObject& root) {
    AddStraightDeck(root, 0.0f, kRampDeckLength, palette::kAsphalt);
    const float rise = RampTopHeight();
    const float run = kRampDeckLength - kRampKickerStart;
    auto kicker = Mesh::Wedge({kLaneWidth, rise, run});
    GameObject& k = AddMesh(root, "Kicker", kicker, Paint(palette::kKicker), {0, 0, kRampKickerStart + run * 0.5f});
    k.AddComponent<MeshCollider>(kicker);
    // A dark lip along the top edge shows where the car leaves the ground.
    AddBlock(root, "Lip", {kLaneWidth, 0.15f, 0.4f}, {0, rise - 0.05f, kRampDeckLength - 0.2f},
             Paint(palette::kKickerStripe));
}

void BuildLanding(GameObject& root) {
    AddStraightDeck(root, 0.0f, kLandingLength, palette::kLandingDeck);
    // A wedge turned round: high at the entry, sloping down to the deck at the exit.
    auto slope = Mesh::Wedge({kLaneWidth, kLandingHeight, kLandingLength});
    GameObject& s = AddMesh(root, "Slope", slope, Paint(palette::kLandingSlope), {0, 0, kLandingLength * 0.5f},
                            Quaternion::Euler(0, 180, 0));
    s.AddComponent<MeshCollider>(slope);
}

void BuildStartLine(GameObject& root) {
    root.set_tag("StartLine");
    AddStraightDeck(root, 0.0f, kStartLineLength, palette::kAsphalt);
    // A wall behind the grid, so a car reversing off the start cannot drop off the end.
    GameObject& wall = AddBlock(root, "BackWall", {kRoadWidth, 1.2f, 0.6f}, {0, 0.6f, 0.3f}, Paint(palette::kRail), true);
    MakeRailSlippery(wall);
    AddChequeredLine(root, kStartPointDistance + 3.0f);
    AddGantry(root, kStartPointDistance + 3.0f, palette::kStartBanner);

    GameObject& start = AddGroup(root, "StartPoint", {0, 0, kStartPointDistance});
    start.set_tag("StartPoint");

    // The level clock starts as the car crosses the chequered line.
    GameObject& clock = AddGroup(root, "TimeStarter", {0, 0, kStartPointDistance + 3.0f});
    clock.AddComponent<BoxCollider>(Vector3(kLaneWidth, 3.0f, 1.0f), Vector3(0, 1.5f, 0))->set_isTrigger(true);
    clock.AddComponent<TimeStarter>();
}

}  // namespace

Material ChequerPaint() {
    Material m = Paint(palette::kCheckerLight);
    m.surface = Surface::Chequer;
    return m;
}

void AddChequeredLine(GameObject& root, float z) {
    // One block painted with the chequer: its squares are a tenth of the lane wide, two rows deep,
    // lined up with the block's edges and centre.
    const float depth = kLaneWidth * 0.2f;
    AddBlock(root, "Chequer", {kLaneWidth, kMarkHeight, depth}, {0, kMarkHeight * 0.5f + 0.001f, z}, ChequerPaint());
}

void AddGantry(GameObject& root, float z, Color banner) {
    const float postX = kRoadWidth * 0.5f + 0.4f;
    const float height = 6.0f;
    for (float side : {-1.0f, 1.0f})
        AddBlock(root, "GantryPost", {0.6f, height + kDeckThickness, 0.6f},
                 {side * postX, (height - kDeckThickness) * 0.5f, z}, Paint(palette::kGantry));
    // A chequered board under a glowing band of the piece's colour: the start and finish flags.
    // As tall as one square, so the chase camera passes under it where it passed the old banner.
    const float board = kLaneWidth * 0.1f;
    AddBlock(root, "GantryBoard", {kRoadWidth + 0.2f, board, 0.3f}, {0, height - 0.35f - board * 0.5f, z},
             ChequerPaint());
    AddBlock(root, "GantryBanner", {kRoadWidth + 1.4f, 0.5f, 0.4f}, {0, height - 0.1f, z}, Glow(banner, 0.6f));
}

void AddStraightDeck(GameObject& root, float start, float length, Color deckColor) {
    const float mid = start + length * 0.5f;
    AddBlock(root, "Deck", {kRoadWidth, kDeckThickness, length}, {0, -kDeckThickness * 0.5f, mid}, Paint(deckColor),
             true);
    for (float side : {-1.0f, 1.0f}) {
        GameObject& rail = AddBlock(root, side < 0 ? "RailLeft" : "RailRight", {kRailWidth, kRailHeight, length},
                                    {side * kRailOffset, kRailHeight * 0.5f, mid}, Paint(palette::kRail), true);
        MakeRailSlippery(rail);
        AddBlock(root, "EdgeMark", {0.2f, kMarkHeight, length},
                 {side * (kLaneWidth * 0.5f - 0.4f), kMarkHeight * 0.5f, mid}, Paint(palette::kEdgeMark));
    }
    // Centre dashes every 5 m.
    for (float z = start + 1.25f; z + 1.25f <= start + length + 0.01f; z += 5.0f)
        AddBlock(root, "LaneDash", {0.2f, kMarkHeight, 2.5f}, {0, kMarkHeight * 0.5f, z + 1.25f},
                 Paint(palette::kLaneMark));
    if (length >= 10.0f) AddPillar(root, {0, 0, mid});
}

void RegisterRoadPieces() {
    for (float length : {10.0f, 20.0f, 40.0f}) {
        std::string name = "GameItem/Road" + std::to_string(static_cast<int>(length));
        Templates::Register(name, [length](GameObject& root) { BuildStraight(root, length); });
    }
    Templates::Register("GameItem/CurveRight", [](GameObject& root) { AddCurveDeck(root, 1.0f); });
    Templates::Register("GameItem/CurveLeft", [](GameObject& root) { AddCurveDeck(root, -1.0f); });
    Templates::Register("GameItem/Ramp", BuildRamp);
    Templates::Register("GameItem/Landing", BuildLanding);
    Templates::Register("GameItem/StartLine", BuildStartLine);
}

}  // namespace content
