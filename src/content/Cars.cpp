/*
 * Turns a table of car designs, together with the ratings in the garage catalog, into complete
 * cars made of generated meshes. RegisterCars puts two templates per design into the template
 * registry: a drivable car and a garage show car. Both start from TuningFor, which scales the
 * default vehicle settings to the design, and then share BuildBody and BuildLights, so the look
 * follows the same chassis numbers as the physics. The drivable car adds the vehicle itself, wheel
 * models tied to its colliders, and the effects. Heights are measured up from the underside of the
 * chassis box, and +z is the front.
 */
#include "content/Cars.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "audio/AudioController.h"
#include "content/CarEffects.h"
#include "content/Palette.h"
#include "content/Primitives.h"
#include "core/GarageHelper.h"
#include "driving/CarLights.h"
#include "engine/Rendering.h"
#include "engine/Templates.h"
#include "vehicle/VehicleBuilder.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelCollider.h"

using namespace engine;

namespace content {

namespace {

// Selects the nose slope and the parts that differ in BuildBody: a roll cage for Buggy, a bed and
// bonnet for Pickup, a tall box for Truck. Hatch and Suv have no branch of their own and take the
// ordinary hull and cabin.
enum class Style { Coupe, Hatch, Wedge, Suv, Buggy, Pickup, Truck };

// One car's shape and colours. `source` must equal the catalog's carSource, since it is both the
// key for the ratings and the tail of the template names. `width` and `length` are also the size
// of the physics chassis, so changing them moves the wheels and the camera as well as the body.
struct CarDesign {
    std::string_view source;
    Style style;
    Color paint;
    Color accent;
    float width;
    float length;
    float bodyHeight;   // the lower body, above the chassis' underside
    float cabinLength;
    float cabinHeight;
    float cabinOffset;  // cabin centre along the car, + forward
    float wheelRadius;
    float massScale;    // against the ordinary road car
    bool spoiler;
    bool stripes;
    bool lightBar;
};

// One row per catalog car. The shapes tell the cars apart at a glance; the tuning differs
// only a little from the ordinary road car, so that every car handles the tracks.
constexpr std::array<CarDesign, 12> kDesigns{{
    {"The_Comet", Style::Coupe, {0.86f, 0.1f, 0.12f}, {0.95f, 0.95f, 0.95f}, 1.8f, 4.2f, 0.55f, 1.9f, 0.5f, -0.2f,
     0.36f, 1.0f, false, true, false},
    {"The_Bison", Style::Coupe, {0.1f, 0.35f, 0.2f}, {0.08f, 0.08f, 0.08f}, 1.9f, 4.5f, 0.6f, 1.8f, 0.5f, -0.4f,
     0.38f, 1.15f, false, true, false},
    {"The_Bandit", Style::Hatch, {0.98f, 0.8f, 0.1f}, {0.1f, 0.1f, 0.1f}, 1.7f, 3.8f, 0.6f, 2.0f, 0.6f, -0.5f,
     0.34f, 0.9f, false, false, false},
    {"The_Missile", Style::Wedge, {0.95f, 0.96f, 0.98f}, {0.1f, 0.3f, 0.85f}, 1.9f, 4.4f, 0.45f, 1.5f, 0.42f, -0.3f,
     0.36f, 1.0f, true, true, false},
    {"The_Blaze", Style::Coupe, {1.0f, 0.45f, 0.05f}, {0.1f, 0.1f, 0.1f}, 1.85f, 4.3f, 0.5f, 1.7f, 0.45f, -0.2f,
     0.36f, 1.0f, true, false, false},
    {"The_Tiger", Style::Coupe, {1.0f, 0.72f, 0.05f}, {0.05f, 0.05f, 0.05f}, 1.85f, 4.3f, 0.52f, 1.8f, 0.48f,
     -0.25f, 0.36f, 1.0f, false, true, false},
    {"Duty_Foream", Style::Suv, {0.08f, 0.08f, 0.1f}, {0.95f, 0.95f, 0.95f}, 1.95f, 4.6f, 0.75f, 2.6f, 0.65f, -0.4f,
     0.4f, 1.2f, false, false, true},
    {"Rampage_Trigger", Style::Buggy, {0.55f, 0.9f, 0.1f}, {0.2f, 0.2f, 0.22f}, 1.9f, 3.9f, 0.5f, 1.4f, 0.7f,
     -0.3f, 0.44f, 0.95f, false, false, false},
    {"Holy_Scorpion", Style::Wedge, {0.45f, 0.12f, 0.65f}, {0.95f, 0.75f, 0.2f}, 1.95f, 4.5f, 0.45f, 1.5f, 0.42f,
     -0.1f, 0.37f, 1.0f, true, false, false},
    {"Slender_Shark", Style::Coupe, {0.05f, 0.6f, 0.62f}, {0.95f, 0.95f, 0.95f}, 1.8f, 4.7f, 0.48f, 1.7f, 0.42f,
     -0.3f, 0.36f, 1.0f, false, true, false},
    {"Bucky_Dragon", Style::Pickup, {0.75f, 0.08f, 0.08f}, {0.95f, 0.72f, 0.15f}, 1.95f, 4.8f, 0.7f, 1.7f, 0.6f,
     0.5f, 0.4f, 1.15f, false, true, false},
    {"Truck GT", Style::Truck, {0.12f, 0.3f, 0.8f}, {0.75f, 0.77f, 0.8f}, 2.0f, 5.0f, 0.85f, 1.6f, 0.9f, 1.2f, 0.44f,
     1.25f, false, false, false},
}};

// The match is exact, and null means no such design. The pointer goes into the constant table, so
// it stays valid for the whole run.
const CarDesign* FindDesign(std::string_view source) {
    for (const CarDesign& d : kDesigns)
        if (d.source == source) return &d;
    return nullptr;
}

// The catalog's ratings (top speed, acceleration, brakes, grip) nudge the tuning around the
// ordinary road car; the reference values are The Comet's.
VehicleSettings TuningFor(const CarDesign& d, const CarModel& catalog) {
    const VehicleSettings base{};
    VehicleSettings s = base;
    // A larger wheel lifts the chassis, the centre of mass and the wheel mounts by the same
    // amount. The lowest point of the tyre stays where the default car has it: mount plus lift
    // minus the new radius equals the default mount minus the default radius.
    const float wheelLift = d.wheelRadius - base.wheelRadius;
    const float baseClearance = base.chassisCenter.y - base.chassisSize.y * 0.5f;

    s.mass = base.mass * d.massScale;
    // The chassis box is never lower than the default one. Its centre is set half its height above
    // the clearance, so a taller box grows upwards and leaves the underside in place.
    const float chassisHeight = std::max(base.chassisSize.y, d.bodyHeight + 0.2f);
    s.chassisSize = {d.width, chassisHeight, d.length};
    s.chassisCenter = {0.0f, baseClearance + wheelLift + chassisHeight * 0.5f, 0.0f};
    s.centerOfMass = base.centerOfMass + Vector3(0.0f, wheelLift, 0.0f);
    s.wheelRadius = d.wheelRadius;
    // The wheels sit slightly inside the body's width and length. For The Comet, 1.8 wide and 4.2
    // long, this gives x = ±0.82, the front axle at 1.35 and the rear axle at -1.3.
    const float track = d.width * 0.5f - 0.08f;
    const float front = d.length * 0.5f - 0.75f;
    const float rear = -(d.length * 0.5f - 0.8f);
    // The signs of the default position tell which corner a wheel belongs to, so the number and
    // order of the wheels stay as the defaults have them.
    for (WheelSettings& w : s.wheels) {
        const bool left = w.position.x < 0.0f;
        const bool isFront = w.position.z > 0.0f;
        w.position = {left ? -track : track, base.wheels[0].position.y + wheelLift, isFront ? front : rear};
    }

    // Top speed follows its rating in full, while the other ratings move a small share of their
    // value. Half the reference acceleration, 93 against 186, still leaves 0.85 + 0.075 = 0.925 of
    // the force. The forces also carry massScale, so a heavier car keeps the same force per unit
    // of mass.
    s.maxSpeed = base.maxSpeed * (catalog.speed / 185.0f);
    s.maxMotorForce = base.maxMotorForce * d.massScale * (0.85f + 0.15f * catalog.accel / 186.0f);
    s.maxBrakeForce = base.maxBrakeForce * d.massScale * (0.9f + 0.1f * catalog.brake / 156.0f);
    s.handbrakeForce = base.handbrakeForce * d.massScale;
    s.wheelFriction = base.wheelFriction * (0.95f + 0.05f * catalog.grid / 216.0f);

    // Longer and taller cars keep the camera a little further back and higher.
    const float lengthRatio = d.length / base.chassisSize.z;
    // The divisor is The Comet's own sum, 0.55 + 0.5 + 0.36 = 1.41, which leaves its camera height
    // unchanged. Truck GT comes to 2.19 / 1.41, about 1.55 times as high.
    const float heightRatio = (d.bodyHeight + d.cabinHeight + d.wheelRadius) / 1.41f;
    s.view.viewDistance *= lengthRatio;
    s.view.defaultDistance *= lengthRatio;
    s.view.nitroDistance *= lengthRatio;
    s.view.viewHeight *= heightRatio;
    s.view.defaultHeight *= heightRatio;
    s.view.nitroHeight *= heightRatio;
    return s;
}

// Follows the car for the renderer: its shadow, and the view's widening and shake.
class RenderFocus final : public Component {
public:
    // The car enabled last takes the focus.
    void OnEnable() override { RenderSettings::focus = &transform(); }
    void OnDisable() override {
        // Clears the focus only while it is still this car's, so that disabling an old car does
        // not take it from one enabled since.
        if (RenderSettings::focus.get() == &transform()) RenderSettings::focus.reset();
    }
};

// A box with rounded edges and corners, its normals smooth over the rounds. `taper` narrows
// the top (a cabin's glasshouse) and `nose` lowers the top towards the front (a wedge).
std::shared_ptr<const Mesh> RoundedBox(Vector3 size, float radius, float taper = 1.0f, float nose = 0.0f,
                                       int steps = 6) {
    Mesh mesh;
    const Vector3 h = size * 0.5f;
    // The radius is held below half of the thinnest side, so the inner box keeps a positive size.
    // The cage roof, 0.08 thick with a radius of 0.04, gets 0.038.
    const float r = std::min({radius, h.x * 0.95f, h.y * 0.95f, h.z * 0.95f});
    const Vector3 inner{h.x - r, h.y - r, h.z - r};
    // Each face a grid; a vertex is pushed out from the inner box by the radius.
    const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    // Visits the six faces. Each has its own grid of vertices and shares none with its neighbours;
    // at 6 steps that is 49 per face, 294 in all. Vertices along a common edge still get matching
    // positions and normals, so the seam does not show.
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            Vector3 n = axes[axis] * sign;
            Vector3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            auto base = static_cast<uint32_t>(mesh.vertices.size());
            for (int j = 0; j <= steps; ++j)
                for (int i = 0; i <= steps; ++i) {
                    // Points crowd towards the edges, where the rounding is.
                    auto spread = [&](int k) {
                        float t = -1.0f + 2.0f * static_cast<float>(k) / static_cast<float>(steps);
                        // With 6 steps the sine gives -1, -0.87, -0.5, 0, 0.5, 0.87 and 1 instead
                        // of even spacing. Both ends land on the face's edge, which lets
                        // neighbouring faces meet.
                        return std::sin(t * 1.5707963f);
                    };
                    Vector3 p = Vector3(n.x * h.x, n.y * h.y, n.z * h.z) + Vector3(u.x * h.x, u.y * h.y, u.z * h.z) * spread(i) +
                                Vector3(v.x * h.x, v.y * h.y, v.z * h.z) * spread(j);
                    // The nearest point of the inner box. In the flat middle of a face it lies
                    // straight below p at distance r, so the vertex stays on the face; beyond the
                    // inner box's edge the direction tilts and the vertex moves onto the round.
                    Vector3 c{std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y),
                              std::clamp(p.z, -inner.z, inner.z)};
                    Vector3 d = p - c;
                    // With a radius of zero, p and c coincide and there is no direction to
                    // normalise, so the face's own normal stands in.
                    Vector3 normal = d.sqrMagnitude() > 1e-10f ? d.normalized() : n;
                    Vector3 q = c + normal * r;
                    // Runs from 0 at the underside to 1 at the top, so the base keeps its full
                    // size. A taper of 0.82 narrows the top to 0.82 across the car, and to about
                    // 0.89 along it because z takes 0.6 of the effect.
                    float up = (q.y + h.y) / size.y;
                    float narrow = 1.0f + (taper - 1.0f) * up;
                    q.x *= narrow;
                    q.z *= 1.0f + (taper - 1.0f) * up * 0.6f;
                    // The drop grows with the height above the underside and with the square of
                    // the distance forward. It starts without a kink at the middle, and the
                    // underside does not move. At the very front a nose of 0.55 leaves about 45%
                    // of the height; halfway there the drop is about 14%.
                    if (nose > 0.0f && q.z > 0.0f) q.y -= (q.y + h.y) * nose * (q.z / h.z) * (q.z / h.z);
                    mesh.vertices.push_back(q);
                    mesh.normals.push_back(normal);
                }
            for (int j = 0; j < steps; ++j)
                for (int i = 0; i < steps; ++i) {
                    // The corners of one grid cell: b is the next vertex in the row, c and d are
                    // the pair one row further on. `base` is needed because indices count across
                    // all the faces added so far.
                    uint32_t a = base + static_cast<uint32_t>(j * (steps + 1) + i), b = a + 1,
                             c = a + static_cast<uint32_t>(steps + 1), d = c + 1;
                    // Outward winding: the cross product of the edges points along the normal.
                    auto tri = [&](uint32_t x, uint32_t y, uint32_t z) {
                        Vector3 e = Vector3::Cross(mesh.vertices[y] - mesh.vertices[x], mesh.vertices[z] - mesh.vertices[x]);
                        if (Vector3::Dot(e, n) < 0) std::swap(y, z);
                        mesh.indices.insert(mesh.indices.end(), {x, y, z});
                    };
                    tri(a, b, d);
                    tri(a, d, c);
                }
        }
    // Must follow the last vertex, since taper and nose have moved the points away from the plain
    // box.
    mesh.RecalculateBounds();
    return std::make_shared<const Mesh>(std::move(mesh));
}

