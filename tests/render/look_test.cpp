// The look on a real GL context: the car's shadow at every quality, the landscape around a
// track, static pieces that stay put while moving ones move, and the fade after a scene loads.

#include <algorithm>
#include <vector>

#include "content/Cars.h"
#include "content/Content.h"
#include "content/PieceShapes.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "physics/Collider.h"
#include "render/StaticWorld.h"
#include "track/Props.h"
#include "render_support.h"

namespace render_test {
namespace {

using namespace engine;

MeshRenderer* AddMesh(Transform* parent, std::shared_ptr<const Mesh> mesh, Vector3 position, Color color,
                      Surface surface = Surface::Plain) {
    GameObject* go = GameObject::Create("Mesh", parent);
    go->transform().set_position(position);
    Material m;
    m.color = color;
    m.surface = surface;
    return go->AddComponent<MeshRenderer>(std::move(mesh), m);
}

Camera* AddCamera(Vector3 position, Quaternion rotation) {
    GameObject* go = GameObject::Create("Camera");
    go->set_tag("MainCamera");
    go->transform().set_position(position);
    go->transform().set_rotation(rotation);
    auto* cam = go->AddComponent<Camera>();
    cam->backgroundColor = Color::black();
    return cam;
}

// A moving part: its own behaviour keeps it out of the static grid.
class Spinner final : public Component {};

int Brightness(Rgb c) { return c.r + c.g + c.b; }

class LookTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        RenderSettings::fog = false;
        RenderSettings::skyTop.a = 0.0f;
        RenderSettings::ambientLight = Color(0.35f, 0.35f, 0.35f);
    }
    // A grey road of the track, marked static as the level loader marks its root.
    Transform* Track() {
        GameObject* root = GameObject::Create("LevelRoot");
        root->isStatic = true;
        return &root->transform();
    }
    void Sun(Vector3 euler) {
        GameObject* sun = GameObject::Create("Sun");
        sun->transform().set_eulerAngles(euler);
        sun->AddComponent<Light>()->color = Color::white();
    }
    Rgb At(const render::Pixels& frame, const Camera& cam, Vector3 world) {
        Vector3 s = cam.WorldToScreenPoint(world);
        int x = std::clamp(static_cast<int>(s.x), 0, kWidth - 1);
        int y = std::clamp(kHeight - 1 - static_cast<int>(s.y), 0, kHeight - 1);
        return PixelAt(frame, x, y);
    }
};

class ShadowTest : public LookTest, public ::testing::WithParamInterface<int> {};

// A car 8 m above the road, the sun straight above: the road under the car is darker than
// the road beside it, by a shadow map at HIGH and by the car's patch on the road at LOW and
// MEDIUM, never by both at once.
TEST_P(ShadowTest, TheRoadUnderAFlyingCarIsDarkerThanTheLitRoad) {
    RenderSettings::qualityLevel = GetParam();
    Sun({90, 0, 0});
    Transform* track = Track();
    MeshRenderer* road = AddMesh(track, Mesh::Box({12, 1, 40}), {0, -0.5f, 0}, Color(0.6f, 0.6f, 0.62f), Surface::Asphalt);
    road->gameObject().AddComponent<BoxCollider>(Vector3(12, 1, 40));
    GameObject* car = GameObject::Create("Car");
    car->transform().set_position({0, 8, 0});
    car->AddComponent<MeshRenderer>(Mesh::Box({2, 1.2f, 4}), Material{Color::red()});
    GameObject* patch = GameObject::Create("BlobShadow", &car->transform());
    patch->AddComponent<BlobShadow>();
    RenderSettings::focus = &car->transform();
    Camera* cam = AddCamera({-22, 7, 0}, Quaternion::Euler(12, 90, 0));
    // The patch finds the road under it while a picture is drawn.
    Engine::drawHook = [] {};
    world_->Step(1.0f / 60.0f);

    render::Pixels frame = Draw();
    Save(frame, "shadow-quality-" + std::to_string(GetParam()));
    Rgb under = At(frame, *cam, {0, 0, 0});
    Rgb lit = At(frame, *cam, {0, 0, 9});
    EXPECT_LT(Brightness(under), Brightness(lit) * 4 / 5) << "under " << under.r << " lit " << lit.r;
    EXPECT_GT(Brightness(lit), 150) << "the road beside the shadow takes the sun";
    GameObject* decal = patch->GetComponent<BlobShadow>()->shadow.get();
    ASSERT_TRUE(decal);
    if (GetParam() == 3) {
        EXPECT_GT(renderer().stats().shadowCasters, 0) << "HIGH draws a shadow map";
        EXPECT_FALSE(decal->activeInHierarchy()) << "the patch would darken the map's shadow twice";
    } else {
        EXPECT_TRUE(decal->activeInHierarchy());
    }
}

