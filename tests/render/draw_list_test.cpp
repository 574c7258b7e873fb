// What a camera draws, worked out before any GL call: batching, culling and the order of
// see-through things.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "render/DrawList.h"
#include "support/TestWorld.h"

namespace {

using namespace engine;

class DrawListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen size is global, so each test starts from this one and TearDown sets another
        // for whatever runs next.
        Input::screenWidth = 1280;
        Input::screenHeight = 720;
        GameObject* go = GameObject::Create("Camera");
        // The camera stands 10 behind the origin, so a piece at z = 10 is 20 away from it.
        go->transform().set_position({0, 2, -10});
        camera = go->AddComponent<Camera>();
    }
    void TearDown() override {
        Input::screenWidth = 1920;
        Input::screenHeight = 1080;
    }

    // Also puts the renderer in the list that Build reads; one created any other way would not be
    // drawn. The returned pointer lets a test change the piece before it builds.
    MeshRenderer* Add(std::shared_ptr<const Mesh> mesh, Vector3 position, Color color = Color::white(),
                      bool transparent = false) {
        GameObject* go = GameObject::Create("Piece");
        go->transform().set_position(position);
        Material m;
        m.color = color;
        m.transparent = transparent;
        auto* r = go->AddComponent<MeshRenderer>(mesh, m);
        renderers.push_back(r);
        return r;
    }
    render::DrawList Build() {
        render::DrawList list;
        // Passes no size bound, so no piece is left out for being small.
        list.Build(*camera, renderers, particles);
        return list;
    }

    testing_support::TestWorld world;
    Camera* camera = nullptr;
    std::vector<MeshRenderer*> renderers;
    std::vector<ParticleSystem*> particles;
};

TEST_F(DrawListTest, ATrackOfManyPiecesIsOneBatchPerMesh) {
    auto road = Mesh::Box({8, 1, 10});
    auto ramp = Mesh::Wedge({8, 3, 10});
    auto rail = Mesh::Cylinder(0.2f, 1.0f);
    for (int i = 0; i < 500; ++i) {
        // Gives 100 ramps, 57 rails and 343 roads, mixed along the track, so the batches have to
        // gather pieces that were not added next to each other.
        const auto& mesh = i % 5 == 0 ? ramp : (i % 7 == 0 ? rail : road);
        // Colours differ per piece: they travel with the instance, not the batch.
        Add(mesh, {static_cast<float>(i % 10) - 5.0f, 0, static_cast<float>(i / 10) * 4.0f},
            Color(static_cast<float>(i % 3) / 3.0f, 0.5f, 0.5f));
    }
    render::DrawList list = Build();
    ASSERT_EQ(list.opaque.size(), 3u);
    size_t drawn = 0;
    for (const auto& batch : list.opaque) drawn += batch.count;
    // Every piece must be accounted for once, either drawn or culled.
    EXPECT_EQ(drawn + static_cast<size_t>(list.culled), 500u);
    EXPECT_GT(drawn, 100u);
    EXPECT_EQ(list.instances.size(), drawn);
    // Each batch's instances are its own slice of the instance array.
    size_t expectFirst = 0;
    for (const auto& batch : list.opaque) {
        // The slices follow each other from 0 without a gap or an overlap.
        EXPECT_EQ(batch.first, expectFirst);
        expectFirst += batch.count;
    }
}