Material Gloss(Color color, float specular) {
    Material m = Paint(color);
    m.specular = specular;
    return m;
}

// Two glowing lamps mirrored about the car's centre line; `x` is the distance from it. Their boxes
// use 2 steps per face, enough for something this small.
void AddLampPair(GameObject& group, std::string name, float x, float y, float z, Vector3 size, Color color) {
    for (float side : {-1.0f, 1.0f})
        AddMesh(group, name, RoundedBox(size, 0.04f, 1.0f, 0.0f, 2), Glow(color, 1.5f), {side * x, y, z});
}

void BuildBody(GameObject& root, const CarDesign& d, const VehicleSettings& s) {
    // Taken from the physics chassis, so the visible underside matches the box that TuningFor
    // placed.
    const float bottom = s.chassisCenter.y - s.chassisSize.y * 0.5f;
    const float halfL = d.length * 0.5f;
    // Narrower than the wheel track, so the tyres show beside the body from the chase view.
    const float bodyWidth = d.width * 0.84f;
    const bool utility = d.style == Style::Pickup || d.style == Style::Truck;
    // Pickup and Truck keep the hull to 60% of the body height. The bed, bonnet or box then stands
    // on that lower deck, and the cab starts there too.
    const float lowerHeight = utility ? d.bodyHeight * 0.6f : d.bodyHeight;
    const float bodyTop = bottom + d.bodyHeight;
    GameObject& body = AddGroup(root, "Body");
    const Material paint = Gloss(d.paint, 0.6f);
    const Material accent = Gloss(d.accent, 0.45f);
    const Material glass = Gloss(palette::kGlass, 1.0f);
    const Material trim = Gloss(Color{0.07f, 0.07f, 0.08f}, 0.2f);

    // The slope handed to RoundedBox as `nose`: steep for a Wedge, slight for a Coupe, nearly flat
    // for the rest. The bonnet stripes below use it again to follow the hull down.
    const float nose = d.style == Style::Wedge ? 0.55f : (d.style == Style::Coupe ? 0.18f : 0.06f);
    AddMesh(body, "Hull", RoundedBox({bodyWidth, lowerHeight, d.length}, 0.2f, 0.96f, nose),
            paint, {0, bottom + lowerHeight * 0.5f, 0});

    // Wheel arches over each wheel, as wide as the track, so the car sits on its wheels.
    for (const WheelSettings& w : s.wheels) {
        // Limited by the hull as well as by a fixed height, so that a low car's arch does not hang
        // beneath it: The Missile's hull of 0.45 gives 0.36, while The Comet's 0.55 reaches the
        // 0.42 limit.
        float archHeight = std::min(0.42f, lowerHeight * 0.8f);
        AddMesh(body, "Arch", RoundedBox({0.36f, archHeight, d.wheelRadius * 2.5f}, 0.14f, 0.8f), paint,
                {w.position.x * 1.0f, bottom + lowerHeight - archHeight * 0.5f + 0.02f, w.position.z});
    }

    // Cabin: a tapered glasshouse under a painted roof.
    const float cabinBase = utility ? bottom + d.bodyHeight * 0.6f : bodyTop - 0.04f;
    const float cabinWidth = bodyWidth * (d.style == Style::Buggy ? 0.95f : 0.9f);
    if (d.style == Style::Buggy) {
        // An open roll cage instead of a closed cabin.
        const float hgt = d.cabinHeight;
        // One bar of unit height is shared by the four posts. Scaling it in y alone sets the cabin
        // height and leaves the thickness as it is.
        auto bar = Mesh::Cylinder(0.05f, 1.0f, 8);
        for (float x : {-1.0f, 1.0f})
            for (float z : {-1.0f, 1.0f}) {
                GameObject& b = AddMesh(body, "CageBar", bar, Gloss(d.accent, 0.8f),
                                        {x * cabinWidth * 0.45f, cabinBase + hgt * 0.5f, d.cabinOffset + z * d.cabinLength * 0.45f});
                b.transform().set_localScale({1, hgt, 1});
            }
        AddMesh(body, "CageRoof", RoundedBox({cabinWidth, 0.08f, d.cabinLength}, 0.04f), Gloss(d.accent, 0.8f),
                {0, cabinBase + d.cabinHeight, d.cabinOffset});
        AddMesh(body, "Seat", RoundedBox({cabinWidth * 0.5f, 0.55f, 0.55f}, 0.12f), trim,
                {0, cabinBase + 0.27f, d.cabinOffset - 0.2f});
    } else {
        AddMesh(body, "Cabin", RoundedBox({cabinWidth, d.cabinHeight, d.cabinLength}, 0.16f, 0.82f), glass,
                {0, cabinBase + d.cabinHeight * 0.5f, d.cabinOffset});
        // At 0.8 of the cabin's width, the painted roof stays just inside the glass, whose top is
        // tapered to 0.82.
        AddMesh(body, "Roof", RoundedBox({cabinWidth * 0.8f, 0.07f, d.cabinLength * 0.72f}, 0.03f), paint,
                {0, cabinBase + d.cabinHeight + 0.01f, d.cabinOffset});
    }

    switch (d.style) {
        case Style::Pickup: {
            // The open bed behind the cab.
            const float bedFront = d.cabinOffset - d.cabinLength * 0.5f;
            // From the back of the cab to the tail. For Bucky_Dragon the bed starts at 0.5 - 0.85
            // = -0.35, and with half the length at 2.4 it is 2.05 long.
            const float bedLength = bedFront + halfL;
            const float wallTop = bottom + d.bodyHeight;
            const float wallBase = bottom + d.bodyHeight * 0.6f;
            const float wallHeight = wallTop - wallBase;
            for (float x : {-1.0f, 1.0f})
                AddMesh(body, "BedSide", RoundedBox({0.1f, wallHeight, bedLength}, 0.04f), paint,
                        {x * (bodyWidth * 0.5f - 0.05f), wallBase + wallHeight * 0.5f, bedFront - bedLength * 0.5f});
            AddMesh(body, "Tailgate", RoundedBox({bodyWidth, wallHeight, 0.1f}, 0.04f), accent,
                    {0, wallBase + wallHeight * 0.5f, -halfL + 0.05f});
            // Fills what is left between the cab's front and the nose, 2.4 - 1.35 = 1.05 for
            // Bucky_Dragon. A longer or more forward cab shortens it, and it must stay positive.
            const float bonnetLength = halfL - (d.cabinOffset + d.cabinLength * 0.5f);
            AddMesh(body, "Bonnet", RoundedBox({bodyWidth, d.bodyHeight * 0.4f, bonnetLength}, 0.12f, 0.95f, 0.2f), paint,
                    {0, wallBase + d.bodyHeight * 0.2f, halfL - bonnetLength * 0.5f});
            break;
        }
        case Style::Truck: {
            // Cab forward, a tall box behind it.
            const float boxFront = d.cabinOffset - d.cabinLength * 0.5f - 0.1f;
            // The box starts 0.1 behind the cab and runs to the tail: for Truck GT from 0.3 back
            // to -2.5, a length of 2.8.
            const float boxLength = boxFront + halfL;
            const float base = bottom + d.bodyHeight * 0.6f;
            const float boxHeight = d.cabinHeight + 0.3f;
            AddMesh(body, "Box", RoundedBox({d.width * 0.98f, boxHeight, boxLength}, 0.08f), Gloss(d.accent, 0.3f),
                    {0, base + boxHeight * 0.5f, boxFront - boxLength * 0.5f});
            // Slightly wider than the box, so it stands 0.01 proud on each side and its faces do
            // not coincide with the box's.
            AddBlock(body, "BoxStripe", {d.width * 0.98f + 0.02f, 0.22f, boxLength * 0.9f},
                     {0, base + boxHeight * 0.5f, boxFront - boxLength * 0.5f}, paint);
            break;
        }
        default:
            break;
    }

    if (d.stripes) {
        // Twin racing stripes over the bonnet, roof and boot.
        for (float x : {-0.2f, 0.2f}) {
            // Only the front piece is lowered by the nose, because the hull's slope acts on the
            // front half alone.
            AddBlock(body, "Stripe", {0.2f, 0.02f, d.length * 0.42f}, {x, bodyTop + 0.005f - nose * 0.05f, halfL * 0.5f}, accent);
            AddBlock(body, "Stripe", {0.2f, 0.02f, d.length * 0.3f}, {x, bodyTop + 0.005f, -halfL * 0.62f}, accent);
        }
    }
    if (d.spoiler) {
        // The struts reach from just under the deck to 0.345 above it, which puts their tops
        // inside the wing.
        const float wingY = bodyTop + 0.35f;
        for (float x : {-0.55f, 0.55f})
            AddBlock(body, "WingStrut", {0.07f, 0.35f, 0.14f}, {x, bodyTop + 0.17f, -halfL + 0.35f}, trim);
        AddMesh(body, "Wing", RoundedBox({d.width * 0.95f, 0.07f, 0.45f}, 0.03f), accent, {0, wingY, -halfL + 0.3f});
    }
    if (d.lightBar) {
        const float roofTop = cabinBase + d.cabinHeight + 0.08f;
        // The two lamps are each 0.3 of the cabin width and centred at 0.16 of it, which leaves a
        // narrow gap of 0.02 between them.
        AddBlock(body, "LightBarRed", {cabinWidth * 0.3f, 0.14f, 0.3f}, {-cabinWidth * 0.16f, roofTop + 0.07f, d.cabinOffset},
                 Glow(Color{1.0f, 0.1f, 0.1f}, 1.2f));
        AddBlock(body, "LightBarBlue", {cabinWidth * 0.3f, 0.14f, 0.3f}, {cabinWidth * 0.16f, roofTop + 0.07f, d.cabinOffset},
                 Glow(Color{0.1f, 0.3f, 1.0f}, 1.2f));
        // White doors on the black car, as patrol cars have.
        for (float x : {-1.0f, 1.0f})
            AddBlock(body, "DoorPanel", {0.02f, lowerHeight * 0.6f, d.cabinLength * 0.8f},
                     {x * (bodyWidth * 0.5f + 0.005f), bottom + lowerHeight * 0.55f, d.cabinOffset}, Gloss(d.accent, 0.6f));
    }

    // Grille, bumpers, side skirts and exhausts.
    const float bumperY = bottom + 0.14f;
    AddMesh(body, "BumperFront", RoundedBox({bodyWidth * 1.02f, 0.24f, 0.28f}, 0.1f), trim, {0, bumperY, halfL + 0.02f});
    AddMesh(body, "BumperRear", RoundedBox({bodyWidth * 1.02f, 0.24f, 0.28f}, 0.1f), trim, {0, bumperY, -halfL - 0.02f});
    AddBlock(body, "Grille", {bodyWidth * 0.5f, 0.14f, 0.04f}, {0, bumperY + 0.2f, halfL + 0.005f}, trim);
    for (float x : {-1.0f, 1.0f})
        AddMesh(body, "Skirt", RoundedBox({0.06f, 0.12f, d.length * 0.45f}, 0.03f), accent,
                {x * bodyWidth * 0.5f, bottom + 0.1f, 0});
    // BuildCarEffects places its nitro flames by the same x offsets, just inside the open ends of
    // these pipes. Moving the pipes means moving the flames too.
    for (float x : {-0.35f, 0.35f})
        AddMesh(body, "Exhaust", Mesh::Cylinder(0.06f, 0.3f, 10), Gloss(palette::kRim, 0.9f), {x, bottom + 0.06f, -halfL - 0.12f},
                Quaternion::Euler(90, 0, 0));
}