INSTANTIATE_TEST_SUITE_P(Qualities, ShadowTest, ::testing::Values(1, 2, 3));

// At HIGH the shadow map is drawn again only when something in it moved: a car standing still
// keeps its shadow from the last map, and a car that moves takes its shadow along.
TEST_F(LookTest, TheShadowMapIsKeptWhileNothingMovesAndFollowsTheCar) {
    RenderSettings::qualityLevel = 3;
    Sun({90, 0, 0});
    Transform* track = Track();
    AddMesh(track, Mesh::Box({12, 1, 40}), {0, -0.5f, 0}, Color(0.6f, 0.6f, 0.62f), Surface::Asphalt);
    GameObject* car = GameObject::Create("Car");
    car->transform().set_position({0, 8, 0});
    car->AddComponent<MeshRenderer>(Mesh::Box({2, 1.2f, 4}), Material{Color::red()});
    RenderSettings::focus = &car->transform();
    Camera* cam = AddCamera({-22, 7, 0}, Quaternion::Euler(12, 90, 0));

    Draw();
    EXPECT_EQ(renderer().stats().shadowDraws, 1);
    render::Pixels still = Draw();
    EXPECT_EQ(renderer().stats().shadowDraws, 0) << "nothing moved: the map is kept";
    EXPECT_LT(Brightness(At(still, *cam, {0, 0, 0})), Brightness(At(still, *cam, {0, 0, 9})) * 4 / 5)
        << "the kept map still shades the road under the car";

    car->transform().set_position({0, 8, 9});
    render::Pixels moved = Draw();
    EXPECT_EQ(renderer().stats().shadowDraws, 1) << "the car moved: the map is drawn again";
    EXPECT_LT(Brightness(At(moved, *cam, {0, 0, 9})), Brightness(At(moved, *cam, {0, 0, 0})) * 4 / 5)
        << "the shadow went with the car";
}

// Looking along a track into the distance: with the landscape on, hills, trees or buildings
// stand above the horizon where without it there is only sky.
TEST_F(LookTest, TheLandscapeRisesAboveTheHorizonAroundTheTrack) {
    RenderSettings::skyTop = Color(0.2f, 0.4f, 0.9f, 1.0f);
    RenderSettings::skyHorizon = Color(0.7f, 0.8f, 0.95f);
    RenderSettings::fog = true;
    RenderSettings::fogColor = RenderSettings::skyHorizon;
    RenderSettings::fogStart = 200.0f;
    RenderSettings::fogEnd = 900.0f;
    Sun({50, -30, 0});
    Transform* track = Track();
    for (int i = 0; i < 30; ++i) AddMesh(track, Mesh::Box({12, 1, 10}), {0, 20, static_cast<float>(i) * 10.0f}, Color(0.4f, 0.4f, 0.45f));
    Camera* cam = AddCamera({0, 23, -10}, Quaternion::Euler(-4, 25, 0));
    cam->farClipPlane = 1500.0f;
    // Sky is blue over red; the landscape is green, brown or grey.
    auto notSky = [](Rgb c) { return c.b < c.r + 25; };
    const int horizonRow = kHeight / 2 + 10;

    render::Pixels bare = Draw();
    int bareCount = CountPixels(bare, 0, 0, kWidth, horizonRow, notSky);

    for (const char* environment : {"hills", "city", "desert"}) {
        RenderSettings::scenery = true;
        RenderSettings::scenerySeed = 42;
        RenderSettings::sceneryEnvironment = environment;
        RenderSettings::qualityLevel = 3;
        render::Pixels frame = Draw();
        Save(frame, std::string("landscape-") + environment);
        int count = CountPixels(frame, 0, 0, kWidth, horizonRow, notSky);
        EXPECT_EQ(bareCount, 0) << "without the landscape the view above the horizon is sky";
        EXPECT_GT(count, kWidth * horizonRow / 120) << environment << ": the landscape shows above the horizon";
        EXPECT_GT(renderer().scene().sceneryProps(), 50) << environment;
    }
}

