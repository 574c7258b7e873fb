// What goes to the card for a mesh: each distinct corner once, every triangle still on the
// same corners with the same normals, so the picture cannot change.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/Rendering.h"
#include "render/MeshCache.h"

namespace {

using engine::Mesh;
using engine::Vector3;

void ExpectSameTriangles(const Mesh& mesh, const render::WeldedMesh& w) {
    ASSERT_EQ(w.indices.size(), mesh.indices.size());
    for (size_t i = 0; i < mesh.indices.size(); ++i) {
        ASSERT_LT(w.indices[i], w.vertexCount());
        const float* corner = &w.interleaved[static_cast<size_t>(w.indices[i]) * 6];
        const Vector3& p = mesh.vertices[mesh.indices[i]];
        const Vector3& n = mesh.normals[mesh.indices[i]];
        const float expected[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
        EXPECT_EQ(std::memcmp(corner, expected, sizeof(expected)), 0) << "index " << i;
    }
}

TEST(MeshWeldTest, SmoothShapesShareTheirCornersAndDrawTheSameTriangles) {
    struct Case {
        const char* name;
        std::shared_ptr<const Mesh> mesh;
        size_t atMost;  // distinct corners the shape has
    } cases[] = {
        // A ring of 12 x 6 corners.
        {"torus", Mesh::Torus(1.0f, 0.2f, 12, 6), 13 * 7},
        {"sphere", Mesh::Sphere(1.0f, 10), 11 * 7},
        // Flat faces keep a corner per face: 4 per side of a box.
        {"box", Mesh::BuildBox({1, 2, 3}), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render::WeldedMesh w = render::WeldVertices(*c.mesh);
        ExpectSameTriangles(*c.mesh, w);
        EXPECT_LE(w.vertexCount(), c.atMost) << "of " << c.mesh->vertices.size();
    }
}

TEST(MeshWeldTest, CornersThatDifferOnlyInTheirNormalStayApart) {
    // Two triangles meeting at a sharp edge: the edge's corners are in both, with other normals.
    Mesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    m.indices = {0, 1, 2, 3, 4, 5};
    render::WeldedMesh w = render::WeldVertices(m);
    EXPECT_EQ(w.vertexCount(), 6u);
    ExpectSameTriangles(m, w);
    // A mesh without normals faces up, as it did before.
    Mesh bare;
    bare.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    bare.indices = {0, 1, 2, 2, 3, 0};
    render::WeldedMesh b = render::WeldVertices(bare);
    EXPECT_EQ(b.vertexCount(), 3u);
    EXPECT_EQ(b.indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(b.interleaved[4], 1.0f);
}

}  // namespace