// The three light groups, each a group object whose children are its lamps.
void BuildLights(GameObject& root, const CarDesign& d, const VehicleSettings& s) {
    const float bottom = s.chassisCenter.y - s.chassisSize.y * 0.5f;
    // The height is capped at 0.6 before scaling, so tall bodies keep their lamps low: at most
    // 0.372 above the underside, which is still within the shortened hull of a pickup or truck.
    const float lampY = bottom + std::min(d.bodyHeight, 0.6f) * 0.62f;
    const float bodyWidth = d.width * 0.84f;
    const float front = d.length * 0.5f - 0.01f;
    const float rear = -d.length * 0.5f + 0.01f;
    const Vector3 lamp{0.34f, 0.13f, 0.08f};

    GameObject& frontLights = AddGroup(root, "FrontLights");
    AddLampPair(frontLights, "Headlight", bodyWidth * 0.34f, lampY, front, lamp, palette::kHeadlight);
    GameObject& brakeLights = AddGroup(root, "BrakeLights");
    // A brake lamp is larger than the tail lamp in the same place and reaches 0.04 behind `rear`
    // against the tail lamp's 0.035, so it covers the dim lamp when it is switched on.
    AddLampPair(brakeLights, "BrakeLamp", bodyWidth * 0.36f, lampY, rear, lamp, palette::kBrakeLight);
    GameObject& reverseLights = AddGroup(root, "ReverseLights");
    AddLampPair(reverseLights, "ReverseLamp", bodyWidth * 0.16f, lampY, rear, {0.16f, 0.11f, 0.08f},
                palette::kReverseLight);
    // Tail lamps glow dimly when the brake lamps are off, so the back of the car reads as one.
    for (float side : {-1.0f, 1.0f})
        AddMesh(root, "TailLamp", RoundedBox({0.3f, 0.1f, 0.06f}, 0.03f, 1.0f, 0.0f, 2),
                Glow(Color{0.45f, 0.04f, 0.04f}, 1.0f), {side * bodyWidth * 0.36f, lampY, rear - 0.005f});
    // Brake and reverse groups start dark, while the headlights stay on. The tail lamps hang from
    // the root rather than from a group, so switching the groups does not touch them.
    brakeLights.SetActive(false);
    reverseLights.SetActive(false);

    auto* lights = root.AddComponent<CarLights>();
    lights->Front = &frontLights;
    lights->Brake = &brakeLights;
    lights->Reserve = &reverseLights;
}