// Standing on a long moving piece of the track (a hazard, drawn outside the static grid) and
// looking out sideways: the landscape keeps clear of it as of any other piece, so what rises
// above the eye is a distant hill or a tree, never a hillside standing over the road.
TEST_F(LookTest, TheLandscapeStaysUnderTheRoadBesideAMovingPiece) {
    RenderSettings::skyTop = Color(0.2f, 0.4f, 0.9f, 1.0f);
    RenderSettings::skyHorizon = Color(0.7f, 0.8f, 0.95f);
    Sun({50, -30, 0});
    Transform* track = Track();
    AddMesh(track, Mesh::Box({10, 1, 60}), {0, -0.5f, 30}, Color(0.4f, 0.4f, 0.45f));
    MeshRenderer* moving = AddMesh(track, Mesh::Box({10, 1, 400}), {0, -0.5f, 260}, Color(0.4f, 0.4f, 0.45f));
    moving->gameObject().AddComponent<Spinner>();
    AddMesh(track, Mesh::Box({10, 1, 60}), {0, -0.5f, 490}, Color(0.4f, 0.4f, 0.45f));
    RenderSettings::scenery = true;
    RenderSettings::sceneryEnvironment = "hills";
    RenderSettings::qualityLevel = 1;
    // Grass, leaves or sand: green or red above blue, where sky and clouds are blue or grey.
    auto land = [](Rgb c) { return std::max(c.r, c.g) > c.b + 25; };
    Camera* cam = AddCamera({0, 2.5f, 260}, Quaternion::identity());
    cam->farClipPlane = 1500.0f;
    for (uint32_t seed : {3u, 42u}) {
        RenderSettings::scenerySeed = seed;
        for (float side : {90.0f, -90.0f}) {
            cam->transform().set_rotation(Quaternion::Euler(0, side, 0));
            render::Pixels frame = Draw();
            Save(frame, "landscape-beside-moving-piece-" + std::to_string(seed) + (side > 0 ? "-right" : "-left"));
            // More than 10 degrees above the eye: the top third of a 60-degree view.
            const int rows = kHeight / 2 - kHeight * 10 / 60;
            int high = CountPixels(frame, 0, 0, kWidth, rows, land);
            EXPECT_LT(high, kWidth * rows / 100) << "seed " << seed << ", looking " << side;
        }
    }
}

