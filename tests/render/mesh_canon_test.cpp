// Meshes of one shape at different sizes share a canonical mesh, and the instance matrix puts
// every vertex and normal back where the original had it.

#include <gtest/gtest.h>

#include "engine/Rendering.h"
#include "render/MeshCanon.h"

namespace {

using engine::Mesh;
using engine::Vector3;

// The canonical mesh through the matrix must give back the original mesh.
void ExpectReproduces(const std::shared_ptr<const Mesh>& original, const render::CanonicalMesh& c) {
    // The loop below uses one index for both meshes, so a differing vertex count has to end the
    // helper here.
    ASSERT_EQ(c.mesh->vertices.size(), original->vertices.size());
    for (size_t i = 0; i < original->vertices.size(); ++i) {
        Vector3 v = c.fromCanonical.MultiplyPoint(c.mesh->vertices[i]);
        EXPECT_NEAR(v.x, original->vertices[i].x, 1e-4f);
        EXPECT_NEAR(v.y, original->vertices[i].y, 1e-4f);
        EXPECT_NEAR(v.z, original->vertices[i].z, 1e-4f);
        // Normals go through the inverse transpose, as the shader applies it.
        Vector3 s{c.fromCanonical.at(0, 0), c.fromCanonical.at(1, 1), c.fromCanonical.at(2, 2)};
        Vector3 n = c.mesh->normals[i];
        // Dividing by the diagonal equals the inverse transpose only while the matrix scales and
        // moves without rotating or shearing. With scale (2, 1, 1), a normal (0.6, 0.8, 0) becomes
        // (0.3, 0.8, 0) before it is brought back to unit length.
        Vector3 back = Vector3{n.x / s.x, n.y / s.y, n.z / s.z}.normalized();
        // A dot product above 0.9999 allows less than one degree between the two directions.
        EXPECT_GT(Vector3::Dot(back, original->normals[i]), 0.9999f) << "normal " << i;
    }
}

TEST(MeshCanonTest, BoxesOfEverySizeAreOneShape) {
    render::MeshCanon canon;
    auto a = Mesh::Box({8, 1, 10});
    auto b = Mesh::Box({0.4f, 1, 6});
    auto c = Mesh::Box({2, 1.2f, 4});
    // The references are held across later calls to Of, so adding further meshes must not move
    // earlier results.
    const auto& ca = canon.Of(a);
    const auto& cb = canon.Of(b);
    const auto& cc = canon.Of(c);
    // This compares pointers: the sizes must share one mesh object, not merely hold equal
    // vertices.
    EXPECT_EQ(ca.mesh, cb.mesh);
    EXPECT_EQ(ca.mesh, cc.mesh);
    EXPECT_EQ(canon.shapes(), 1u);
    ExpectReproduces(a, ca);
    ExpectReproduces(b, cb);
}

TEST(MeshCanonTest, StretchedWedgesKeepTheirSlopeNormals) {
    render::MeshCanon canon;
    auto steep = Mesh::Wedge({8, 6, 4});
    auto gentle = Mesh::Wedge({4, 1, 20});
    EXPECT_EQ(canon.Of(steep).mesh, canon.Of(gentle).mesh);
    ExpectReproduces(steep, canon.Of(steep));
    ExpectReproduces(gentle, canon.Of(gentle));
}

TEST(MeshCanonTest, DifferentShapesStayApart) {
    render::MeshCanon canon;
    auto box = Mesh::Box({1, 1, 1});
    auto wedge = Mesh::Wedge({1, 1, 1});
    auto coarse = Mesh::Cylinder(1, 2, 8);
    auto fine = Mesh::Cylinder(1, 2, 16);
    auto wide = Mesh::Cylinder(3, 0.5f, 16);
    EXPECT_NE(canon.Of(box).mesh, canon.Of(wedge).mesh);
    EXPECT_NE(canon.Of(coarse).mesh, canon.Of(fine).mesh);
    EXPECT_EQ(canon.Of(fine).mesh, canon.Of(wide).mesh) << "a wider, flatter cylinder is the same shape";
    ExpectReproduces(wide, canon.Of(wide));
    // Five meshes make four shapes, because fine and wide count as one.
    EXPECT_EQ(canon.shapes(), 4u);
}

// A plane has no extent along one axis. If the matrix carried a scale of 0 there, the division in
// ExpectReproduces would yield no finite normal and the check would fail.
TEST(MeshCanonTest, AFlatMeshKeepsItsFlatSide) {
    render::MeshCanon canon;
    auto plane = Mesh::Plane(10, 4);
    const auto& c = canon.Of(plane);
    ExpectReproduces(plane, c);
    EXPECT_EQ(c.mesh, canon.Of(Mesh::Plane(1, 1)).mesh);
}

TEST(MeshCanonTest, ForgetsMeshesNobodyHolds) {
    render::MeshCanon canon;
    auto keep = Mesh::Box({1, 2, 3});
    canon.Of(keep);
    {
        auto gone = Mesh::Sphere(2);
        canon.Of(gone);
    }
    // The sphere's last outside owner went with the block, yet it still counts until Sweep runs;
    // dropping it also removes its shape.
    EXPECT_EQ(canon.meshes(), 2u);
    canon.Sweep();
    EXPECT_EQ(canon.meshes(), 1u);
    EXPECT_EQ(canon.shapes(), 1u);
}

}  // namespace