// A tyre with its rim and spokes; the spokes show the wheel turning.
GameObject& BuildWheelModel(GameObject& parent, const CarDesign& d) {
    const float r = d.wheelRadius;
    GameObject& model = AddGroup(parent, "Model");
    // The cylinders stand along y; turned a quarter about z their axle runs across the car.
    const Quaternion axle = Quaternion::Euler(0, 0, 90);
    // Each smaller disc is a little longer along the axle, 0.30, 0.32, 0.34 and then 0.38 for the
    // hub, so it shows on both sides of the one around it.
    AddMesh(model, "Tyre", Mesh::Cylinder(r, 0.3f, 20), Paint(palette::kTyre), {}, axle);
    AddMesh(model, "TyreWall", Mesh::Cylinder(r * 0.88f, 0.32f, 20), Gloss(Color{0.12f, 0.12f, 0.13f}, 0.1f), {}, axle);
    AddMesh(model, "Rim", Mesh::Cylinder(r * 0.62f, 0.34f, 16), Gloss(palette::kRim, 0.9f), {}, axle);
    AddMesh(model, "Hub", Mesh::Cylinder(r * 0.18f, 0.38f, 10), Gloss(d.accent, 0.8f), {}, axle);
    for (int i = 0; i < 5; ++i) {
        // A spoke is a bar through the centre and shows as two arms, so five bars at 36 degree
        // steps fill the circle evenly. Its width of 0.36 lies between rim and hub, and its length
        // stays inside the rim.
        GameObject& spoke = AddBlock(model, "Spoke", {0.36f, r * 1.1f, 0.07f}, {}, Gloss(Color{0.25f, 0.26f, 0.28f}, 0.9f));
        spoke.transform().set_localRotation(Quaternion::Euler(static_cast<float>(i) * 36.0f, 0, 0));
    }
    return model;
}