// The start and finish lines seen from above: two rows of ten squares across the lane, dark
// and light in turn along each row and from one row to the next.
TEST_F(LookTest, TheStartAndFinishLinesAreChequered) {
    content::RegisterContent();
    Sun({90, 0, 0});
    RenderSettings::ambientLight = Color(0.5f, 0.5f, 0.5f);
    struct Line {
        const char* piece;
        float z;
    };
    for (Line line : {Line{"GameItem/StartLine", content::kStartPointDistance + 3.0f},
                      Line{"GameItem/FinishLine", content::kFinishGateDistance}}) {
        const Template* tpl = Templates::Load(line.piece);
        ASSERT_TRUE(tpl) << line.piece;
        GameObject* piece = Instantiate(*tpl, Track());
        Camera* cam = AddCamera({0, 14, line.z}, Quaternion::Euler(90, 0, 0));
        render::Pixels frame = Draw();
        Save(frame, std::string("chequer-") + (line.z > 9.5f ? "finish" : "start"));
        const float square = content::kLaneWidth / 10.0f;
        int rowStart[2] = {0, 0};
        for (int row = 0; row < 2; ++row) {
            float z = line.z + (row == 0 ? -0.65f : 0.65f) * square;
            for (int i = 0; i < 10; ++i) {
                float x = -content::kLaneWidth * 0.5f + square * (static_cast<float>(i) + 0.5f);
                int b = Brightness(At(frame, *cam, {x, 0.02f, z}));
                int next = i < 9 ? Brightness(At(frame, *cam, {x + square, 0.02f, z})) : b;
                if (i == 0) rowStart[row] = b;
                if (i < 9) {
                    EXPECT_GT(std::abs(b - next), 200) << line.piece << " row " << row << " square " << i;
                }
            }
        }
        EXPECT_GT(std::abs(rowStart[0] - rowStart[1]), 200) << line.piece << ": the rows start with opposite squares";
        Destroy(piece);
        Destroy(&cam->gameObject());
        world_->Frame();
    }
}

// Looking up towards the sun: its disc is the brightest patch of the sky, and a piece of the
// track in front of it hides it entirely (the disc is drawn over the sky, not over the world).
TEST_F(LookTest, TheSunShinesInTheSkyAndHidesBehindTheTrack) {
    RenderSettings::skyTop = Color(0.2f, 0.4f, 0.9f, 1.0f);
    RenderSettings::skyHorizon = Color(0.7f, 0.8f, 0.95f);
    RenderSettings::scenery = true;
    RenderSettings::qualityLevel = 2;
    Sun({25, 180, 0});
    Vector3 toSun = -(Quaternion::Euler(25, 180, 0) * Vector3::forward());
    Camera* cam = AddCamera({0, 5, 0}, Quaternion::LookRotation(toSun, Vector3::up()));
    cam->farClipPlane = 1500.0f;
    Vector3 sunPoint = cam->transform().position() + toSun * 1000.0f;
    Vector3 aside = cam->transform().position() + (toSun + Vector3{0.3f, 0, 0}).normalized() * 1000.0f;

    render::Pixels open = Draw();
    Save(open, "sun");
    Rgb sun = At(open, *cam, sunPoint), sky = At(open, *cam, aside);
    EXPECT_GT(Brightness(sun), Brightness(sky) + 60) << "sun " << sun.r << "," << sun.g << "," << sun.b;

    Transform* track = Track();
    AddMesh(track, Mesh::Box({30, 30, 1}), cam->transform().position() + toSun * 40.0f, Color(0.3f, 0.3f, 0.3f));
    render::Pixels hidden = Draw();
    Rgb covered = At(hidden, *cam, sunPoint);
    Rgb wall = At(hidden, *cam, cam->transform().position() + (toSun + Vector3{0.05f, 0, 0}).normalized() * 40.0f);
    EXPECT_LT(std::abs(Brightness(covered) - Brightness(wall)), 12) << "the sun does not shine through the wall";
}

