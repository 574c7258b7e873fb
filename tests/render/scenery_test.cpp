// The landscape built around shipped tracks, read from its terrain meshes: the ground keeps clear
// of the road, never stands up as a wall beside it, and meets the foot of every pillar.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Rendering.h"
#include "engine/Templates.h"
#include "level/LevelData.h"
#include "render/Scenery.h"
#include "support/TestWorld.h"

namespace render_test {
namespace {

using namespace engine;

struct Track {
    std::vector<Bounds> bounds;   // the parts the renderer hands to the landscape
    std::vector<Vector3> eyes;    // a driver's eye over the middle of each deck
    std::vector<Vector3> pillarFeet;
};

std::string ReadMap(const std::string& name) {
    std::ifstream in(Paths::DataDir() / "Level" / (name + ".xml"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The map's pieces built from the game's own templates under a static root, as a level loads them.
Track BuildTrack(const std::string& map) {
    LevelData data = ParseLevelData(ReadMap(map));
    GameObject* root = GameObject::Create("LevelRoot");
    root->isStatic = true;
    for (const PieceData& piece : data.Pieces) {
        const Template* tpl = piece.name ? Templates::Load("GameItem/" + *piece.name) : nullptr;
        if (!tpl) continue;
        GameObject* go = Instantiate(*tpl, &root->transform());
        go->transform().set_localPosition(piece.position);
        Quaternion r = piece.rotation;
        go->transform().set_localRotation(r.x == 0 && r.y == 0 && r.z == 0 && r.w == 0 ? Quaternion::identity() : r);
    }
    Track track;
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>(true)) {
        if (!render::IsTrackPart(*r)) continue;
        Bounds b = r->worldBounds();
        track.bounds.push_back(b);
        const std::string& name = r->gameObject().name();
        if (name == "Deck") track.eyes.push_back({b.center.x, b.center.y + b.extents.y + 1.5f, b.center.z});
        if (name == "Pillar") track.pillarFeet.push_back({b.center.x, b.center.y - b.extents.y, b.center.z});
    }
    return track;
}

struct Ground {
    std::vector<Vector3> points;  // every terrain vertex in the world
    std::vector<std::array<Vector3, 3>> triangles;

    // The ground's height at (x, z), from the triangle over it.
    std::optional<float> HeightAt(float x, float z) const {
        for (const auto& t : triangles) {
            const Vector3 &a = t[0], &b = t[1], &c = t[2];
            float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
            if (std::abs(d) < 1e-6f) continue;
            float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
            float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
            if (u < -1e-4f || v < -1e-4f || u + v > 1.0001f) continue;
            return a.y * u + b.y * v + c.y * (1 - u - v);
        }
        return std::nullopt;
    }
};

Ground GroundOf(const render::Scenery& scenery) {
    Ground g;
    for (const render::SceneryPiece& p : scenery.pieces) {
        if (!p.ground) continue;
        const Mesh& m = *p.mesh;
        for (const Vector3& v : m.vertices) g.points.push_back(p.model.MultiplyPoint(v));
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
            g.triangles.push_back({p.model.MultiplyPoint(m.vertices[m.indices[i]]),
                                   p.model.MultiplyPoint(m.vertices[m.indices[i + 1]]),
                                   p.model.MultiplyPoint(m.vertices[m.indices[i + 2]])});
    }
    return g;
}

float Horizontal(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Case {
    const char* map;
    const char* environment;
};

class SceneryTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        world_ = std::make_unique<testing_support::TestWorld>();
        content::RegisterContent();
    }
    void TearDown() override { world_.reset(); }
    std::unique_ptr<testing_support::TestWorld> world_;
};

TEST_P(SceneryTest, TheGroundKeepsClearOfTheRoadAndMeetsThePillars) {
    const Case c = GetParam();
    Track track = BuildTrack(c.map);
    ASSERT_GT(track.eyes.size(), 5u) << c.map;
    ASSERT_GT(track.pillarFeet.size(), 5u) << c.map;
    render::SceneryRequest request;
    request.track = track.bounds;
    request.environment = c.environment;
    for (uint32_t seed : {1u, 7u}) {
        request.seed = seed;
        render::Scenery scenery = render::BuildScenery(request);
        Ground ground = GroundOf(scenery);
        ASSERT_FALSE(ground.triangles.empty());

        // Seen from the road, no ground rises more than a gentle 10 degrees above the eye: a
        // hillside standing up beside the road fills far more of the view. Right beside the road
        // the ground stays well under the deck.
        float steepest = -90, closest = 1e9f;
        for (const Vector3& p : ground.points)
            for (const Vector3& eye : track.eyes) {
                float d = Horizontal(p, eye);
                if (d < 5.0f || d > 400.0f) continue;
                steepest = std::max(steepest, std::atan2(p.y - eye.y, d) * 57.2958f);
                if (d < 40.0f) closest = std::min(closest, eye.y - 1.5f - p.y);
            }
        RecordProperty(std::string(c.map) + "_steepest_" + std::to_string(seed), std::to_string(steepest));
        RecordProperty(std::string(c.map) + "_closest_" + std::to_string(seed), std::to_string(closest));
        EXPECT_LT(steepest, 10.0f) << c.map << " " << c.environment << " seed " << seed;
        EXPECT_GT(closest, 8.0f) << c.map << " " << c.environment << " seed " << seed
                                 << ": metres between a deck and the ground within 40 m of it";

        // Every pillar stands on the ground, none hangs over it.
        for (const Vector3& foot : track.pillarFeet) {
            std::optional<float> h = ground.HeightAt(foot.x, foot.z);
            ASSERT_TRUE(h) << "no ground under the pillar at " << foot.x << ", " << foot.z;
            EXPECT_GT(*h, foot.y - 1.5f) << c.map << ": the pillar at " << foot.x << ", " << foot.z << " hangs";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, SceneryTest,
                         ::testing::Values(Case{"Showcase", "hills"}, Case{"Level3", "hills"},
                                           Case{"Level9", "hills"}, Case{"Level32", "city"},
                                           Case{"Level62", "desert"}, Case{"Level103", "desert"}),
                         [](const auto& test) { return std::string(test.param.map) + "_" + test.param.environment; });

}  // namespace
}  // namespace render_test
