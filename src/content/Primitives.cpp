/*
 * Turns colours into materials and assembles child objects in layers: AddBlock calls AddMesh,
 * which calls AddGroup to create and pose the child. Both material helpers look up the surface
 * from the colour, so callers choose a surface by choosing a palette colour. Positions and
 * rotations are relative to the parent.
 */
#include "content/Primitives.h"

#include "content/Palette.h"
#include "physics/Collider.h"

using namespace engine;

namespace content {

namespace {

// Exact comparison works because callers pass the palette constants themselves; a tinted or
// computed colour would miss. Alpha is ignored.
bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The track's colours say what a piece is made of, so every piece painted in them gets the
// matching surface without each template naming it.
Surface SurfaceOf(Color color) {
    using namespace palette;
    struct Entry {
        Color color;
        Surface surface;
    };
    // The first matching row wins, so the order matters if two colours are ever equal.
    static const Entry kTable[] = {
        {kAsphalt, Surface::Asphalt},         {kAsphaltDark, Surface::Asphalt},  {kCurveDeck, Surface::Asphalt},
        {kLandingDeck, Surface::Asphalt},     {kLaneMark, Surface::RoadPaint},   {kEdgeMark, Surface::RoadPaint},
        {kRail, Surface::RailStripe},         {kRailCurve, Surface::Kerb},       {kPillar, Surface::Concrete},
        {kGantry, Surface::Metal},            {kCheckerLight, Surface::RoadPaint}, {kCheckerDark, Surface::RoadPaint},
        {kKicker, Surface::RailStripe},       {kLandingSlope, Surface::RailStripe}, {kObstacle, Surface::Concrete},
        {kGround, Surface::Grass},            {kCoin, Surface::CoinFace},        {kTyre, Surface::Tyre},
        {kRim, Surface::Metal},
    };
    for (const Entry& e : kTable)
        if (Same(e.color, color)) return e.surface;
    return Surface::Plain;
}

}  // namespace

Material Paint(Color color) {
    Material m;
    m.color = color;
    m.surface = SurfaceOf(color);
    if (m.surface == Surface::Metal) m.specular = 0.8f;
    return m;
}

Material Glow(Color color, float strength) {
    Material m;
    m.color = color;
    m.surface = SurfaceOf(color);
    // Strength scales the three channels but leaves alpha at 1; the base colour is kept unscaled.
    m.emission = Color{color.r * strength, color.g * strength, color.b * strength, 1.0f};
    m.unlit = true;
    return m;
}

GameObject& AddGroup(GameObject& parent, std::string name, Vector3 localPosition, Quaternion localRotation) {
    GameObject* go = GameObject::Create(std::move(name), &parent.transform());
    go->transform().set_localPosition(localPosition);
    go->transform().set_localRotation(localRotation);
    return *go;
}

// The mesh is shared, so a caller can keep its own pointer and give the same mesh to a
// MeshCollider, as the road pieces do.
GameObject& AddMesh(GameObject& parent, std::string name, std::shared_ptr<const Mesh> mesh, Material material,
                    Vector3 localPosition, Quaternion localRotation) {
    GameObject& go = AddGroup(parent, std::move(name), localPosition, localRotation);
    go.AddComponent<MeshRenderer>(std::move(mesh), material);
    return go;
}

GameObject& AddBlock(GameObject& parent, std::string name, Vector3 size, Vector3 center, Material material,
                     bool solid) {
    GameObject& go = AddMesh(parent, std::move(name), Mesh::Box(size), material, center);
    // The child's origin is already the box's centre, so the collider needs no offset to coincide
    // with the drawn box. Without `solid` the block is scenery that has no collider.
    if (solid) go.AddComponent<BoxCollider>(size);
    return go;
}

}  // namespace content
