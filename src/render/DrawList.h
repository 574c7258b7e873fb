#pragma once
// What one camera draws this frame, worked out without touching OpenGL: the visible mesh
// renderers turned into per-instance data (matrix, colour, emission), opaque ones grouped by
// mesh so that a track of hundreds of pieces made of a few primitives costs a few instanced
// draws, and transparent ones (meshes and particle systems) sorted from far to near.

#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Rendering.h"
#include "render/MeshCanon.h"

namespace engine {
class ParticleSystem;
}

namespace render {

// Laid out exactly as the shaders read one instance.
struct InstanceData {
    float model[16];
    engine::Color color;
    engine::Color emission;  // alpha 1 marks an unlit material
    float surface;           // the engine::Surface layer
    float specular;
    float pad[2];
};
static_assert(sizeof(InstanceData) == 28 * sizeof(float));

// `count` instances of one mesh, starting at `first` in DrawList::instances.
struct MeshBatch {
    std::shared_ptr<const engine::Mesh> mesh;
    size_t first = 0;
    size_t count = 0;
    // Instances whose matrix mirrors the mesh (a negative scale) turn its faces inside out;
    // they are drawn apart with the front face flipped.
    bool mirrored = false;
};

struct TransparentDraw {
    MeshBatch meshes;                                // count 0 for a particle system
    const engine::ParticleSystem* particles = nullptr;
};

// The camera's pose and lenses as the shaders need them.
struct CameraView {
    engine::Matrix4x4 view;
    engine::Matrix4x4 projection;
    engine::Matrix4x4 viewProjection;
    engine::Vector3 position;
    engine::Vector3 forward, right, up;
    float tanHalfFovY = 0.5f;
    float aspect = 1.0f;

    static CameraView Of(const engine::Camera& camera);
};

class DrawList {
public:
    // Collects what the camera sees among these renderers and particle systems. With `canon`,
    // meshes of the same shape share their batches (see MeshCanon). A renderer whose bounding
    // sphere's radius is below `minRadiusPerDistance` times its distance from the eye is too
    // small on screen to be worth its triangles (see MinRadiusPerDistance) and is left out.
    void Build(const engine::Camera& camera, const std::vector<engine::MeshRenderer*>& renderers,
               const std::vector<engine::ParticleSystem*>& particleSystems, MeshCanon* canon = nullptr,
               float minRadiusPerDistance = 0.0f);

    std::vector<InstanceData> instances;
    std::vector<MeshBatch> opaque;
    std::vector<TransparentDraw> transparent;
    int culled = 0;  // renderers outside the camera's view
    int tooSmall = 0;  // renderers in view but below the size worth drawing
};

// The radius-to-distance ratio under which a thing covers less than `pixels` pixels of radius
// in a view `viewHeight` pixels high with this half angle's tangent. A far hazard a pixel or two
// across still costs all its triangles, and each tiny triangle costs a software renderer a whole
// block of pixels; in the fog it is not missed.
float MinRadiusPerDistance(float pixels, int viewHeight, float tanHalfFovY);

// True when the matrix turns space inside out (an odd number of negative scales).
bool IsMirroring(const engine::Matrix4x4& m);
InstanceData MakeInstance(const engine::Matrix4x4& model, const engine::Material& material);

}  // namespace render