// Gives each wheel collider a model to move as its visual. The colliders must already exist, so
// this has to run after BuildVehicle.
void BuildWheels(GameObject& root, const CarDesign& d) {
    for (WheelCollider* wheel : root.GetComponentsInChildren<WheelCollider>(true))
        wheel->visual = &BuildWheelModel(wheel->gameObject(), d).transform();
}

CarModel CatalogEntry(std::string_view source) {
    // The fallback when no catalog car has this source. Should several match, the last one wins.
    CarModel catalog(1);
    for (const CarModel& car : GarageHelper::GetListCar())
        if (car.carSource && *car.carSource == source) catalog = car;
    return catalog;
}

VehicleSettings SettingsFor(const CarDesign& d) { return TuningFor(d, CatalogEntry(d.source)); }

// The look of a car without its physics: body, lights and the wheels where the car would rest
// on them.
void BuildLook(GameObject& root, const CarDesign& d) {
    const VehicleSettings settings = SettingsFor(d);
    BuildBody(root, d, settings);
    BuildLights(root, d, settings);
    for (const WheelSettings& w : settings.wheels) {
        // Hangs the wheel at half the suspension travel below its mount, as there is no physics
        // here to settle it. BuildGarageCar relies on the same offset to find the ground.
        GameObject& hub = AddGroup(root, w.name.empty() ? "Wheel" : w.name,
                                   w.position - Vector3(0, settings.suspensionDistance * 0.5f, 0));
        BuildWheelModel(hub, d);
    }
    root.AddComponent<RenderFocus>();
}

