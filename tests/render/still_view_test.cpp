// A still camera over still pieces draws their part of the view once, keeps it with its depth
// and copies it back on the next frames, drawing only what moves over it: the picture is the
// one drawn whole, and anything the kept part was shaded from draws it anew.

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "engine/Object.h"
#include "engine/Rendering.h"
#include "render_support.h"

namespace render_test {
namespace {

using namespace engine;

// Each test draws a fixed scene frame by frame and checks two things after a Draw(): the stillKept
// and stillReused counters, which tell how the frame was made, and its pixels against Whole(),
// which draws the same moment without the kept part. The room is the still part and the box on the
// turntable is what moves over it.
class StillViewTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        RenderSettings::skyTop = Color{0.3f, 0.33f, 0.4f, 0.0f};
        RenderSettings::resolutionScale = 0.5f;
        // Every frame is drawn: the whole-frame reuse would hide what this tests.
        renderer().SetKeepFrames(false);
        GameObject* cam = GameObject::Create("Camera");
        cam->transform().set_position({0, 3, -8});
        cam->transform().LookAt({0, 1, 4});
        camera_ = cam->AddComponent<Camera>();
        camera_->backgroundColor = Color(0.2f, 0.2f, 0.25f);
        GameObject* room = GameObject::Create("Room");
        // Only this root is marked static; AddBox marks nothing itself. The turntable's root stays
        // unmarked, which is what lets its box turn without the room being drawn again.
        room->isStatic = true;
        floor_ = AddBox(*room, {0, -0.5f, 4}, {30, 1, 30}, Color(0.5f, 0.52f, 0.56f));
        AddBox(*room, {0, 5, 18}, {30, 10, 1}, Color(0.3f, 0.33f, 0.4f));
        // In front of the wall and partly behind the turning box.
        AddBox(*room, {1.5f, 1, 6}, {1, 2, 1}, Color(0.9f, 0.8f, 0.2f));
        late_ = AddBox(*room, {-2, 1, 7}, {1, 2, 1}, Color(0.2f, 0.8f, 0.3f));
        // Built with the room but switched off, so that a test can bring in a still piece between
        // two frames just by enabling it.
        late_->set_enabled(false);
        GameObject* turning = GameObject::Create("Turntable");
        // Twice as wide as it is deep, so a turn changes which pixels of the room it covers.
        turning_ = AddBox(*turning, {0, 1, 4}, {3, 1.5f, 1.5f}, Color(0.9f, 0.1f, 0.1f));
        GameObject* sun = GameObject::Create("Sun");
        sun->transform().set_rotation(Quaternion::Euler(48, 235, 0));
        sun_ = sun->AddComponent<Light>();
    }
    // Runs even when an ASSERT has ended the test early, so the renderer's switches and the scale
    // are put back on that path too.
    void TearDown() override {
        renderer().SetKeepFrames(true);
        renderer().scene().SetStillBackground(true);
        RenderSettings::resolutionScale = 1.0f;
        RenderTest::TearDown();
    }
    MeshRenderer* AddBox(GameObject& parent, Vector3 at, Vector3 size, Color c) {
        GameObject* go = GameObject::Create("Box", &parent.transform());
        go->transform().set_position(at);
        Material m;
        m.color = c;
        return go->AddComponent<MeshRenderer>(Mesh::Box(size), m);
    }
    // The same frame drawn whole, without the kept part.
    render::Pixels Whole() {
        // This draw replaces the frame's stats, so read the counters before calling Whole(). The
        // kept part has to outlast it: the turning loop expects a reuse on the very next Draw().
        renderer().scene().SetStillBackground(false);
        render::Pixels p = Draw();
        renderer().scene().SetStillBackground(true);
        return p;
    }
    // The largest gap in any one channel: 200 against 197 gives 3. The loop stops at the shorter
    // picture, and a size mismatch returns 999 so that it can't pass for a match.
    static int MostDifference(const render::Pixels& a, const render::Pixels& b) {
        int most = 0;
        for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) most = std::max(most, std::abs(a.rgba[i] - b.rgba[i]));
        return a.rgba.size() == b.rgba.size() ? most : 999;
    }
    // Turns add up, since each is multiplied onto the present rotation: 20 and then three times 25
    // leaves the box at 95 degrees.
    void Turn(float degrees) {
        Transform& t = turning_->transform();
        t.set_rotation(Quaternion::Euler(0, degrees, 0) * t.rotation());
    }
    const render::FrameStats& stats() { return renderer().stats(); }

