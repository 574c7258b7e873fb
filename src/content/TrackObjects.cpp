#include "content/TrackObjects.h"

#include "content/Palette.h"
#include "content/PieceShapes.h"
#include "content/Primitives.h"
#include "content/RoadPieces.h"
#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "engine/Templates.h"
#include "level/CheckPoint.h"
#include "level/Coin.h"
#include "level/FinishFX.h"
#include "level/FinishPoint.h"
#include "level/Obstacle.h"
#include "physics/Collider.h"

using namespace engine;

namespace content {

namespace {

// Overlays carry their own tag so that the loader does not count them as road.
constexpr const char* kTrackObjectTag = "TrackObject";

constexpr float kCoinHeight = 1.2f;
constexpr float kCheckpointMarkerHeight = 4.5f;

// A burst of sparks that falls away; the effect objects play it when asked.
ParticleSystem& AddBurst(GameObject& go, Color color, int count, float speed, float size) {
    auto* ps = go.AddComponent<ParticleSystem>();
    ps->main.duration = 1.0f;
    ps->main.loop = false;
    ps->main.playOnAwake = false;
    ps->main.startLifetime = {0.6f, 1.2f};
    ps->main.startSpeed = {speed * 0.5f, speed};
    ps->main.startSize = {size * 0.5f, size};
    ps->main.startColor = color;
    ps->main.startColor2 = Color{1.0f, 0.95f, 0.6f, 1.0f};
    ps->main.gravityModifier = 0.6f;
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {{0.0f, count}};
    ps->shape.shape = ParticleShape::Sphere;
    ps->shape.radius = 0.6f;
    ps->overLifetime.endSizeMultiplier = 0.3f;
    ps->overLifetime.drag = 0.8f;
    ps->renderer.blend = ParticleBlend::Additive;
    return *ps;
}

void BuildCrashEffect(GameObject& root) { AddBurst(root, palette::kSpark, 60, 9.0f, 0.6f); }

void BuildFinishLine(GameObject& root) {
    AddStraightDeck(root, 0.0f, kFinishLineLength, palette::kAsphalt);
    AddChequeredLine(root, kFinishGateDistance);
    AddGantry(root, kFinishGateDistance, palette::kFinishBanner);
    // A cushion at the far end for a car whose brakes are not enough.
    AddBlock(root, "EndWall", {kRoadWidth, 1.5f, 0.8f}, {0, 0.75f, kFinishLineLength - 0.4f}, Paint(palette::kRail),
             true);

    // The border effect: glowing strips along both rails past the line and a confetti burst.
    GameObject& vfx = AddGroup(root, "FinishLineBorderVfx", {0, 0, kFinishGateDistance});
    for (float side : {-1.0f, 1.0f})
        AddBlock(vfx, "BorderGlow", {0.3f, 0.3f, 16.0f}, {side * kRailOffset, kRailHeight + 0.15f, 8.0f},
                 Glow(palette::kFinishBanner, 1.2f));
    GameObject& confetti = AddGroup(vfx, "Confetti", {0, 5.0f, 0});
    // Woken, and so fired, only when the effect is switched on.
    ParticleSystem& burst = AddBurst(confetti, palette::kConfetti, 80, 7.0f, 0.35f);
    burst.main.playOnAwake = true;
    vfx.SetActive(false);

    // The line itself: a box the width of the lane and tall enough for any car.
    GameObject& line = AddGroup(root, "FinishPoint", {0, 2.0f, kFinishGateDistance});
    auto* box = line.AddComponent<BoxCollider>(Vector3(kLaneWidth, 4.0f, 1.5f));
    box->set_isTrigger(true);
    auto* finish = line.AddComponent<FinishPoint>();
    finish->FinishLineBorderVfx = &vfx;

    // A few metres before the line the border starts to glow as the car comes in.
    GameObject& approach = AddGroup(root, "FinishApproach", {0, 2.0f, kFinishGateDistance - 4.0f});
    auto* approachBox = approach.AddComponent<BoxCollider>(Vector3(kLaneWidth, 4.0f, 1.0f));
    approachBox->set_isTrigger(true);
    approach.AddComponent<FinishFX>()->FinishLineBorderVfx = &vfx;
}

void BuildCheckpoint(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    // The trigger spans the lane so that the car cannot slip past it.
    auto* box = root.AddComponent<BoxCollider>(Vector3(kLaneWidth, 4.0f, 1.5f), Vector3(0, 2.0f, 0));
    box->set_isTrigger(true);
    const float postX = kRoadWidth * 0.5f + 0.3f;
    for (float side : {-1.0f, 1.0f})
        AddBlock(root, "ArchPost", {0.5f, 7.0f, 0.5f}, {side * postX, 2.5f, 0}, Paint(palette::kCheckpoint));
    AddBlock(root, "ArchBeam", {kRoadWidth + 1.1f, 0.6f, 0.5f}, {0, 6.3f, 0}, Glow(palette::kCheckpoint, 0.5f));

    GameObject& marker = AddGroup(root, "CheckpointCoin", {0, kCheckpointMarkerHeight, 0});
    // The ring stands upright; its parent spins it about the vertical.
    AddMesh(marker, "Ring", Mesh::Torus(0.9f, 0.22f, 24, 10), Glow(palette::kCheckpointMarker, 0.8f), {},
            Quaternion::Euler(90, 0, 0));
    root.AddComponent<CheckPoint>()->CheckpointCoin = &marker.transform();
}

void BuildCoin(GameObject& root) {
    root.set_tag("Coin");
    // The trigger holds still while the disc spins inside it: a turning trigger would be moved
    // in the physics world every frame for nothing.
    GameObject& body = AddGroup(root, "CoinBody", {0, kCoinHeight, 0});
    auto* box = body.AddComponent<BoxCollider>(Vector3(1.6f, 1.6f, 1.6f));
    box->set_isTrigger(true);
    // The disc stands on its edge; the coin spins it about the vertical.
    GameObject& disc = AddGroup(body, "CoinDisc", {}, Quaternion::Euler(0, 0, 90));
    auto* renderer = disc.AddComponent<MeshRenderer>(Mesh::Cylinder(0.6f, 0.15f, 20), Glow(palette::kCoin, 0.35f));
    body.AddComponent<Coin>()->coinRenderer = renderer;
}

void BuildObstacle(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    const Vector3 size{3.0f, 1.6f, 1.4f};
    root.AddComponent<BoxCollider>(size, Vector3(0, size.y * 0.5f, 0));
    AddBlock(root, "Block", size, {0, size.y * 0.5f, 0}, Paint(palette::kObstacle));
    // Warning stripes on the face the car comes at.
    for (int i = 0; i < 3; ++i)
        AddBlock(root, "Stripe", {0.35f, size.y * 0.9f, 0.05f},
                 {-1.0f + static_cast<float>(i), size.y * 0.5f, -size.z * 0.5f - 0.03f},
                 Paint(palette::kObstacleStripe));
    root.AddComponent<Obstacle>()->crashCar = Templates::Load("GameItem/CrashEffect");
}

}  // namespace

void RegisterTrackObjects() {
    // The crash effect first: the obstacle looks it up when it is built.
    Templates::Register("GameItem/CrashEffect", BuildCrashEffect);
    Templates::Register("GameItem/FinishLine", BuildFinishLine);
    Templates::Register("GameItem/Checkpoint", BuildCheckpoint);
    Templates::Register("GameItem/Coin", BuildCoin);
    Templates::Register("GameItem/Obstacle", BuildObstacle);
}

}  // namespace content
