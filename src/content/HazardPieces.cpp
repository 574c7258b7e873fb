#include "content/HazardPieces.h"

#include <cmath>
#include <string>

#include "content/Palette.h"
#include "content/PieceShapes.h"
#include "content/Primitives.h"
#include "content/RoadPieces.h"
#include "driving/NosPickups.h"
#include "engine/Animation.h"
#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "engine/Time.h"
#include "engine/Templates.h"
#include "level/Obstacle.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "track/CorridorSwitches.h"
#include "track/Elevators.h"
#include "track/Hazards.h"
#include "track/Pickups.h"
#include "track/Props.h"
#include "track/SceneTriggers.h"

using namespace engine;

namespace content {

namespace {

// Overlays carry their own tag so that the loader does not count them as road.
constexpr const char* kTrackObjectTag = "TrackObject";

constexpr Color kBoost{0.1f, 0.95f, 0.55f};
constexpr Color kBoostArrow{0.85f, 1.0f, 0.3f};
constexpr Color kGateLeaf{0.95f, 0.78f, 0.1f};
constexpr Color kGateStripe{0.1f, 0.1f, 0.1f};
constexpr Color kRock{0.45f, 0.4f, 0.36f};
constexpr Color kCliff{0.5f, 0.44f, 0.38f};
constexpr Color kCrate{0.72f, 0.5f, 0.26f};
constexpr Color kCrateDark{0.5f, 0.33f, 0.16f};
constexpr Color kClockFace{0.97f, 0.97f, 0.92f};
constexpr Color kClockRim{0.95f, 0.25f, 0.2f};
constexpr Color kNitro{0.2f, 0.55f, 1.0f};
constexpr Color kBarrel{0.85f, 0.12f, 0.08f};
constexpr Color kHazardYellow{1.0f, 0.85f, 0.1f};
constexpr Color kPlatform{0.3f, 0.34f, 0.4f};
constexpr Color kPlatformEdge{1.0f, 0.75f, 0.1f};
constexpr Color kShaft{0.42f, 0.44f, 0.5f};
constexpr Color kLamp{1.0f, 0.35f, 0.85f};
constexpr Color kPost{0.25f, 0.25f, 0.28f};
constexpr Color kSquirrel{0.6f, 0.35f, 0.15f};

// Marks a part that nothing ever moves or repaints, under a piece whose behaviour only reacts
// to what passes (a push, a sound, a burst of sparks): it is drawn with the track's static
// pieces and costs nothing from frame to frame.
GameObject& Still(GameObject& go) {
    go.isStatic = true;
    return go;
}

BoxCollider& AddTrigger(GameObject& go, Vector3 size, Vector3 center = {}) {
    auto* box = go.AddComponent<BoxCollider>(size, center);
    box->set_isTrigger(true);
    return *box;
}

ParticleSystem& AddSparkle(GameObject& go, Color color, float rate, float size, bool additive = true) {
    auto* ps = go.AddComponent<ParticleSystem>();
    ps->main.duration = 1.0f;
    ps->main.loop = true;
    ps->main.startLifetime = {0.5f, 1.0f};
    ps->main.startSpeed = {0.3f, 1.2f};
    ps->main.startSize = {size * 0.5f, size};
    ps->main.startColor = color;
    ps->main.startColor2 = Color{1, 1, 1, 1};
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->main.maxParticles = 60;
    ps->emission.rateOverTime = rate;
    ps->shape.shape = ParticleShape::Sphere;
    ps->shape.radius = 0.6f;
    ps->renderer.blend = additive ? ParticleBlend::Additive : ParticleBlend::Alpha;
    return *ps;
}

ParticleSystem& AddOneShot(GameObject& go, Color a, Color b, int count, float speed, float size, float gravity) {
    auto* ps = go.AddComponent<ParticleSystem>();
    ps->main.duration = 1.0f;
    ps->main.loop = false;
    ps->main.playOnAwake = false;
    ps->main.startLifetime = {0.5f, 1.2f};
    ps->main.startSpeed = {speed * 0.4f, speed};
    ps->main.startSize = {size * 0.5f, size};
    ps->main.startColor = a;
    ps->main.startColor2 = b;
    ps->main.gravityModifier = gravity;
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {{0.0f, count}};
    ps->shape.shape = ParticleShape::Hemisphere;
    ps->shape.radius = 0.8f;
    ps->overLifetime.endSizeMultiplier = 0.4f;
    ps->renderer.blend = ParticleBlend::Alpha;
    return *ps;
}

// --- Hazards -------------------------------------------------------------------------------------

// A green pad across the lane with bright chevrons pointing the way.
void BuildBoostPad(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    const float length = 6.0f;
    Still(AddBlock(root, "Pad", {kLaneWidth - 1.0f, 0.04f, length}, {0, 0.02f, 0}, Glow(kBoost, 0.5f)));
    for (int i = 0; i < 3; ++i) {
        const float z = -1.8f + 1.8f * static_cast<float>(i);
        for (float side : {-1.0f, 1.0f})
            Still(AddBlock(root, "Arrow", {2.6f, 0.03f, 0.5f}, {side * 1.05f, 0.055f, z + 0.55f},
                           Glow(kBoostArrow, 1.2f), false))
                .transform()
                .set_localRotation(Quaternion::Euler(0, side * 40.0f, 0));
    }
    AddTrigger(root, {kLaneWidth, 2.0f, length}, {0, 1.0f, 0});
    root.AddComponent<Accelerator>();
}

// Two striped leaves across the road, hinged on the rails, that swing open when the car
// comes within reach of the trigger ahead of them.
void BuildGate(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    const float half = kLaneWidth * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
        Still(AddBlock(root, "GatePost", {0.5f, 3.2f, 0.5f}, {side * (half + 0.05f), 1.6f, 0}, Paint(kPost)));
        GameObject& hinge = AddGroup(root, side < 0 ? "HingeLeft" : "HingeRight", {side * half, 0, 0});
        AddBlock(hinge, "Leaf", {half - 0.1f, 1.6f, 0.25f}, {-side * half * 0.5f, 1.0f, 0}, Paint(kGateLeaf), true);
        for (int i = 0; i < 2; ++i)
            AddBlock(hinge, "Stripe", {0.5f, 1.5f, 0.27f}, {-side * (1.0f + 2.0f * static_cast<float>(i)), 1.0f, 0},
                     Paint(kGateStripe));
    }
    auto* anim = root.AddComponent<Animation>();
    anim->playAutomatically = false;
    AnimationClip open(GateController::kClipName, 1.5f, WrapMode::ClampForever);
    open.AddRotation("HingeLeft", {{0.0f, {0, 0, 0}}, {1.5f, {0, -100, 0}}}, Ease::InOutQuad)
        .AddRotation("HingeRight", {{0.0f, {0, 0, 0}}, {1.5f, {0, 100, 0}}}, Ease::InOutQuad);
    anim->AddClip(std::move(open));
    // The car trips the gate well before it reaches it.
    GameObject& sensor = AddGroup(root, "GateSensor", {0, 0, -28.0f});
    AddTrigger(sensor, {kLaneWidth, 3.0f, 4.0f}, {0, 1.5f, 0});
    sensor.AddComponent<GateController>()->anim = anim;
}

// A ledge beside the road with boulders that drop onto it once the car has passed.
void BuildRockFall(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    const float x = kRoadWidth * 0.5f + 1.5f;
    Still(AddBlock(root, "Cliff", {3.0f, 9.0f, 14.0f}, {x + 1.0f, 3.5f, 0}, Paint(kCliff)));
    auto* fall = root.AddComponent<RockFall>();
    AddTrigger(root, {kLaneWidth, 4.0f, 2.0f}, {0, 2.0f, 2.0f});
    for (int i = 0; i < 3; ++i) {
        const float z = -4.0f + 3.0f * static_cast<float>(i);
        const float r = 0.8f + 0.2f * static_cast<float>(i % 2);
        GameObject& rock = AddGroup(root, "Rock", {x - 1.2f, 8.0f + r, z});
        rock.AddComponent<MeshRenderer>(Mesh::Sphere(r, 10), Paint(kRock));
        auto* body = rock.AddComponent<Rigidbody>();
        body->set_mass(400.0f);
        body->set_isKinematic(true);
        rock.AddComponent<SphereCollider>(r);
        fall->rocks.push_back(&rock);
    }
    // Leaning over the road, so the rocks roll off onto it.
    Still(AddBlock(root, "Ledge", {2.6f, 0.4f, 12.0f}, {x - 1.0f, 7.8f, 0}, Paint(kCliff), true))
        .transform()
        .set_localRotation(Quaternion::Euler(0, 0, 25));
}

// Pieces of a breakable object: boxes that stand as scenery until the break gives them bodies.
void AddPieces(GameObject& root, Vector3 count, Vector3 pieceSize, Vector3 origin, Color a, Color b) {
    for (int ix = 0; ix < static_cast<int>(count.x); ++ix)
        for (int iy = 0; iy < static_cast<int>(count.y); ++iy)
            for (int iz = 0; iz < static_cast<int>(count.z); ++iz) {
                const Vector3 at = origin + Vector3::Scale(pieceSize, {static_cast<float>(ix) + 0.5f,
                                                                       static_cast<float>(iy) + 0.5f,
                                                                       static_cast<float>(iz) + 0.5f});
                GameObject& piece = AddGroup(root, "Piece", at);
                piece.AddComponent<MeshRenderer>(Mesh::Box(pieceSize * 0.96f), Paint((ix + iy + iz) % 2 ? a : b));
                piece.AddComponent<BoxCollider>(pieceSize * 0.96f);
            }
}

// A wooden crate of eight boards' worth of pieces; it bursts when hit faster than 4 m/s.
void BuildCrate(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    const float size = 2.0f;
    AddPieces(root, {2, 2, 2}, {size * 0.5f, size * 0.5f, size * 0.5f}, {-size * 0.5f, 0, -size * 0.5f}, kCrate,
              kCrateDark);
    // Deeper than the crate, so the car that breaks it meets loose pieces, not a wall.
    auto& sensor = AddTrigger(root, {size + 0.6f, size + 0.4f, size + 2.4f}, {0, size * 0.5f, 0});
    auto* fragile = root.AddComponent<FragileObject>();
    fragile->mCollider = &sensor;
    fragile->Durability = 4.0f;
    GameObject& splinters = AddGroup(root, "Splinters", {0, size * 0.5f, 0});
    fragile->ParticleSystems.push_back(
        &AddOneShot(splinters, kCrate, Color{0.95f, 0.85f, 0.6f}, 40, 7.0f, 0.25f, 1.0f));
}

// A striped road barrier of planks; the shell holds a slow car back.
void BuildBarrier(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    const float width = 6.0f;
    AddPieces(root, {6, 2, 1}, {width / 6.0f, 0.6f, 0.3f}, {-width * 0.5f, 0.3f, -0.15f}, kClockRim, palette::kObstacleStripe);
    for (float side : {-1.0f, 1.0f})
        AddBlock(root, "Leg", {0.2f, 1.6f, 0.6f}, {side * (width * 0.5f + 0.1f), 0.8f, 0}, Paint(kPost));
    auto& sensor = AddTrigger(root, {width + 0.8f, 2.4f, 3.0f}, {0, 1.0f, 0});
    auto* fragile = root.AddComponent<FragileObject>();
    fragile->mCollider = &sensor;
    fragile->Durability = 6.0f;
    fragile->hasBrokenMat = true;
    fragile->BrokenMat = Paint(Color{0.55f, 0.5f, 0.45f});
    GameObject& dust = AddGroup(root, "Dust", {0, 0.8f, 0});
    fragile->ParticleSystems.push_back(&AddOneShot(dust, Color{0.7f, 0.65f, 0.6f, 0.8f}, Color{0.9f, 0.9f, 0.85f, 0.5f},
                                                   30, 4.0f, 0.6f, 0.3f));
}

// --- Pick-ups ------------------------------------------------------------------------------------

// A clock face on its edge with its hands and a red rim, spinning above the road.
void BuildClock(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    GameObject& clock = AddGroup(root, "Clock", {0, 1.6f, 0});
    // Only the face turns: the trigger below it stands still.
    GameObject& face = AddGroup(clock, "Spin");
    const Quaternion upright = Quaternion::Euler(90, 0, 0);
    AddMesh(face, "Face", Mesh::Cylinder(0.8f, 0.16f, 24), Glow(kClockFace, 0.5f), {}, upright);
    // Glowing, the thin rim shows only its outline: six sides round the tube are as round as eight.
    AddMesh(face, "Rim", Mesh::Torus(0.8f, 0.1f, 24, 6), Glow(kClockRim, 0.7f), {}, upright);
    AddBlock(face, "HourHand", {0.08f, 0.4f, 0.2f}, {0, 0.18f, 0}, Paint(palette::kCheckerDark));
    AddBlock(face, "MinuteHand", {0.5f, 0.07f, 0.2f}, {0.22f, 0, 0}, Paint(palette::kCheckerDark));
    AddTrigger(clock, {2.0f, 2.0f, 2.0f});
    clock.AddComponent<Timer>()->spin = &face.transform();
}

// A blue nitro bottle with a glowing cap.
void BuildNosTub(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    GameObject& tub = AddGroup(root, "NosTub", {0, 1.3f, 0});
    // The tilted bottle turns round the upright; its trigger stands still and upright.
    GameObject& spin = AddGroup(tub, "Spin");
    GameObject& bottle = AddGroup(spin, "Tilt", {}, Quaternion::Euler(0, 0, 20));
    AddMesh(bottle, "Bottle", Mesh::Cylinder(0.4f, 1.3f, 16), Glow(kNitro, 0.45f));
    AddMesh(bottle, "Cap", Mesh::Cylinder(0.22f, 0.3f, 12), Glow(Color{0.8f, 0.95f, 1.0f}, 1.0f), {0, 0.8f, 0});
    AddMesh(bottle, "Label", Mesh::Cylinder(0.42f, 0.3f, 16), Paint(palette::kCheckerLight), {0, 0.1f, 0});
    AddTrigger(tub, {2.0f, 2.4f, 2.0f});
    tub.AddComponent<NosTub>()->spin = &spin.transform();
}

// A glowing blue strip across the road with two beacons: "use your nitro here".
void BuildNosBar(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    Still(AddBlock(root, "Strip", {kLaneWidth, 0.03f, 1.2f}, {0, 0.02f, 0}, Glow(kNitro, 1.0f)));
    for (float side : {-1.0f, 1.0f})
        Still(AddMesh(root, "Beacon", Mesh::Cylinder(0.25f, 2.0f, 12), Glow(kNitro, 0.8f),
                      {side * (kRoadWidth * 0.5f + 0.4f), 1.0f, 0}));
    AddTrigger(root, {kLaneWidth, 3.0f, 1.2f}, {0, 1.5f, 0});
    root.AddComponent<NosBar>();
}

// A spinning golden gear with a glow and sparkles; taken, it flies to the screen's corner.
void BuildFixItem(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    GameObject& item = AddGroup(root, "FixItem", {0, 1.4f, 0});
    // Only the gear turns: the trigger beside it stands still.
    GameObject& gear = AddGroup(item, "Spin");
    AddMesh(gear, "Gear", Mesh::Torus(0.5f, 0.18f, 12, 6), Glow(palette::kCoin, 0.6f), {}, Quaternion::Euler(90, 0, 0));
    for (int i = 0; i < 4; ++i)
        AddBlock(gear, "Tooth", {1.5f, 0.25f, 0.2f}, {}, Glow(palette::kCoin, 0.6f))
            .transform()
            .set_localRotation(Quaternion::Euler(0, 0, 45.0f * static_cast<float>(i)));
    AddTrigger(item, {2.0f, 2.0f, 2.0f});
    auto* fix = item.AddComponent<FixItem>();
    fix->spin = &gear.transform();
    // The glow and sparkles hang round the gear from the piece, not from the gear: a ball of
    // sparkles looks the same turned, and riding the spin would move their emitters every frame.
    GameObject& glow = AddGroup(root, "Glow", {0, 1.4f, 0});
    fix->Glow = &AddSparkle(glow, Color{1.0f, 0.8f, 0.3f, 0.6f}, 8.0f, 0.8f);
    GameObject& sparkle = AddGroup(root, "Sparkle", {0, 1.4f, 0});
    fix->Sparkle = &AddSparkle(sparkle, Color{1, 1, 0.7f, 1}, 14.0f, 0.15f);
}

// Red explosive barrels behind a trigger tagged "Accident": the car touching it is blown up,
// and the barrels themselves are an obstacle that crashes it.
void BuildAccident(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    for (int i = 0; i < 3; ++i) {
        const float x = -1.3f + 1.3f * static_cast<float>(i);
        AddMesh(root, "Barrel", Mesh::Cylinder(0.6f, 1.5f, 16), Paint(kBarrel), {x, 0.75f, 0});
        AddMesh(root, "Band", Mesh::Cylinder(0.62f, 0.25f, 16), Paint(kHazardYellow), {x, 0.9f, 0});
    }
    AddMesh(root, "TopBarrel", Mesh::Cylinder(0.6f, 1.5f, 16), Paint(kBarrel), {-0.65f, 2.25f, 0});
    GameObject& core = AddGroup(root, "Barrels");
    core.AddComponent<BoxCollider>(Vector3(3.8f, 3.0f, 1.3f), Vector3(0, 1.5f, 0));
    core.AddComponent<Obstacle>()->crashCar = Templates::Load("GameItem/CrashEffect");
    GameObject& fuse = AddGroup(root, "Accident");
    fuse.set_tag("Accident");
    AddTrigger(fuse, {5.0f, 3.2f, 4.0f}, {0, 1.6f, 0});
}

// --- Moving pieces -------------------------------------------------------------------------------

// A kinematic deck with yellow edges, its trigger riding on top of it.
GameObject& AddPlatform(GameObject& root, const char* name, float length, Vector3 at) {
    GameObject& platform = AddGroup(root, name, at);
    auto* body = platform.AddComponent<Rigidbody>();
    body->set_isKinematic(true);
    platform.AddComponent<BoxCollider>(Vector3(kLaneWidth - 0.2f, kDeckThickness, length),
                                       Vector3(0, -kDeckThickness * 0.5f, 0));
    platform.AddComponent<MeshRenderer>(Mesh::Box({kLaneWidth - 0.2f, kDeckThickness, length}), Paint(kPlatform))
        ->castShadows = true;
    for (float side : {-1.0f, 1.0f})
        AddBlock(platform, "Edge", {0.3f, 0.04f, length}, {side * (kLaneWidth * 0.5f - 0.5f), 0.02f, 0},
                 Glow(kPlatformEdge, 0.8f));
    for (float end : {-1.0f, 1.0f})
        AddBlock(platform, "EndMark", {kLaneWidth - 0.4f, 0.04f, 0.3f}, {0, 0.02f, end * (length * 0.5f - 0.3f)},
                 Glow(kPlatformEdge, 0.8f));
    return platform;
}

ElevatorMover& AddMover(GameObject& platform, Animation& anim, const char* clip, float length) {
    GameObject& sensor = AddGroup(platform, "RideSensor");
    AddTrigger(sensor, {kLaneWidth - 1.0f, 2.0f, length - 1.0f}, {0, 1.0f, 0});
    auto* mover = sensor.AddComponent<ElevatorMover>();
    mover->elevatorAnimator = &anim;
    mover->AnimationName = clip;
    return *mover;
}

// An approach deck, then a shaft whose platform lifts the car 10 m to the next piece.
void BuildElevator(GameObject& root) {
    AddStraightDeck(root, 0.0f, kElevatorApproach, palette::kAsphalt);
    const float shaftStart = kElevatorApproach;
    const float centre = shaftStart + kElevatorLength * 0.5f - kElevatorApproach * 0.5f;
    // Shaft walls up to the top deck on both sides, and the top's face ahead.
    for (float side : {-1.0f, 1.0f})
        Still(AddBlock(root, "ShaftWall", {kRailWidth, kElevatorRise + kRailHeight, kElevatorPlatformLength + 0.2f},
                       {side * kRailOffset, (kElevatorRise + kRailHeight) * 0.5f - kDeckThickness, centre},
                       Paint(kShaft), true));
    Still(AddBlock(root, "ShaftFloor", {kRoadWidth, kDeckThickness, kElevatorPlatformLength + 0.2f},
                   {0, -kDeckThickness * 1.5f - 0.05f, centre}, Paint(kShaft), true));
    GameObject& platform = AddPlatform(root, "Platform", kElevatorPlatformLength, {0, 0, centre});
    auto* anim = root.AddComponent<Animation>();
    anim->playAutomatically = false;
    // A second to settle, four to rise, three at the top to drive off, four back down.
    AnimationClip ride("ElevatorRide", 12.0f, WrapMode::Once);
    ride.AddPosition("Platform", {{0.0f, {0, 0, centre}},
                                  {1.0f, {0, 0, centre}},
                                  {5.0f, {0, kElevatorRise, centre}},
                                  {8.0f, {0, kElevatorRise, centre}},
                                  {12.0f, {0, 0, centre}}},
                     Ease::InOutSine);
    anim->AddClip(std::move(ride));
    AddMover(platform, *anim, "ElevatorRide", kElevatorPlatformLength);
    Still(AddBlock(root, "Pillar", {2.0f, 30.0f, 2.0f}, {0, -kDeckThickness - 15.0f - 1.2f, centre},
                   Paint(palette::kPillar)));
}

// A platform that ferries the car across an 18 m gap and comes back for the next one.
void BuildFerry(GameObject& root) {
    const float start = kFerryPlatformLength * 0.5f + 0.1f;
    GameObject& platform = AddPlatform(root, "Ferry", kFerryPlatformLength, {0, 0, start});
    auto* anim = root.AddComponent<Animation>();
    anim->playAutomatically = false;
    AnimationClip crossing("FerryCrossing", 13.0f, WrapMode::Once);
    crossing.AddPosition("Ferry", {{0.0f, {0, 0, start}},
                                   {1.0f, {0, 0, start}},
                                   {6.0f, {0, 0, start + kFerryTravel}},
                                   {8.0f, {0, 0, start + kFerryTravel}},
                                   {13.0f, {0, 0, start}}},
                         Ease::InOutSine);
    anim->AddClip(std::move(crossing));
    // The ferry also takes the car along as a child while it rides.
    AddMover(platform, *anim, "FerryCrossing", kFerryPlatformLength).gameObject().AddComponent<HorizontalElevator>();
    // Low kerbs on the ferry keep the car aboard; rails at the ends mark the crossing.
    for (float side : {-1.0f, 1.0f})
        AddBlock(platform, "Kerb", {kRailWidth, 0.5f, kFerryPlatformLength}, {side * (kLaneWidth * 0.5f - 0.3f), 0.25f, 0},
                 Paint(palette::kRail), true);
    for (float z : {0.0f, kFerryLength})
        for (float side : {-1.0f, 1.0f})
            Still(AddMesh(root, "Beacon", Mesh::Cylinder(0.25f, 3.0f, 10), Glow(kPlatformEdge, 0.9f),
                          {side * (kRoadWidth * 0.5f + 0.5f), 0.5f, z}));
}

// --- Scene triggers ------------------------------------------------------------------------------

// A warning sign beside the road that topples out of sight 3 s after the car passes.
void BuildCrumblingSign(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    GameObject& sign = AddGroup(root, "Sign", {kRoadWidth * 0.5f + 1.2f, 0, 0});
    AddBlock(sign, "Pole", {0.2f, 3.0f, 0.2f}, {0, 1.5f, 0}, Paint(kPost));
    AddBlock(sign, "Board", {1.6f, 1.6f, 0.1f}, {0, 3.2f, 0}, Paint(kHazardYellow))
        .transform()
        .set_localRotation(Quaternion::Euler(0, 0, 45));
    AddTrigger(root, {kLaneWidth, 3.0f, 1.0f}, {0, 1.5f, 0});
    auto* destroyer = root.AddComponent<ObjectDestroyer>();
    destroyer->Root = &sign;
    destroyer->Duration = 3;
}

// An arch that is not there until the car passes under where it stands.
void BuildSurpriseArch(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    GameObject& arch = AddGroup(root, "Arch");
    const float postX = kRoadWidth * 0.5f + 0.3f;
    for (float side : {-1.0f, 1.0f}) AddBlock(arch, "Post", {0.4f, 6.0f, 0.4f}, {side * postX, 3.0f, 0}, Glow(kLamp, 0.6f));
    AddBlock(arch, "Beam", {kRoadWidth + 1.0f, 0.5f, 0.4f}, {0, 6.0f, 0}, Glow(kLamp, 0.9f));
    arch.AddComponent<ObjectHider>();
    AddTrigger(root, {kLaneWidth, 3.0f, 1.0f}, {0, 1.5f, -6.0f});
    root.AddComponent<SetActiveAfterTrigger>()->ObjectsToShow = {&arch, nullptr};
}

// A squirrel on the verge that scampers off the first time anything passes.
void BuildSquirrel(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    GameObject& squirrel = AddGroup(root, "SquirrelBody", {kRoadWidth * 0.5f + 1.0f, 0, 0});
    AddBlock(squirrel, "Body", {0.35f, 0.35f, 0.6f}, {0, 0.3f, 0}, Paint(kSquirrel));
    AddBlock(squirrel, "Head", {0.28f, 0.28f, 0.28f}, {0, 0.55f, 0.3f}, Paint(kSquirrel));
    AddBlock(squirrel, "Tail", {0.25f, 0.7f, 0.25f}, {0, 0.6f, -0.35f}, Paint(Color{0.75f, 0.45f, 0.2f}));
    auto* anim = root.AddComponent<Animation>();
    AnimationClip run("SquirrelRun", 1.6f, WrapMode::ClampForever);
    const Vector3 from = squirrel.transform().localPosition();
    run.AddPosition("SquirrelBody", {{0.0f, from}, {0.4f, from + Vector3(1.0f, 0.5f, 1.0f)},
                                     {0.8f, from + Vector3(2.0f, 0, 2.0f)}, {1.2f, from + Vector3(3.0f, 0.5f, 3.0f)},
                                     {1.6f, from + Vector3(5.0f, -8.0f, 4.0f)}});
    anim->AddClip(std::move(run));
    anim->clip = "SquirrelRun";
    anim->set_enabled(false);
    AddTrigger(root, {kRoadWidth + 4.0f, 3.0f, 6.0f}, {0, 1.5f, -4.0f});
    root.AddComponent<SquirrelController>()->_animator = anim;
}

// A glass corridor with two switch pads and a walker ("player") that patrols between them;
// each pad moves the corridor to its place.
struct CorridorWalker : Behaviour {
    // Further from the car than this the walker is a speck in the fog: it stands still until
    // the car comes back, and the world spends nothing on its sweeps.
    static constexpr float kWakeDistance = 150.0f;
    Ref<Transform> a, b;
    bool towardsB = true;
    bool Watched() const {
        // With no car (a test scene, the authoring scene) someone may be watching it anywhere.
        const Transform* car = RenderSettings::focus.get();
        return !car || (car->position() - transform().position()).sqrMagnitude() <= kWakeDistance * kWakeDistance;
    }
    void Update() override {
        if (!Watched()) return;
        auto* cc = GetComponent<CharacterController>();
        Transform* target = towardsB ? b.get() : a.get();
        if (!cc || !target) return;
        Vector3 to = target->position() - transform().position();
        to.y = 0;
        if (to.magnitude() < 0.3f) {
            towardsB = !towardsB;
            return;
        }
        cc->Move(to.normalized() * 1.5f * Time::deltaTime + Vector3(0, -0.5f, 0) * Time::deltaTime);
    }
};

void BuildCorridor(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    GameObject& corridor = AddGroup(root, "CorridorBody");
    AddBlock(corridor, "Floor", {3.0f, 0.3f, 12.0f}, {0, -0.15f, 0}, Paint(kShaft), true);
    for (float side : {-1.0f, 1.0f})
        AddBlock(corridor, "Wall", {0.2f, 2.6f, 12.0f}, {side * 1.6f, 1.3f, 0}, Material{Color{0.6f, 0.85f, 1.0f, 0.35f}, Color::black(), true, false}, true);
    GameObject* player = GameObject::Create("player", &corridor.transform());
    player->transform().set_localPosition({0, 0.05f, 0});
    AddMesh(*player, "Walker", Mesh::Cylinder(0.35f, 1.7f, 10), Paint(kNitro), {0, 0.85f, 0});
    player->AddComponent<CharacterController>();
    GameObject& s1 = AddGroup(corridor, "Switch1", {0, 0, -4.5f});
    GameObject& s2 = AddGroup(corridor, "Switch2", {0, 0, 4.5f});
    for (GameObject* s : {&s1, &s2}) {
        AddBlock(*s, "Pad", {1.6f, 0.06f, 1.6f}, {0, 0.03f, 0}, Glow(kBoost, 0.9f));
        AddTrigger(*s, {1.6f, 2.0f, 1.6f}, {0, 1.0f, 0});
    }
    auto* first = s1.AddComponent<SwitchMoveCorridor1>();
    first->corridor = &corridor;
    first->player = player;
    first->switch2 = &s2;
    auto* second = s2.AddComponent<SwitchMoveCorridor2>();
    second->corridor = &corridor;
    second->player = player;
    second->switch1 = &s1;
    auto* walker = player->AddComponent<CorridorWalker>();
    walker->a = &s1.transform();
    walker->b = &s2.transform();
}

// --- Props ---------------------------------------------------------------------------------------

// A lamp's glass: lit by the sun like anything else, glowing by its own emission when on.
GameObject& AddLampHead(GameObject& parent, const char* name, Vector3 at, Color color, float size = 0.35f) {
    GameObject& lamp = AddGroup(parent, name, at);
    // The small lamps of a chain are many and a hand's width across: eight sides are round enough.
    lamp.AddComponent<MeshRenderer>(Mesh::Sphere(size, size < 0.4f ? 8 : 10), Paint(color))->castShadows = false;
    return lamp;
}

// Eight lamps on a string along the rail: the light walks from the first to the last.
void BuildLEDChain(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    const float x = kRoadWidth * 0.5f + 0.6f;
    LEDNode* prev = nullptr;
    for (int i = 0; i < 8; ++i) {
        const float z = -7.0f + 2.0f * static_cast<float>(i);
        AddBlock(root, "Post", {0.12f, 2.0f, 0.12f}, {x, 1.0f, z}, Paint(kPost));
        GameObject& lamp = AddLampHead(root, "LED", {x, 2.2f, z}, Color{0.1f, 0.45f, 0.55f}, 0.28f);
        auto* node = lamp.AddComponent<LEDNode>();
        node->isFirstNode = i == 0;
        node->slowProgress = true;
        node->onTimerSpeed = 6.0f;  // a short flash per lamp so the light runs along
        node->prevNode = prev;
        prev = node;
    }
    AddBlock(root, "Wire", {0.03f, 0.03f, 14.0f}, {x, 2.2f, 0}, Paint(kPost));
}

// A lamp on a post whose colour swings between magenta and amber.
void BuildLEDLamp(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    const float x = -(kRoadWidth * 0.5f + 0.8f);
    AddBlock(root, "Post", {0.2f, 4.0f, 0.2f}, {x, 2.0f, 0}, Paint(kPost));
    GameObject& lamp = AddLampHead(root, "Lamp", {x, 4.2f, 0}, kLamp, 0.5f);
    auto* pulse = lamp.AddComponent<LEDColor>();
    pulse->colorStart = kLamp;
    pulse->colorEnd = Color{1.0f, 0.75f, 0.1f};
}

// A big three-bladed fan on a mast beside the road.
void BuildSpinner(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    const float x = kRoadWidth * 0.5f + 3.0f;
    AddBlock(root, "Mast", {0.4f, 8.0f, 0.4f}, {x, 4.0f, 0}, Paint(kPost));
    GameObject& hub = AddGroup(root, "Hub", {x, 8.2f, 0});
    AddMesh(hub, "Cap", Mesh::Sphere(0.4f, 10), Paint(palette::kRail));
    for (int i = 0; i < 3; ++i) {
        GameObject& arm = AddGroup(hub, "Arm", {}, Quaternion::Euler(0, 120.0f * static_cast<float>(i), 0));
        AddBlock(arm, "Blade", {0.5f, 0.1f, 3.0f}, {0, 0, 1.7f}, Paint(palette::kCheckerLight));
    }
    hub.AddComponent<Rotate>();
}

// An arch that showers sparks on whatever passes through it.
void BuildHitSparks(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    const float postX = kRoadWidth * 0.5f + 0.3f;
    for (float side : {-1.0f, 1.0f})
        Still(AddBlock(root, "Post", {0.3f, 5.0f, 0.3f}, {side * postX, 2.5f, 0}, Paint(kPost)));
    Still(AddBlock(root, "Beam", {kRoadWidth + 0.8f, 0.3f, 0.3f}, {0, 5.0f, 0}, Paint(kPost)));
    GameObject& vfx = AddGroup(root, "Sparks", {0, 4.8f, 0});
    auto& sparks = AddOneShot(vfx, palette::kSpark, Color{1, 1, 0.6f}, 70, 6.0f, 0.2f, 1.0f);
    sparks.renderer.blend = ParticleBlend::Additive;
    AddTrigger(root, {kLaneWidth, 4.0f, 1.0f}, {0, 2.0f, 0});
    root.AddComponent<OnHitPlay>()->OnHitVfx = &sparks;
}

// Soft clouds round a far mountain top; the level scene keeps them, other scenes drop them.
void BuildMountainClouds(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    GameObject& peak = Still(AddGroup(root, "Peak", {40, -40, 60}));
    AddMesh(peak, "Mountain", Mesh::Cylinder(25.0f, 50.0f, 8), Paint(Color{0.45f, 0.5f, 0.42f}));
    auto* toggler = root.AddComponent<DagBulutuToggler>();
    for (int i = 0; i < 3; ++i) {
        GameObject& cloud = AddGroup(root, "Cloud", {30.0f + 10.0f * static_cast<float>(i), -12.0f + 2.0f * static_cast<float>(i), 55.0f});
        Material m{Color{1, 1, 1, 0.7f}, Color{0.3f, 0.3f, 0.3f}, true, false};
        AddMesh(cloud, "Puff", Mesh::Sphere(6.0f, 10), m);
        toggler->DagBulutlari.push_back(&cloud);
    }
}

// Slow drifting mist beside the road.
void BuildFogBank(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    auto* toggler = root.AddComponent<ParticleFogToggler>();
    // One bank under the road's edge: big, few, slow puffs (soft particles are costly to fill).
    for (float side : {1.0f}) {
        GameObject& fog = AddGroup(root, "Fog", {side * (kRoadWidth * 0.5f + 4.0f), -1.0f, 0});
        auto& mist = AddSparkle(fog, Color{0.9f, 0.93f, 1.0f, 0.3f}, 2.5f, 5.0f, false);
        mist.shape.shape = ParticleShape::Box;
        mist.shape.boxSize = {6.0f, 1.0f, 14.0f};
        mist.main.startLifetime = {4.0f, 6.0f};
        mist.main.startSpeed = {0.1f, 0.4f};
        mist.renderer.softness = 1.0f;
        toggler->FogParticleSystems.push_back(&fog);
    }
    toggler->FogParticleSystems.push_back(nullptr);
}

// A stone plinth for roadside decorations.
void BuildDecorationBase(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    GameObject& base = Still(AddGroup(root, "Plinth", {-(kRoadWidth * 0.5f + 2.5f), 0, 0}));
    AddBlock(base, "Stone", {2.5f, 1.0f, 2.5f}, {0, 0.5f, 0}, Paint(kCliff));
    AddMesh(base, "Orb", Mesh::Sphere(0.7f, 12), Glow(kBoost, 0.6f), {0, 1.7f, 0});
    root.AddComponent<DecorationBaseSelector>()->DecorationPicker = &base;
}

// A glowing meteor that is flung once across the sky when the piece appears.
void BuildMeteor(GameObject& root) {
    root.set_tag(kTrackObjectTag);
    GameObject& meteor = AddGroup(root, "Meteor", {-30, 40, 0});
    AddMesh(meteor, "Rock", Mesh::Sphere(1.2f, 10), Glow(Color{1.0f, 0.5f, 0.2f}, 1.0f));
    auto* body = meteor.AddComponent<Rigidbody>();
    body->set_mass(50.0f);
    body->set_useGravity(false);
    meteor.AddComponent<SphereCollider>(1.2f)->set_isTrigger(true);
    auto& trail = AddSparkle(meteor, Color{1.0f, 0.6f, 0.2f, 0.8f}, 40.0f, 0.8f);
    trail.main.startSpeed = {0.0f, 0.3f};
    auto* demo = meteor.AddComponent<FairyMeteorAddForceDemo>();
    demo->strength = 30000;
    demo->direction = Vector3(1.0f, -0.15f, 0.3f).normalized();
    Destroy(&meteor, 12.0f);
}

}  // namespace