// The patch the car leaves on the road under it is an oval: dark beside the body's middle, while
// the corners of the box it fits in show the plain road.
TEST_F(LookTest, TheCarsShadowPatchIsAnOval) {
    content::RegisterContent();
    Sun({90, 0, 0});
    RenderSettings::qualityLevel = 2;
    Transform* track = Track();
    MeshRenderer* deck = AddMesh(track, Mesh::Box({20, 1, 20}), {0, -0.5f, 0}, Color(0.6f, 0.6f, 0.62f));
    deck->gameObject().AddComponent<BoxCollider>(Vector3(20, 1, 20));
    const Template* tpl = Templates::Load("Car/The_Comet");
    ASSERT_TRUE(tpl);
    GameObject* car = Instantiate(*tpl, Vector3(0, 0.8f, 0), Quaternion::identity());
    // The patch is placed only while a picture is drawn (a headless run saves its ray); the
    // world's reset clears the hook again.
    Engine::drawHook = [] {};
    world_->Step(1.0f);
    GameObject* decal = nullptr;
    for (Transform* t : car->GetComponentsInChildren<Transform>(true))
        if (t->gameObject().name() == "ShadowDecal") decal = &t->gameObject();
    ASSERT_TRUE(decal);
    Camera* cam = AddCamera({0, 12, 0}, Quaternion::Euler(90, 0, 0));
    render::Pixels frame = Draw();
    Save(frame, "car-shadow-patch");
    Transform& d = decal->transform();
    int road = Brightness(At(frame, *cam, {8, 0, 8}));
    for (float sx : {-1.0f, 1.0f}) {
        int beside = Brightness(At(frame, *cam, d.TransformPoint({sx * 0.44f, 0, 0})));
        EXPECT_LT(beside, road * 3 / 4) << "the patch beside the body, side " << sx;
        for (float sz : {-1.0f, 1.0f}) {
            int corner = Brightness(At(frame, *cam, d.TransformPoint({sx * 0.46f, 0, sz * 0.46f})));
            EXPECT_GT(corner, road * 9 / 10) << "the corner " << sx << ", " << sz << " is plain road";
        }
    }
}

// The landscape is made up once for a track's layout: a piece that changes colour (a lamp of
// the track turned off and on again) is drawn in its new colour without the landscape being
// made again, while a piece that moves makes it anew around the new layout.
TEST_F(LookTest, TheLandscapeIsMadeOnceForATrackLayout) {
    Sun({60, 0, 0});
    RenderSettings::scenery = true;
    RenderSettings::scenerySeed = 7;
    RenderSettings::sceneryEnvironment = "hills";
    Transform* track = Track();
    std::vector<MeshRenderer*> decks;
    for (int i = 0; i < 10; ++i)
        decks.push_back(AddMesh(track, Mesh::Box({12, 1, 10}), {0, 20, static_cast<float>(i) * 10.0f}, Color(0.4f, 0.4f, 0.45f)));
    Camera* cam = AddCamera({0, 40, 20}, Quaternion::Euler(90, 0, 0));

    Draw();
    const int builds = renderer().scene().sceneryBuilds();
    EXPECT_GT(renderer().scene().sceneryProps(), 0);

    MeshRenderer* lamp = decks[2];
    lamp->set_enabled(false);
    lamp->material.color = Color(0.9f, 0.1f, 0.1f);
    lamp->set_enabled(true);
    render::Pixels recoloured = Draw();
    Rgb c = At(recoloured, *cam, {0, 20.5f, 20});
    EXPECT_GT(c.r, c.g + 40) << "the piece shows its new colour";
    EXPECT_EQ(renderer().scene().sceneryBuilds(), builds) << "same layout, same landscape";

    decks[9]->set_enabled(false);
    decks[9]->transform().set_position({30, 20, 90});
    decks[9]->set_enabled(true);
    Draw();
    EXPECT_EQ(renderer().scene().sceneryBuilds(), builds + 1) << "a moved piece gets the landscape out of its way";
}