TEST_F(DrawListTest, InstancesCarryMatrixColourEmissionAndUnlitFlag) {
    auto box = Mesh::Box({1, 1, 1});
    MeshRenderer* r = Add(box, {1, 2, 3}, Color(0.25f, 0.5f, 0.75f, 1));
    r->material.emission = Color(0.1f, 0.2f, 0.3f);
    r->material.unlit = true;
    // Changed after the piece was added but before the build, so the list must take the matrix as
    // it is at build time.
    r->transform().set_localScale({2, 3, 4});
    render::DrawList list = Build();
    ASSERT_EQ(list.instances.size(), 1u);
    const render::InstanceData& d = list.instances[0];
    Matrix4x4 expected = r->transform().localToWorldMatrix();
    // Compares all 16 values in storage order, so a transposed matrix would fail.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(d.model[i], expected.m[i]);
    EXPECT_EQ(d.color, Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_FLOAT_EQ(d.emission.r, 0.1f);
    EXPECT_FLOAT_EQ(d.emission.a, 1.0f) << "alpha of the emission marks an unlit material";
}

TEST_F(DrawListTest, SkipsWhatCannotBeSeen) {
    auto box = Mesh::Box({1, 1, 1});
    Add(box, {0, 0, 10});                          // in view
    Add(box, {0, 0, -50});                         // behind the camera
    Add(box, {0, 0, 5000});                        // beyond the far plane
    Add(box, {0, 0, 12})->set_enabled(false);      // switched off
    Add(box, {0, 0, 14})->gameObject().SetActive(false);
    Add(nullptr, {0, 0, 16});                      // no mesh
    Add(box, {0, 0, 18}, Color(1, 1, 1, 0), true);  // fully faded
    render::DrawList list = Build();
    ASSERT_EQ(list.opaque.size(), 1u);
    EXPECT_EQ(list.opaque[0].count, 1u);
    EXPECT_TRUE(list.transparent.empty());
    // Only the piece behind the camera and the one past the far plane count as culled. The
    // disabled, inactive, meshless and faded ones are passed over without being counted.
    EXPECT_EQ(list.culled, 2);
}

TEST_F(DrawListTest, SeeThroughMeshesAndParticlesGoFarToNear) {
    auto box = Mesh::Box({1, 1, 1});
    auto ball = Mesh::Sphere(0.5f);
    // The depths are added out of order, 10, 40, 30, 20, so the order of the draws can only come
    // from sorting.
    Add(box, {0, 0, 10}, Color(1, 0, 0, 0.5f), true);
    Add(box, {0, 0, 40}, Color(0, 1, 0, 0.5f), true);
    Add(box, {0, 0, 30}, Color(0, 0, 1, 0.5f), true);
    Add(ball, {0, 0, 20}, Color(1, 1, 0, 0.5f), true);
    Add(box, {0, 0, 25}, Color(1, 1, 1, 1.0f), true);  // marked see-through but opaque: drawn with the solids

    GameObject* fx = GameObject::Create("Sparks");
    fx->transform().set_position({0, 0, 35});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->Emit(3);
    particles.push_back(ps);

    render::DrawList list = Build();
    ASSERT_EQ(list.opaque.size(), 1u);
    // 40 (box), 35 (sparks), 30 (box), 20 (ball), 10 (box): no two neighbours share a mesh.
    ASSERT_EQ(list.transparent.size(), 5u);
    EXPECT_EQ(list.transparent[0].meshes.mesh, box);
    EXPECT_EQ(list.transparent[1].particles, ps);
    EXPECT_EQ(list.transparent[2].meshes.mesh, box);
    // The boxes at 40 and 30 share a mesh, but the sparks lie between them. Joining them in one
    // draw would put the sparks in the wrong order.
    EXPECT_EQ(list.transparent[2].meshes.count, 1u);
    EXPECT_EQ(list.transparent[3].meshes.mesh, ball);
    EXPECT_EQ(list.transparent[4].meshes.mesh, box);
    // The boxes share one mesh, so only the colour tells which is which. It is looked up through
    // the draw's first index into the common instance array.
    EXPECT_EQ(list.instances[list.transparent[4].meshes.first].color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(list.instances[list.transparent[0].meshes.first].color, Color(0, 1, 0, 0.5f));
    EXPECT_EQ(list.instances[list.transparent[2].meshes.first].color, Color(0, 0, 1, 0.5f));
}

TEST_F(DrawListTest, NeighbouringSeeThroughPiecesOfOneMeshShareADraw) {
    auto box = Mesh::Box({1, 1, 1});
    Add(box, {0, 0, 10}, Color(1, 0, 0, 0.5f), true);
    Add(box, {0, 0, 20}, Color(0, 1, 0, 0.5f), true);
    render::DrawList list = Build();
    ASSERT_EQ(list.transparent.size(), 1u);
    EXPECT_EQ(list.transparent[0].meshes.count, 2u);
    // The near piece was added first, so the instances within one draw must be sorted as well.
    EXPECT_EQ(list.instances[list.transparent[0].meshes.first].color, Color(0, 1, 0, 0.5f)) << "the far one first";
}

TEST_F(DrawListTest, MirroredPiecesAreBatchedApart) {
    auto arc = Mesh::Arc(20, 90, 8, 1);
    Add(arc, {0, 0, 10});
    Add(arc, {0, 0, 20})->transform().set_localScale({-1, 1, 1});
    Add(arc, {0, 0, 30})->transform().set_localScale({-1, -1, 1});  // two flips: not mirrored
    render::DrawList list = Build();
    // A mirrored piece turns the winding of its triangles round, so it needs the opposite front
    // face and cannot share a draw with the others. Two flips cancel out: -1 * -1 * 1 is positive.
    ASSERT_EQ(list.opaque.size(), 2u);
    EXPECT_FALSE(list.opaque[0].mirrored);
    EXPECT_EQ(list.opaque[0].count, 2u);
    EXPECT_TRUE(list.opaque[1].mirrored);
    EXPECT_EQ(list.opaque[1].count, 1u);
}

// The camera's lens: 60 degrees up and down. A sphere of radius r at distance d then spans
// r / d / tan(30) of the half height.
TEST(SmallOnScreenTest, TheRatioIsThePixelsOverThePixelsPerRadian) {
    // The bound is twice the pixels times this tangent over the height: one pixel at a height of
    // 576 gives about 0.0020, half a pixel at 720 about 0.0008. A zero height must not be divided
    // by.
    const float tan30 = std::tan(30.0f * Mathf::Deg2Rad);
    struct Case {
        float pixels;
        int height;
        float expected;
    } cases[] = {
        {1.0f, 576, 2.0f * tan30 / 576.0f},
        {0.5f, 720, tan30 / 720.0f},
        {0.0f, 720, 0.0f},   // nothing is too small
        {1.0f, 0, 0.0f},     // an empty view culls nothing on its size
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(render::MinRadiusPerDistance(c.pixels, c.height, tan30), c.expected) << c.pixels << " " << c.height;
}

TEST_F(DrawListTest, WhatIsUnderAPixelAcrossIsLeftOutAndCounted) {
    auto crate = Mesh::Box({1, 1, 1});
    auto cliff = Mesh::Box({60, 60, 60});
    // The camera looks along +Z from (0, 2, -10).
    Add(crate, {0, 2, 10});     // near: drawn
    // The bound is about 0.0016 per unit of distance, so at 910 away a piece needs a radius of
    // about 1.46. The crate's corners are only 0.87 from its centre, while the cliff's are about
    // 52. At 20 away the bound is 0.03 and the crate passes.
    Add(crate, {0, 2, 900});    // far: a speck
    Add(cliff, {0, 2, 900});    // far but big: drawn
    Add(crate, {0, 2, 900}, Color(1, 1, 1, 0.5f), true);  // a far see-through speck
    const float ratio = render::MinRadiusPerDistance(1.0f, 720, std::tan(30.0f * Mathf::Deg2Rad));
    render::DrawList list;
    list.Build(*camera, renderers, particles, nullptr, ratio);
    // Specks have a counter of their own, apart from the pieces out of view, and solid and
    // see-through ones share it.
    EXPECT_EQ(list.tooSmall, 2);
    EXPECT_EQ(list.culled, 0);
    size_t drawn = 0;
    for (const auto& b : list.opaque) drawn += b.count;
    EXPECT_EQ(drawn, 2u);
    EXPECT_TRUE(list.transparent.empty());
    // Without a bound every piece in view is drawn.
    render::DrawList all;
    all.Build(*camera, renderers, particles);
    EXPECT_EQ(all.tooSmall, 0);
    // Solid and see-through pieces share one instance array, so this is three plus one.
    EXPECT_EQ(all.instances.size(), 4u);
}

TEST_F(DrawListTest, ParticleSystemsOutOfViewOrTooSmallAreLeftOut) {
    // Equal ends of the size range leave nothing to chance, and zero speed and radius keep the
    // particles at the emitter. What can be seen then depends on the position and size alone.
    auto sparks = [&](Vector3 at, float size) {
        GameObject* fx = GameObject::Create("Sparks");
        fx->transform().set_position(at);
        auto* ps = fx->AddComponent<ParticleSystem>();
        ps->main.startSize = {size, size};
        ps->main.startSpeed = {0.0f, 0.0f};
        ps->shape.radius = 0.0f;
        ps->Emit(3);
        particles.push_back(ps);
        return ps;
    };
    ParticleSystem* near = sparks({0, 2, 10}, 0.3f);
    sparks({0, 2, -40}, 0.3f);               // behind the camera
    sparks({0, 2, 900}, 0.3f);               // a speck far down the road
    ParticleSystem* cloud = sparks({0, 2, 900}, 40.0f);  // far but big
    // A system whose emitter has gone behind the camera, its particles left in view, is drawn.
    GameObject* trail = GameObject::Create("Trail");
    trail->transform().set_position({0, 2, 15});
    auto* drifted = trail->AddComponent<ParticleSystem>();
    // In world space the particles stay where they were emitted when the emitter moves. They must
    // be emitted before the move, or they would start behind the camera.
    drifted->main.simulationSpace = ParticleSimulationSpace::World;
    drifted->main.startSpeed = {0.0f, 0.0f};
    drifted->shape.radius = 0.0f;
    drifted->Emit(3);
    trail->transform().set_position({0, 2, -40});
    particles.push_back(drifted);
    const float ratio = render::MinRadiusPerDistance(1.0f, 720, std::tan(30.0f * Mathf::Deg2Rad));
    render::DrawList list;
    list.Build(*camera, renderers, particles, nullptr, ratio);
    std::vector<const ParticleSystem*> drawn;
    for (const auto& t : list.transparent) drawn.push_back(t.particles);
    // The particles lie 910, 25 and 20 away from the camera, so this is far to near and not the
    // order in which they were added.
    EXPECT_EQ(drawn, (std::vector<const ParticleSystem*>{cloud, drifted, near}));
    // The system behind the camera counts as culled and the distant speck as too small, so neither
    // is counted twice.
    EXPECT_EQ(list.culled, 1);
    EXPECT_EQ(list.tooSmall, 1);
}

// Turning and moving leave the sign of the determinant alone, so the scale decides: 1 * 2 * 3 is
// positive, 1 * 1 * -1 is negative and mirrors.
TEST(MirroringTest, DeterminantSign) {
    EXPECT_FALSE(render::IsMirroring(Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 2, 3})));
    EXPECT_TRUE(render::IsMirroring(Matrix4x4::TRS({}, Quaternion::Euler(0, 45, 0), {1, 1, -1})));
}

}  // namespace