public:
    // Public because the change functions reach these through a StillViewTest&, which a test's
    // derived class may not do with protected members.
    Camera* camera_ = nullptr;
    MeshRenderer* floor_ = nullptr;
    MeshRenderer* turning_ = nullptr;
    MeshRenderer* late_ = nullptr;
    Light* sun_ = nullptr;
};

TEST_F(StillViewTest, TheStillPartIsKeptOnTheSecondFrameAndCopiedBackUnderWhatMoves) {
    Draw();
    EXPECT_EQ(stats().stillKept + stats().stillReused, 0) << "the first frame of a view keeps nothing";
    Turn(20);
    render::Pixels kept = Draw();
    EXPECT_EQ(stats().stillKept, 1);
    EXPECT_EQ(MostDifference(kept, Whole()), 0) << "drawn in the keeping order, the picture is the same";
    for (int i = 0; i < 3; ++i) {
        Turn(25);
        render::Pixels copied = Draw();
        EXPECT_EQ(stats().stillReused, 1) << "frame " << i;
        EXPECT_EQ(stats().stillKept, 0);
        EXPECT_EQ(MostDifference(copied, Whole()), 0) << "frame " << i << ": the turning box over the kept room";
    }
}

TEST_F(StillViewTest, AnythingTheKeptPartWasShadedFromDrawsItAnew) {
    // The changes are not undone between cases, so each one starts from the scene the earlier ones
    // left.
    const struct {
        const char* name;
        std::function<void(StillViewTest&)> change;
    } cases[] = {
        {"camera moved", [](StillViewTest& t) { t.camera_->transform().set_position({0.3f, 3, -8}); }},
        {"lens widened", [](StillViewTest& t) { t.camera_->fieldOfView = 50.0f; }},
        {"sun turned", [](StillViewTest& t) { t.sun_->transform().set_rotation(Quaternion::Euler(30, 200, 0)); }},
        {"sun dimmed", [](StillViewTest& t) { t.sun_->intensity = 0.5f; }},
        {"a still piece came", [](StillViewTest& t) { t.late_->set_enabled(true); }},
        {"ambient", [](StillViewTest& t) { RenderSettings::ambientLight = Color(0.9f, 0.5f, 0.5f); }},
        {"quality", [](StillViewTest& t) { RenderSettings::qualityLevel = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three draws reach a reuse from any state: the first may keep nothing, the second keeps,
        // the third copies back. Without the ASSERT below, a view that was never reused would pass
        // the later check for 0.
        Draw();
        Draw();
        Draw();
        ASSERT_EQ(stats().stillReused, 1);
        c.change(*this);
        render::Pixels after = Draw();
        EXPECT_EQ(stats().stillReused, 0);
        EXPECT_EQ(MostDifference(after, Whole()), 0);
    }
}

// At full scale the view is drawn offscreen too, so the still part is kept there as well.
TEST_F(StillViewTest, AViewAtFullScaleKeepsItsStillPartToo) {
    // Replaces the half scale from SetUp before the first Draw(), so that the kept part is made at
    // full size from the start.
    RenderSettings::resolutionScale = 1.0f;
    Draw();
    Turn(10);
    render::Pixels kept = Draw();
    EXPECT_EQ(stats().stillKept, 1);
    EXPECT_EQ(MostDifference(kept, Whole()), 0);
    for (int i = 0; i < 2; ++i) {
        Turn(10);
        render::Pixels copied = Draw();
        EXPECT_EQ(stats().stillReused, 1) << "frame " << i;
        EXPECT_EQ(MostDifference(copied, Whole()), 0) << "frame " << i;
    }
}

}  // namespace
}  // namespace render_test