// The order matters. BuildVehicle comes first because the wheels and effects look up the parts of
// the vehicle on the root. BuildLights must precede BuildCarEffects, which fetches CarLights for
// the blinker.
void BuildCar(GameObject& root, const CarDesign& d) {
    const VehicleSettings settings = SettingsFor(d);
    BuildVehicle(root, settings);
    root.AddComponent<EngineVoice>();
    BuildBody(root, d, settings);
    BuildLights(root, d, settings);
    BuildWheels(root, d);
    BuildCarEffects(root, settings);
    root.AddComponent<RenderFocus>();
}

// The garage's show car: the same look as the drivable car, standing on the turntable without
// physics, and a "View" point the garage camera can fly to for a close look at the front.
void BuildGarageCar(GameObject& root, const CarDesign& d) {
    const VehicleSettings settings = SettingsFor(d);
    // The drivable car's underside sits at the wheels' lowest point; so does the show car's.
    const float ground = settings.wheels[0].position.y - settings.suspensionDistance * 0.5f - settings.wheelRadius;
    // Raising the model by -ground puts the bottom of the tyres at the root's height of zero, so
    // the car stands on the turntable instead of sinking into it.
    BuildLook(AddGroup(root, "Model", {0, -ground, 0}), d);
    // Scaled by the car's size so that large cars are not crowded; for The Comet it lies 2.16 to
    // the side and 3.78 ahead.
    AddGroup(root, "View", {d.width * 1.2f, 1.3f, d.length * 0.9f});
}

}  // namespace

// The settings the drivable car is built with, worked out afresh on each call. An unknown source
// gives nullopt.
std::optional<VehicleSettings> CarTuning(std::string_view carSource) {
    const CarDesign* d = FindDesign(carSource);
    if (!d) return std::nullopt;
    return SettingsFor(*d);
}

// Returns false for an unknown source and leaves `root` untouched.
bool BuildCarLook(GameObject& root, std::string_view carSource) {
    const CarDesign* d = FindDesign(carSource);
    if (!d) return false;
    BuildLook(root, *d);
    return true;
}

void RegisterCars() {
    for (const CarDesign& d : kDesigns) {
        // The builders run long after this loop has ended. Capturing `d` by reference is sound
        // because it refers to an element of the static table, not to a local copy; iterating by
        // value would leave the reference dangling.
        Templates::Register("Car/" + std::string(d.source), [&d](GameObject& root) { BuildCar(root, d); });
        Templates::Register("Car/CarGarage/" + std::string(d.source), [&d](GameObject& root) { BuildGarageCar(root, d); });
    }
}

}  // namespace content
