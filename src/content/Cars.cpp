#include "content/Cars.h"

#include <array>
#include <string>

#include "audio/AudioController.h"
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

enum class Style { Coupe, Hatch, Wedge, Suv, Buggy, Pickup, Truck };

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
    const float wheelLift = d.wheelRadius - base.wheelRadius;
    const float baseClearance = base.chassisCenter.y - base.chassisSize.y * 0.5f;

    s.mass = base.mass * d.massScale;
    const float chassisHeight = std::max(base.chassisSize.y, d.bodyHeight + 0.2f);
    s.chassisSize = {d.width, chassisHeight, d.length};
    s.chassisCenter = {0.0f, baseClearance + wheelLift + chassisHeight * 0.5f, 0.0f};
    s.centerOfMass = base.centerOfMass + Vector3(0.0f, wheelLift, 0.0f);
    s.wheelRadius = d.wheelRadius;
    const float track = d.width * 0.5f - 0.08f;
    const float front = d.length * 0.5f - 0.75f;
    const float rear = -(d.length * 0.5f - 0.8f);
    for (WheelSettings& w : s.wheels) {
        const bool left = w.position.x < 0.0f;
        const bool isFront = w.position.z > 0.0f;
        w.position = {left ? -track : track, base.wheels[0].position.y + wheelLift, isFront ? front : rear};
    }

    s.maxSpeed = base.maxSpeed * (catalog.speed / 185.0f);
    s.maxMotorForce = base.maxMotorForce * d.massScale * (0.85f + 0.15f * catalog.accel / 186.0f);
    s.maxBrakeForce = base.maxBrakeForce * d.massScale * (0.9f + 0.1f * catalog.brake / 156.0f);
    s.handbrakeForce = base.handbrakeForce * d.massScale;
    s.wheelFriction = base.wheelFriction * (0.95f + 0.05f * catalog.grid / 216.0f);

    // Longer and taller cars keep the camera a little further back and higher.
    const float lengthRatio = d.length / base.chassisSize.z;
    const float heightRatio = (d.bodyHeight + d.cabinHeight + d.wheelRadius) / 1.41f;
    s.view.viewDistance *= lengthRatio;
    s.view.defaultDistance *= lengthRatio;
    s.view.nitroDistance *= lengthRatio;
    s.view.viewHeight *= heightRatio;
    s.view.defaultHeight *= heightRatio;
    s.view.nitroHeight *= heightRatio;
    return s;
}

void AddLampPair(GameObject& group, std::string name, float x, float y, float z, Vector3 size, Color color) {
    for (float side : {-1.0f, 1.0f}) AddBlock(group, name, size, {side * x, y, z}, Glow(color, 1.5f));
}