// Track pieces are drawn from the grid built when they appeared; a part with a behaviour of
// its own stays outside it and is drawn where it is now.
TEST_F(LookTest, StaticPiecesStayInTheGridAndMovingOnesMove) {
    Sun({60, 0, 0});
    Transform* track = Track();
    AddMesh(track, Mesh::Box({40, 1, 40}), {0, -0.5f, 0}, Color(0.2f, 0.2f, 0.8f));
    MeshRenderer* mover = AddMesh(track, Mesh::Box({3, 3, 3}), {-8, 1.5f, 0}, Color(1, 1, 0));
    mover->gameObject().AddComponent<Spinner>();
    Camera* cam = AddCamera({0, 30, -0.01f}, Quaternion::Euler(90, 0, 0));
    cam->fieldOfView = 60;

    render::Pixels before = Draw();
    EXPECT_EQ(renderer().stats().staticItems, 1) << "only the deck is static";
    Rgb left = At(before, *cam, {-8, 3, 0});
    EXPECT_GT(left.g, left.b) << "the yellow box is at the left";

    mover->transform().set_position({8, 1.5f, 0});
    render::Pixels after = Draw();
    Rgb leftNow = At(after, *cam, {-8, 0, 0}), rightNow = At(after, *cam, {8, 3, 0});
    EXPECT_GT(leftNow.b, leftNow.g) << "the deck shows where the box was";
    EXPECT_GT(rightNow.g, rightNow.b) << "the box is drawn where it went";
}

// Three cars of the catalog built for a turntable, side by side, seen from behind and above as
// the chase camera sees them: each shows its own paint, and the tyres show beside the body.
TEST_F(LookTest, CatalogCarsLookDifferentAndShowTheirWheelsFromBehind) {
    Sun({45, -30, 0});
    RenderSettings::ambientLight = Color(0.5f, 0.52f, 0.58f);
    const char* cars[] = {"The_Comet", "Rampage_Trigger", "Truck GT"};
    for (int i = 0; i < 3; ++i) {
        GameObject* root = GameObject::Create(cars[i]);
        root->transform().set_position({(static_cast<float>(i) - 1.0f) * 3.4f, 0, 0});
        ASSERT_TRUE(content::BuildCarLook(*root, cars[i])) << cars[i];
    }
    EXPECT_FALSE(content::BuildCarLook(*GameObject::Create("Nobody"), "No_Such_Car"));
    Camera* cam = AddCamera({0, 3.2f, -9.5f}, Quaternion::Euler(12, 0, 0));
    render::Pixels frame = Draw();
    Save(frame, "three-cars");
    // The middle of each car's back: red, lime and blue paint.
    Rgb comet = At(frame, *cam, {-3.4f, 0.9f, -1.9f});
    Rgb buggy = At(frame, *cam, {0.0f, 0.8f, -1.7f});
    Rgb truck = At(frame, *cam, {3.4f, 1.9f, -2.4f});
    EXPECT_GT(comet.r, comet.g + 60) << "The Comet is red";
    EXPECT_GT(buggy.g, buggy.b + 60) << "Rampage Trigger is lime";
    EXPECT_GT(truck.b, truck.r) << "Truck GT's box and stripes";
    // Beside the body, at axle height, the dark tyre of the rear wheel.
    auto tuning = content::CarTuning("The_Comet");
    ASSERT_TRUE(tuning);
    Vector3 wheel = tuning->wheels[0].position;
    for (const auto& w : tuning->wheels)
        if (w.position.x < 0 && w.position.z < 0) wheel = w.position;
    Vector3 tyreAt = Vector3(-3.4f, 0, 0) + wheel +
                     Vector3(-0.1f, -tuning->suspensionDistance * 0.5f - tuning->wheelRadius * 0.8f, 0);
    Rgb tyre = At(frame, *cam, tyreAt);
    EXPECT_LT(Brightness(tyre), 150) << "the rear tyre shows from behind";
}

TEST(StaticWorldTest, AQueryCopiesOnlyTheCellsInView) {
    render::StaticWorld world;
    auto box = Mesh::Box({2, 2, 2});
    uint32_t slot = world.MeshSlot(box);
    for (int i = 0; i < 100; ++i) {
        render::StaticItem item;
        item.mesh = slot;
        item.centre = {static_cast<float>(i % 10) * 100.0f, 0, static_cast<float>(i / 10) * 100.0f};
        item.radius = 2;
        world.Add(item);
    }
    // Looking along +Z from the first column: only that column is in view.
    Matrix4x4 vp = Matrix4x4::Perspective(10, 1, 0.5f, 2000) * Matrix4x4::View({0, 0, -50}, Quaternion::identity());
    render::StaticBuckets buckets;
    world.Collect(render::Frustum::Of(vp), {0, 0, -50}, 1.0f, buckets);
    EXPECT_EQ(buckets.drawn, 10);
    ASSERT_EQ(buckets.order.size(), 1u);
    // Near to far.
    const auto& list = buckets.perMesh[buckets.order[0]];
    ASSERT_EQ(list.size(), 10u);
}