void RegisterHazardPieces() {
    Templates::Register("GameItem/BoostPad", BuildBoostPad);
    Templates::Register("GameItem/Gate", BuildGate);
    Templates::Register("GameItem/RockFall", BuildRockFall);
    Templates::Register("GameItem/Crate", BuildCrate);
    Templates::Register("GameItem/Barrier", BuildBarrier);
    Templates::Register("GameItem/Clock", BuildClock);
    Templates::Register("GameItem/NosTub", BuildNosTub);
    Templates::Register("GameItem/NosBar", BuildNosBar);
    Templates::Register("GameItem/FixItem", BuildFixItem);
    Templates::Register("GameItem/Accident", BuildAccident);
    Templates::Register("GameItem/Elevator", BuildElevator);
    Templates::Register("GameItem/Ferry", BuildFerry);
    Templates::Register("GameItem/CrumblingSign", BuildCrumblingSign);
    Templates::Register("GameItem/SurpriseArch", BuildSurpriseArch);
    Templates::Register("GameItem/Squirrel", BuildSquirrel);
    Templates::Register("GameItem/Corridor", BuildCorridor);
    Templates::Register("GameItem/LEDChain", BuildLEDChain);
    Templates::Register("GameItem/LEDLamp", BuildLEDLamp);
    Templates::Register("GameItem/Spinner", BuildSpinner);
    Templates::Register("GameItem/HitSparks", BuildHitSparks);
    Templates::Register("GameItem/MountainClouds", BuildMountainClouds);
    Templates::Register("GameItem/FogBank", BuildFogBank);
    Templates::Register("GameItem/DecorationBase", BuildDecorationBase);
    Templates::Register("GameItem/Meteor", BuildMeteor);
}

}  // namespace content