void BuildBody(GameObject& root, const CarDesign& d, const VehicleSettings& s) {
    const float bottom = s.chassisCenter.y - s.chassisSize.y * 0.5f;
    const float bodyTop = bottom + d.bodyHeight;
    const float halfL = d.length * 0.5f;
    GameObject& body = AddGroup(root, "Body");
    const Material paint = Paint(d.paint);
    const Material accent = Paint(d.accent);
    const Material glass = Paint(palette::kGlass);

    // The lower body; a wedge car's nose slopes down to the front bumper.
    if (d.style == Style::Wedge) {
        const float noseLength = d.length * 0.35f;
        AddBlock(body, "Hull", {d.width, d.bodyHeight, d.length - noseLength},
                 {0, bottom + d.bodyHeight * 0.5f, -noseLength * 0.5f}, paint);
        AddBlock(body, "NoseBase", {d.width, d.bodyHeight * 0.45f, noseLength},
                 {0, bottom + d.bodyHeight * 0.225f, halfL - noseLength * 0.5f}, paint);
        AddMesh(body, "Nose", Mesh::Wedge({d.width, d.bodyHeight * 0.55f, noseLength}), paint,
                {0, bottom + d.bodyHeight * 0.45f, halfL - noseLength * 0.5f}, Quaternion::Euler(0, 180, 0));
    } else if (d.style == Style::Pickup || d.style == Style::Truck) {
        AddBlock(body, "Hull", {d.width, d.bodyHeight * 0.6f, d.length}, {0, bottom + d.bodyHeight * 0.3f, 0}, paint);
    } else {
        AddBlock(body, "Hull", {d.width, d.bodyHeight, d.length}, {0, bottom + d.bodyHeight * 0.5f, 0}, paint);
    }

    // Cabin: glass all round under a painted roof.
    const float cabinBase = (d.style == Style::Pickup || d.style == Style::Truck) ? bottom + d.bodyHeight * 0.6f : bodyTop;
    const float cabinWidth = d.width * (d.style == Style::Buggy ? 0.9f : 0.84f);
    if (d.style == Style::Buggy) {
        // An open roll cage instead of a closed cabin.
        const float h = d.cabinHeight;
        for (float x : {-1.0f, 1.0f})
            for (float z : {-1.0f, 1.0f})
                AddBlock(body, "CageBar", {0.1f, h, 0.1f},
                         {x * cabinWidth * 0.5f, cabinBase + h * 0.5f, d.cabinOffset + z * d.cabinLength * 0.5f},
                         accent);
        AddBlock(body, "CageRoof", {cabinWidth, 0.08f, d.cabinLength}, {0, cabinBase + h, d.cabinOffset}, accent);
        AddBlock(body, "Seat", {cabinWidth * 0.6f, 0.5f, 0.6f}, {0, cabinBase + 0.25f, d.cabinOffset - 0.2f}, glass);
    } else {
        AddBlock(body, "Cabin", {cabinWidth, d.cabinHeight, d.cabinLength},
                 {0, cabinBase + d.cabinHeight * 0.5f, d.cabinOffset}, glass);
        AddBlock(body, "Roof", {cabinWidth * 0.98f, 0.08f, d.cabinLength * 0.92f},
                 {0, cabinBase + d.cabinHeight + 0.04f, d.cabinOffset}, paint);
    }

    switch (d.style) {
        case Style::Pickup: {
            // The open bed behind the cab.
            const float bedFront = d.cabinOffset - d.cabinLength * 0.5f;
            const float bedLength = bedFront + halfL;
            const float wallTop = bottom + d.bodyHeight;
            const float wallBase = bottom + d.bodyHeight * 0.6f;
            const float wallHeight = wallTop - wallBase;
            for (float x : {-1.0f, 1.0f})
                AddBlock(body, "BedSide", {0.1f, wallHeight, bedLength},
                         {x * (d.width * 0.5f - 0.05f), wallBase + wallHeight * 0.5f, bedFront - bedLength * 0.5f},
                         paint);
            AddBlock(body, "Tailgate", {d.width, wallHeight, 0.1f}, {0, wallBase + wallHeight * 0.5f, -halfL + 0.05f},
                     accent);
            AddBlock(body, "Bonnet", {d.width, d.bodyHeight * 0.4f, halfL - (d.cabinOffset + d.cabinLength * 0.5f)},
                     {0, wallBase + d.bodyHeight * 0.2f, (halfL + d.cabinOffset + d.cabinLength * 0.5f) * 0.5f}, paint);
            break;
        }
        case Style::Truck: {
            // Cab forward, a tall box behind it.
            const float boxFront = d.cabinOffset - d.cabinLength * 0.5f - 0.1f;
            const float boxLength = boxFront + halfL;
            const float base = bottom + d.bodyHeight * 0.6f;
            const float boxHeight = d.cabinHeight + 0.3f;
            AddBlock(body, "Box", {d.width, boxHeight, boxLength}, {0, base + boxHeight * 0.5f, boxFront - boxLength * 0.5f},
                     accent);
            AddBlock(body, "BoxStripe", {d.width + 0.02f, 0.2f, boxLength * 0.9f},
                     {0, base + boxHeight * 0.5f, boxFront - boxLength * 0.5f}, paint);
            break;
        }
        default:
            break;
    }

    if (d.stripes) {
        // Twin racing stripes over the bonnet and roof.
        for (float x : {-0.22f, 0.22f})
            AddBlock(body, "Stripe", {0.22f, 0.02f, d.length * 0.98f}, {x, bodyTop + 0.01f, 0}, accent);
    }
    if (d.spoiler) {
        const float wingY = bodyTop + 0.35f;
        for (float x : {-0.6f, 0.6f})
            AddBlock(body, "WingStrut", {0.08f, 0.35f, 0.12f}, {x, bodyTop + 0.17f, -halfL + 0.35f}, accent);
        AddBlock(body, "Wing", {d.width * 0.95f, 0.07f, 0.45f}, {0, wingY, -halfL + 0.3f}, accent);
    }
    if (d.lightBar) {
        const float roofTop = cabinBase + d.cabinHeight + 0.08f;
        AddBlock(body, "LightBarRed", {cabinWidth * 0.3f, 0.14f, 0.3f}, {-cabinWidth * 0.16f, roofTop + 0.07f, d.cabinOffset},
                 Glow(Color{1.0f, 0.1f, 0.1f}, 1.2f));
        AddBlock(body, "LightBarBlue", {cabinWidth * 0.3f, 0.14f, 0.3f}, {cabinWidth * 0.16f, roofTop + 0.07f, d.cabinOffset},
                 Glow(Color{0.1f, 0.3f, 1.0f}, 1.2f));
        // White doors on the black car, as patrol cars have.
        for (float x : {-1.0f, 1.0f})
            AddBlock(body, "DoorPanel", {0.02f, d.bodyHeight * 0.8f, d.cabinLength * 0.8f},
                     {x * (d.width * 0.5f + 0.01f), bottom + d.bodyHeight * 0.5f, d.cabinOffset}, accent);
    }

    // Bumpers and exhausts.
    const float bumperY = bottom + 0.12f;
    AddBlock(body, "BumperFront", {d.width * 1.02f, 0.22f, 0.25f}, {0, bumperY, halfL + 0.05f}, accent);
    AddBlock(body, "BumperRear", {d.width * 1.02f, 0.22f, 0.25f}, {0, bumperY, -halfL - 0.05f}, accent);
    for (float x : {-0.35f, 0.35f})
        AddMesh(body, "Exhaust", Mesh::Cylinder(0.06f, 0.3f, 10), Paint(palette::kRim), {x, bottom + 0.05f, -halfL - 0.1f},
                Quaternion::Euler(90, 0, 0));
}