TEST(StaticWorldTest, AQueryLeavesOutWhatIsTooSmallToSeeButNotTheGround) {
    render::StaticWorld world;
    uint32_t slot = world.MeshSlot(Mesh::Box({1, 1, 1}));
    auto add = [&](float z, float radius, bool ground) {
        render::StaticItem item;
        item.mesh = slot;
        item.centre = {0, 0, z};
        item.radius = radius;
        item.ground = ground;
        world.Add(item);
    };
    add(20, 0.5f, false);    // near and small
    add(800, 0.5f, false);   // far and small: left out
    add(800, 30.0f, false);  // far and big
    add(800, 0.5f, true);    // the ground is always drawn
    Matrix4x4 vp = Matrix4x4::Perspective(60, 1, 0.5f, 2000) * Matrix4x4::View({0, 0, 0}, Quaternion::identity());
    render::StaticBuckets buckets;
    world.Collect(render::Frustum::Of(vp), {0, 0, 0}, 1.0f, buckets, 0.002f);
    EXPECT_EQ(buckets.drawn, 3);
    render::StaticBuckets all;
    world.Collect(render::Frustum::Of(vp), {0, 0, 0}, 1.0f, all);
    EXPECT_EQ(all.drawn, 4);
}

// With a shadow map, what lies beyond its square across the sun goes to the unshadowed list,
// what it reaches (also a big piece only partly under it) to the shadowed one, and nothing is lost.
TEST(StaticWorldTest, AQuerySortsOutWhatTheShadowMapCannotReach) {
    render::StaticWorld world;
    uint32_t slot = world.MeshSlot(Mesh::Box({1, 1, 1}));
    auto add = [&](float x, float radius) {
        render::StaticItem item;
        item.mesh = slot;
        item.centre = {x, 0, 100};
        item.radius = radius;
        world.Add(item);
    };
    add(0, 1);      // under the square
    add(30, 1);     // inside its edge
    add(60, 1);     // beyond it
    add(60, 40);    // beyond it, but reaching into it
    add(-200, 1);   // far beyond the other side
    // The sun straight above: the square lies flat on the ground around x = 0, z = 100.
    render::ShadowPrism prism;
    prism.view = Matrix4x4::View(Vector3::zero(), Quaternion::LookRotation(Vector3::down(), Vector3::forward()));
    Vector3 centre = prism.view.MultiplyPoint({0, 0, 100});
    prism.x = centre.x;
    prism.y = centre.y;
    prism.half = 36;
    Matrix4x4 vp = Matrix4x4::Perspective(120, 2, 0.5f, 2000) * Matrix4x4::View({0, 0, -100}, Quaternion::identity());
    render::StaticBuckets shadowed, unshadowed;
    world.Collect(render::Frustum::Of(vp), {0, 0, -100}, 1.0f, shadowed, 0.0f, &prism, &unshadowed);
    EXPECT_EQ(shadowed.drawn, 3);
    EXPECT_EQ(unshadowed.drawn, 2);
    render::StaticBuckets all;
    world.Collect(render::Frustum::Of(vp), {0, 0, -100}, 1.0f, all);
    EXPECT_EQ(all.drawn, 5);
}

