#pragma once
// What the renderer draws, described without any graphics API: meshes built from primitives,
// materials, cameras and the light. The renderer in src/render reads these; headless runs
// never draw but still answer visibility questions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

struct Mesh {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<uint32_t> indices;  // triangles, clockwise seen from outside
    Bounds bounds;

    void RecalculateBounds();
    // Primitives centred on the origin unless noted. Boxes of one size are one shared mesh.
    static std::shared_ptr<const Mesh> Box(Vector3 size);
    static std::shared_ptr<const Mesh> BuildBox(Vector3 size);  // always a new one
    // A ramp: a wedge rising along +Z from height 0 at z = -size.z/2 to size.y at +size.z/2,
    // its base on y = 0.
    static std::shared_ptr<const Mesh> Wedge(Vector3 size);
    // Along the Y axis.
    static std::shared_ptr<const Mesh> Cylinder(float radius, float height, int segments = 16);
    static std::shared_ptr<const Mesh> Sphere(float radius, int segments = 12);
    // In the XZ plane, ring radius and tube radius.
    static std::shared_ptr<const Mesh> Torus(float radius, float tube, int segments = 16, int sides = 8);
    // Flat square in the XZ plane facing up.
    static std::shared_ptr<const Mesh> Plane(float sizeX, float sizeZ);
    // A curved road: an arc of `degrees` turning right (positive) or left (negative) around a
    // centre at (radius, 0, 0), starting at the origin heading +Z, `width` wide, `thickness`
    // deep, its top face at y = 0.
    static std::shared_ptr<const Mesh> Arc(float radius, float degrees, float width, float thickness,
                                           int segments = 12);
};

// The generated texture a material is drawn with; its pattern multiplies the colour. The
// renderer maps it in metres on the object's own faces, so it needs no texture coordinates.
enum class Surface : int32_t {
    Plain = 0,
    Asphalt,
    RoadPaint,   // worn lane and edge markings
    Kerb,        // red and white blocks
    RailStripe,  // diagonal warning stripes
    Concrete,
    Grass,
    Chequer,
    CoinFace,
    Metal,
    Tyre,
    Rock,
    Bark,
    Leaves,
    Facade,  // windows of a building
    Sand,
    Count
};

struct Material {
    Color color = Color::white();
    Color emission = Color::black();
    bool transparent = false;  // alpha blending with color.a
    bool unlit = false;
    Surface surface = Surface::Plain;
    float specular = 0.0f;  // 0 matt, 1 a glossy highlight (paint, metal, glass)
};

class MeshRenderer final : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> m, Material mat) : mesh(std::move(m)), material(mat) {}
    std::shared_ptr<const Mesh> mesh;
    Material material;
    bool castShadows = true;
    // World-space box around the mesh.
    Bounds worldBounds() const;
    // True when any enabled camera of the scene sees the mesh's bounds. Cheap enough to ask
    // every frame: the bounds and each camera's view are kept until their transform moves.
    bool isVisible() const;
    // True when any enabled camera sees the sphere that holds the mesh however it is turned
    // about its pivot: for a look that spins (a coin), whose own turning must not decide
    // whether it counts as on screen, and which is then kept until the pivot moves.
    bool isVisibleAnyTurn() const;

    ~MeshRenderer() override;
    void OnEnable() override;
    void OnDisable() override;
    // The enabled renderers of live objects (in no particular order), and a number that
    // changes whenever that list does, so a renderer can keep what it built from it.
    static const std::vector<MeshRenderer*>& enabledRenderers();
    static uint64_t enabledVersion();

private:
    void Leave();
    size_t liveIndex_ = SIZE_MAX;  // place in the enabled list
    mutable Bounds cachedBounds_;
    mutable const Mesh* cachedMesh_ = nullptr;
    mutable uint64_t cachedStamp_ = ~uint64_t{0};
    // The turning sphere's centre and radius, and what they were worked out from.
    mutable Vector3 spherePivot_;
    mutable float sphereRadius_ = 0.0f;
    mutable const Mesh* sphereMesh_ = nullptr;
    mutable const Transform* sphereParent_ = nullptr;
    mutable uint64_t sphereParentStamp_ = 0;
    mutable Vector3 sphereLocalPosition_, sphereLocalScale_;
};

class Camera final : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;         // cameras draw in increasing depth
    Color backgroundColor{0.45f, 0.65f, 0.9f, 1.0f};
    bool clearDepthOnly = false;
    // Part of the screen this camera draws to, 0..1.
    Rect viewport{0, 0, 1, 1};

    // Screen aspect as the window reports it (Input::screenWidth / screenHeight).
    float aspect() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    // Pixels from the bottom-left corner; z is the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The world point under a screen point (pixels from the bottom-left corner) at `z` units
    // in front of the camera: the inverse of WorldToScreenPoint.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    bool SeesBounds(const Bounds& worldBounds) const;
    bool SeesSphere(Vector3 center, float radius) const;

    // The enabled camera tagged "MainCamera", else the first enabled camera.
    static Camera* main();
    // The enabled cameras of live objects, by depth. Kept as a list the cameras join when
    // enabled, because every visible coin asks for it every frame.
    static std::vector<Camera*> allCameras();

    void OnEnable() override;
    void OnDisable() override;

private:
    // The view worked out for SeesBounds, with what it was worked out from.
    struct View {
        uint64_t stamp = ~uint64_t{0};
        float fieldOfView = 0, aspect = 0;
        Vector3 position;
        Quaternion inverseRotation;
        float tanX = 0, tanY = 0, normX = 1, normY = 1;
    };
    const View& CurrentView() const;
    mutable View view_;
};

class Light final : public Component {
public:
    Color color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;  // directional light; shines along the object's forward
};

// Scene-wide look, set by the scene builders.
struct RenderSettings {
    static inline Color ambientLight{0.45f, 0.47f, 0.55f, 1.0f};
    static inline Color skyTop{0.25f, 0.45f, 0.85f, 1.0f};
    static inline Color skyHorizon{0.75f, 0.85f, 0.95f, 1.0f};
    static inline bool fog = true;
    static inline Color fogColor{0.75f, 0.85f, 0.95f, 1.0f};
    static inline float fogStart = 150.0f;
    static inline float fogEnd = 600.0f;
    // Resolution scaling factor of the chosen quality level (1 = full resolution).
    static inline float resolutionScale = 1.0f;
    static inline int qualityLevel = 2;
    // The landscape drawn around a level's track: none in menus. The seed and the environment
    // ("hills", "desert", "city") choose what grows where.
    static inline bool scenery = false;
    static inline uint32_t scenerySeed = 1;
    static inline std::string sceneryEnvironment = "hills";
    // What the camera follows (the car): the shadow is worked out around it.
    static inline Ref<Transform> focus;
};

}  // namespace engine