// The three light groups, each a group object whose children are its lamps.
void BuildLights(GameObject& root, const CarDesign& d, const VehicleSettings& s) {
    const float bottom = s.chassisCenter.y - s.chassisSize.y * 0.5f;
    const float lampY = bottom + std::min(d.bodyHeight, 0.6f) * 0.65f;
    const float front = d.length * 0.5f + 0.02f;
    const float rear = -d.length * 0.5f - 0.02f;
    const Vector3 lamp{0.35f, 0.14f, 0.05f};

    GameObject& frontLights = AddGroup(root, "FrontLights");
    AddLampPair(frontLights, "Headlight", d.width * 0.33f, lampY, front, lamp, palette::kHeadlight);
    GameObject& brakeLights = AddGroup(root, "BrakeLights");
    AddLampPair(brakeLights, "BrakeLamp", d.width * 0.36f, lampY, rear, lamp, palette::kBrakeLight);
    GameObject& reverseLights = AddGroup(root, "ReverseLights");
    AddLampPair(reverseLights, "ReverseLamp", d.width * 0.16f, lampY, rear, {0.16f, 0.12f, 0.05f},
                palette::kReverseLight);
    brakeLights.SetActive(false);
    reverseLights.SetActive(false);

    auto* lights = root.AddComponent<CarLights>();
    lights->Front = &frontLights;
    lights->Brake = &brakeLights;
    lights->Reserve = &reverseLights;
}

// A tyre with its rim, under a wheel object.
GameObject& BuildWheelModel(GameObject& wheel, const CarDesign& d) {
    const float r = d.wheelRadius;
    GameObject& model = AddGroup(wheel, "Model");
    // The cylinders stand along y; turned a quarter about z their axle runs across the car.
    const Quaternion axle = Quaternion::Euler(0, 0, 90);
    AddMesh(model, "Tyre", Mesh::Cylinder(r, 0.3f, 18), Paint(palette::kTyre), {}, axle);
    AddMesh(model, "Rim", Mesh::Cylinder(r * 0.62f, 0.32f, 14), Paint(palette::kRim), {}, axle);
    // A spoke across the rim shows the wheel turning.
    AddBlock(model, "Spoke", {0.33f, r * 1.1f, 0.12f}, {}, Paint(d.accent));
    return model;
}

// A wheel model on each wheel; the car turns and steers the model every frame.
void BuildWheels(GameObject& root, const CarDesign& d) {
    for (WheelCollider* wheel : root.GetComponentsInChildren<WheelCollider>(true))
        wheel->visual = &BuildWheelModel(wheel->gameObject(), d).transform();
}

VehicleSettings SettingsFor(const CarDesign& d) {
    CarModel catalog(1);
    for (const CarModel& car : GarageHelper::GetListCar())
        if (car.carSource && *car.carSource == d.source) catalog = car;
    return TuningFor(d, catalog);
}

void BuildCar(GameObject& root, const CarDesign& d) {
    const VehicleSettings settings = SettingsFor(d);
    BuildVehicle(root, settings);
    root.AddComponent<EngineVoice>();
    BuildBody(root, d, settings);
    BuildLights(root, d, settings);
    BuildWheels(root, d);
}

// The garage's show car: the same body, lights and wheels as the drivable car, standing on
// the turntable without physics, and a "View" point the garage camera can fly to for a close
// look at the front of the car.
void BuildGarageCar(GameObject& root, const CarDesign& d) {
    const VehicleSettings settings = SettingsFor(d);
    // The drivable car's underside sits at the wheels' lowest point; so does the show car's.
    const Vector3 springAtRest{0, settings.suspensionDistance * 0.5f, 0};
    const float ground = settings.wheels[0].position.y - springAtRest.y - settings.wheelRadius;
    GameObject& car = AddGroup(root, "Model", {0, -ground, 0});
    BuildBody(car, d, settings);
    BuildLights(car, d, settings);
    for (const WheelSettings& ws : settings.wheels) BuildWheelModel(AddGroup(car, ws.name, ws.position - springAtRest), d);
    AddGroup(root, "View", {d.width * 1.2f, 1.3f, d.length * 0.9f});
}

}  // namespace

std::optional<VehicleSettings> CarTuning(std::string_view carSource) {
    const CarDesign* d = FindDesign(carSource);
    if (!d) return std::nullopt;
    return SettingsFor(*d);
}

void RegisterCars() {
    for (const CarDesign& d : kDesigns) {
        Templates::Register("Car/" + std::string(d.source), [&d](GameObject& root) { BuildCar(root, d); });
        Templates::Register("Car/CarGarage/" + std::string(d.source), [&d](GameObject& root) { BuildGarageCar(root, d); });
    }
}

}  // namespace content