// After a scene loads nothing of it shows until the car is placed, then it fades in.
TEST_F(LookTest, ASceneLoadsBehindBlackAndFadesInOnceTheCarIsPlaced) {
    Sun({50, 0, 0});
    AddCamera({0, 3, -10}, Quaternion::identity());
    AddMesh(nullptr, Mesh::Box({6, 6, 1}), {0, 3, 0}, Color::white());
    renderer().SetTransitions(true);
    SceneManager::sceneLoaded.Invoke(SceneManager::GetActiveScene());

    Time::unscaledDeltaTime = 1.0f / 60.0f;
    for (int i = 0; i < 5; ++i) {
        render::Pixels frame = Draw();
        EXPECT_EQ(CountPixels(frame, 0, 0, kWidth, kHeight, [](Rgb c) { return c.r + c.g + c.b > 0; }), 0)
            << "frame " << i << " before the car is placed";
    }
    GameObject* car = GameObject::Create("Car");
    RenderSettings::focus = &car->transform();
    float fadeBefore = 1.0f;
    for (int i = 0; i < 40; ++i) {
        render::Pixels frame = Draw();
        if (i == 10) Save(frame, "fade-in");
        EXPECT_LE(renderer().fade(), fadeBefore);
        fadeBefore = renderer().fade();
    }
    EXPECT_EQ(renderer().fade(), 0.0f);
    EXPECT_GT(Brightness(PixelAt(Draw(), kWidth / 2, kHeight / 2)), 300);
    renderer().SetTransitions(false);
}

// A restart leaves the level through a fade: the old scene darkens over a few frames while the
// load waits, the switch comes only once the screen is black, and the new scene then fades in.
TEST_F(LookTest, ARestartFadesTheOldSceneOutBeforeTheSwitch) {
    SceneManager::Register("FadeTestScene", [](Scene&) {
        GameObject* sun = GameObject::Create("Sun");
        sun->transform().set_eulerAngles({50, 0, 0});
        sun->AddComponent<Light>()->color = Color::white();
        AddCamera({0, 3, -10}, Quaternion::identity());
        AddMesh(nullptr, Mesh::Box({6, 6, 1}), {0, 3, 0}, Color::white());
        RenderSettings::focus = &GameObject::Create("Car")->transform();
    });
    SceneManager::LoadSceneImmediate("FadeTestScene");
    struct Frame {
        int brightness;
        int loads;
    };
    std::vector<Frame> frames;
    int loads = 0;
    int handler = SceneManager::sceneLoaded.Add([&](Scene&) { ++loads; });
    renderer().SetTransitions(true);
    Engine::drawHook = [&] {
        renderer().Render(kWidth, kHeight);
        render::Pixels frame = render::Renderer::ReadScreen(kWidth, kHeight);
        if (frames.size() == 2 && loads == 0 && SceneManager::HasPendingLoad()) Save(frame, "restart-fading-out");
        frames.push_back({Brightness(PixelAt(frame, kWidth / 2, kHeight / 2)), loads});
    };
    world_->Frames(30);
    ASSERT_FALSE(frames.empty());
    EXPECT_GT(frames.back().brightness, 300) << "the scene is in view before the restart";

    frames.clear();
    SceneManager::LoadScene("FadeTestScene");
    world_->Frames(60);
    Engine::drawHook = nullptr;
    renderer().SetTransitions(false);
    SceneManager::sceneLoaded.Remove(handler);

    ASSERT_EQ(loads, 1) << "the restart happened";
    size_t switched = 0;
    while (switched < frames.size() && frames[switched].loads == 0) ++switched;
    ASSERT_GE(switched, 4u) << "the old scene fades over several frames before the switch";
    ASSERT_LT(switched, frames.size());
    for (size_t i = 1; i < switched; ++i) EXPECT_LE(frames[i].brightness, frames[i - 1].brightness) << "frame " << i;
    EXPECT_GT(frames[0].brightness, frames[switched - 1].brightness);
    EXPECT_EQ(frames[switched - 1].brightness, 0) << "the last frame of the old scene is black";
    EXPECT_EQ(frames[switched].brightness, 0) << "the new scene starts black";
    EXPECT_GT(frames.back().brightness, 300) << "and fades in";
}

}  // namespace
}  // namespace render_test
