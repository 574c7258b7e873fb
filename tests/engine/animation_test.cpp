/*
 * Drives Animation components through a TestWorld in fixed steps and checks what they write into
 * transforms, UI components and active flags. A test builds its clips in code, hands them to
 * AddClip, starts one with Play and then steps the world, so the expected values follow from the
 * number of steps. Events and the end callback are watched through lambdas or a listening
 * component on the same object. Two things reach beyond a single component: the count of playing
 * animations and Time::timeScale, which the test that changes it sets back to 1 before it goes on.
 */
#include "engine/Animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Ten steps make one second of clip time at normal speed, so Steps(13) reaches 1.3 s.
constexpr float kStep = 0.1f;

// Records the messages an animation sends to its object.
struct Listener : Component {
    // Kept in order of arrival and as owned strings, since a string_view does not own the text it
    // points to.
    std::vector<std::string> messages;
    void OnMessage(std::string_view m) override { messages.emplace_back(m); }
};

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A one-second clip moving x from 0 to 10 (linear).
AnimationClip Slide(std::string name, WrapMode mode) {
    // The empty path addresses the object that carries the Animation. At t seconds x is 10 * t, so
    // a clip stopped at 0.3 s leaves x at 3.
    AnimationClip c(std::move(name), 1.0f, mode);
    c.AddPosition("", {{0.0f, Vector3{0, 0, 0}}, {1.0f, Vector3{10, 0, 0}}});
    return c;
}

// GoogleTest builds a new fixture for every test. Members are initialised in the order they are
// declared, so world has to stay first: the panel and its animation are created after it. The two
// raw pointers own nothing and dangle once the panel is destroyed.
class AnimationTest : public ::testing::Test {
protected:
    TestWorld world;
    GameObject* go = GameObject::Create("Panel");
    Animation* anim = go->AddComponent<Animation>();

    void Steps(int n) { world.Frames(n, kStep); }
    float X() const { return go->transform().localPosition().x; }
};

TEST_F(AnimationTest, KeysAreInterpolatedWithTheirEaseAndHeldOutsideTheirRange) {
    AnimationClip c("Mix", 2.0f);
    // Position starts late and ends early: held before 0.5 s and after 1.5 s.
    c.AddPosition("", {{0.5f, Vector3{0, 0, 0}}, {1.5f, Vector3{0, 4, 0}}});
    // Half a turn in two seconds is 90 degrees per second, so 0.3 s gives a yaw of 27.
    c.AddRotation("", {{0.0f, Vector3{0, 0, 0}}, {2.0f, Vector3{0, 180, 0}}});
    // InQuad squares the progress: at 0.7 s the scale is 1 + 2 * 0.49 = 1.98, where a linear ease
    // would give 2.4.
    c.AddScale("", {{0.0f, Vector3::one()}, {1.0f, Vector3::one() * 3.0f}}, Ease::InQuad);
    anim->AddClip(std::move(c));
    ASSERT_TRUE(anim->Play("Mix"));
    // Play writes the first frame at once.
    ExpectNear(go->transform().localScale(), Vector3::one());

    struct Case {
        int steps;  // of 0.1 s, cumulative
        float y, yaw, scale;
    };
    // The moments are chosen so that the tracks are in different phases. At 0.7 s the position is
    // 0.2 s into its one-second span, so y is 0.2 * 4 = 0.8, while the yaw is 0.7 / 2 * 180 = 63.
    const Case cases[] = {
        {3, 0.0f, 27.0f, 1.0f + 2.0f * 0.09f},   // 0.3 s: position still held
        {7, 0.8f, 63.0f, 1.0f + 2.0f * 0.49f},   // 0.7 s
        {12, 2.8f, 108.0f, 3.0f},                // 1.2 s: scale past its last key
        {16, 4.0f, 144.0f, 3.0f},                // 1.6 s: position past its last key
    };
    int done = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.steps);
        // The clip runs on between cases, so just the difference is stepped: 3, then 4, 5 and 4
        // steps.
        Steps(k.steps - done);
        done = k.steps;
        EXPECT_NEAR(go->transform().localPosition().y, k.y, 1e-3f);
        EXPECT_NEAR(go->transform().localEulerAngles().y, k.yaw, 1e-2f);
        EXPECT_NEAR(go->transform().localScale().x, k.scale, 1e-3f);
    }
}

TEST_F(AnimationTest, RotationKeysSpinAFullTurnAsAngles) {
    AnimationClip c("Spin", 1.0f);
    // 0 and 360 degrees are the same orientation, so a blend between two quaternions would not
    // move at all. The angles themselves have to be interpolated: 0.5 s gives 180 and 0.7 s gives
    // 252.
    c.AddRotation("", {{0.0f, Vector3{0, 0, 0}}, {1.0f, Vector3{0, 0, 360}}});
    anim->AddClip(std::move(c));
    anim->Play("Spin");
    Steps(5);
    EXPECT_NEAR(go->transform().localEulerAngles().z, 180.0f, 1e-2f);
    Steps(2);
    EXPECT_NEAR(go->transform().localEulerAngles().z, 252.0f, 1e-2f);
}

TEST_F(AnimationTest, UiTracksWriteRectTransformsColoursAndAlphas) {
    // Track paths are relative to the object with the Animation, here Root, so the icon is reached
    // as "Frame/Icon". The frame has a CanvasGroup and the label has none, which sends their alpha
    // tracks to different places.
    GameObject* panel = CreateUIObject("Root", nullptr);
    auto* a = panel->AddComponent<Animation>();
    GameObject* frame = CreateUIObject("Frame", &panel->transform());
    auto* group = frame->AddComponent<CanvasGroup>();
    GameObject* icon = CreateUIObject("Icon", &frame->transform());
    auto* image = icon->AddComponent<Image>();
    GameObject* label = CreateUIObject("Label", &frame->transform());
    auto* labelImage = label->AddComponent<Image>();

    AnimationClip c("Enter", 1.0f);
    c.AddAnchorMin("Frame", {{0.0f, Vector2{0, 0}}, {1.0f, Vector2{0.2f, 0.4f}}})
        .AddAnchorMax("Frame", {{0.0f, Vector2{1, 1}}, {1.0f, Vector2{0.8f, 0.6f}}})
        .AddSizeDelta("Frame/Icon", {{0.0f, Vector2{100, 100}}, {1.0f, Vector2{300, 200}}})
        .AddAnchoredPosition("Frame/Icon", {{0.0f, Vector2{0, -500}}, {1.0f, Vector2{0, 0}}})
        .AddColor("Frame/Icon", {{0.0f, Color{1, 0, 0, 1}}, {1.0f, Color{0, 0, 1, 0.5f}}})
        .AddAlpha("Frame", {{0.0f, 0.0f}, {1.0f, 1.0f}})
        .AddAlpha("Frame/Label", {{0.0f, 1.0f}, {1.0f, 0.0f}});
    a->AddClip(std::move(c));
    a->Play("Enter");
    // Half of the one-second clip, so every value should lie midway between its two keys: an
    // anchorMax.x going from 1 to 0.8 gives 0.9, an icon alpha going from 1 to 0.5 gives 0.75.
    world.Frames(5, kStep);

    auto* frameRect = frame->GetComponent<RectTransform>();
    auto* iconRect = icon->GetComponent<RectTransform>();
    EXPECT_NEAR(frameRect->anchorMin().x, 0.1f, 1e-4f);
    EXPECT_NEAR(frameRect->anchorMin().y, 0.2f, 1e-4f);
    EXPECT_NEAR(frameRect->anchorMax().x, 0.9f, 1e-4f);
    EXPECT_NEAR(iconRect->sizeDelta().x, 200.0f, 1e-3f);
    EXPECT_NEAR(iconRect->sizeDelta().y, 150.0f, 1e-3f);
    EXPECT_NEAR(iconRect->anchoredPosition().y, -250.0f, 1e-2f);
    EXPECT_NEAR(image->color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(image->color.b, 0.5f, 1e-4f);
    EXPECT_NEAR(image->color.a, 0.75f, 1e-4f);
    // Alpha goes to the canvas group where there is one, else to the graphic's colour.
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
    EXPECT_NEAR(labelImage->color.a, 0.5f, 1e-4f);
    // Compared exactly, because an alpha track must leave the other colour channels untouched.
    EXPECT_EQ(labelImage->color.r, 1.0f);
}

TEST_F(AnimationTest, WrapModesDecideWhatHappensPastTheEnd) {
    struct Case {
        WrapMode mode;
        float xAfter13;  // 1.3 s into a one-second clip
        bool playing;
        // Counted over the whole 2.3 s of a case, not just up to the first check.
        int ends;  // onClipEnd raised
    };
    // Past the end at 1.3 s, Loop wraps to 0.3 s and gives 3, while PingPong is on its way back at
    // 2 - 1.3 = 0.7 s and gives 7. Once and ClampForever both leave x at 10, but ClampForever
    // still counts as playing.
    const Case cases[] = {
        {WrapMode::Once, 10.0f, false, 1},
        {WrapMode::Loop, 3.0f, true, 0},
        {WrapMode::PingPong, 7.0f, true, 0},
        {WrapMode::ClampForever, 10.0f, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.mode));
        // Clears the position left by the previous mode, so that it cannot satisfy the next check
        // by accident.
        go->transform().set_localPosition({});
        // Every round adds a clip under the same name, and the expectations hold only if the
        // latest one is the one played.
        anim->AddClip(Slide("Slide", k.mode));
        int ends = 0;
        // The handler refers to the local counter, so it has to be removed before this round of
        // the loop ends.
        int id = anim->onClipEnd.Add([&](const std::string& name) {
            EXPECT_EQ(name, "Slide");
            ++ends;
        });
        anim->Play("Slide");
        Steps(13);
        EXPECT_NEAR(X(), k.xAfter13, 1e-3f);
        EXPECT_EQ(anim->isPlaying(), k.playing);
        EXPECT_EQ(anim->IsPlaying("Slide"), k.playing);
        Steps(10);  // the end is announced once, not every frame
        EXPECT_EQ(ends, k.ends);
        anim->onClipEnd.Remove(id);
        anim->Stop();
        EXPECT_FALSE(anim->isPlaying());
    }
}

TEST_F(AnimationTest, OnlyPlayingAnimationsAreInTheFrameRegistry) {
    // These have a clip but were not started, so they must add nothing to the registry.
    for (int i = 0; i < 200; ++i) GameObject::Create("Idle")->AddComponent<Animation>()->AddClip(Slide("Slide", WrapMode::Loop));
    Steps(1);
    EXPECT_EQ(Animations::PlayingCount(), 0u);

    anim->AddClip(Slide("Hold", WrapMode::ClampForever));
    anim->Play("Hold");
    EXPECT_EQ(Animations::PlayingCount(), 1u);
    // One step past the end of the clip, so that the hold has begun.
    Steps(11);
    // Resting on its last frame it still plays, but needs no more frames.
    EXPECT_TRUE(anim->IsPlaying("Hold"));
    EXPECT_EQ(Animations::PlayingCount(), 0u);
    float x = X();
    // Moves the object away from the held pose. An animation still writing each frame would pull x
    // back to 10, so the value must survive exactly.
    go->transform().set_localPosition({-5, 0, 0});
    Steps(3);
    EXPECT_EQ(X(), -5.0f) << "a held clip does not write every frame (was at " << x << ")";
}

TEST_F(AnimationTest, EventsFireOnEveryPassAndReachTheObjectsComponents) {
    auto* listener = go->AddComponent<Listener>();
    AnimationClip c = Slide("Blink", WrapMode::Loop);
    std::vector<float> at;
    // time() gives the clip time reached by the step, not the time of the event, so the event at 0
    // sees 0.1. It also keeps counting across loops, which is why the later passes read 1.0 and
    // 2.0 instead of starting over.
    c.AddEvent(0.0f, [&](Animation& a) { at.push_back(a.time()); });
    c.AddEvent(0.5f, std::string("Half"));
    anim->AddClip(std::move(c));
    anim->Play("Blink");
    Steps(25);  // 2.5 s: three starts, three halves
    EXPECT_EQ(listener->messages, (std::vector<std::string>{"Half", "Half", "Half"}));
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 0.1f, 1e-4f);  // fired in the first step
    EXPECT_NEAR(at[1], 1.0f, 1e-4f);
    EXPECT_NEAR(at[2], 2.0f, 1e-4f);
}

TEST_F(AnimationTest, PingPongPassesInnerEventsBothWays) {
    auto* listener = go->AddComponent<Listener>();
    AnimationClip c = Slide("Swing", WrapMode::PingPong);
    c.AddEvent(0.25f, std::string("Quarter"));
    c.AddEvent(1.0f, std::string("Turn"));
    anim->AddClip(std::move(c));
    anim->Play("Swing");
    // The quarter mark is passed at 0.25 s and again at 1.75 s on the way back. The event at the
    // turning point lies on both legs but must be sent once.
    Steps(20);  // out and back once
    EXPECT_EQ(listener->messages, (std::vector<std::string>{"Quarter", "Turn", "Quarter"}));
}

TEST_F(AnimationTest, CallbacksMayStopPlayOrDestroyWithoutHarm) {
    anim->AddClip(Slide("First", WrapMode::Once));
    anim->AddClip(Slide("Second", WrapMode::Once));
    // Chained through the end event: the second clip starts where the first ended.
    anim->onClipEnd.Add([this](const std::string& name) {
        // Play is called from inside the end callback, so the animation must cope with its current
        // clip being replaced while it reports the old one.
        if (name == "First") anim->Play("Second");
    });
    anim->Play("First");
    Steps(10);
    EXPECT_TRUE(anim->IsPlaying("Second"));
    // Play writes the first frame at once, so the 10 left by the first clip is already
    // overwritten.
    EXPECT_EQ(X(), 0.0f);
    Steps(5);
    EXPECT_NEAR(X(), 5.0f, 1e-3f);

    AnimationClip stopper = Slide("Stopper", WrapMode::Loop);
    stopper.AddEvent(0.3f, [](Animation& a) { a.Stop(); });
    // Shares its time with the event before it. Once that one has stopped the animation, the rest
    // of the events due in the same step must be dropped.
    stopper.AddEvent(0.3f, std::string("NeverSent"));
    auto* listener = go->AddComponent<Listener>();
    anim->AddClip(std::move(stopper));
    anim->Play("Stopper");
    Steps(5);
    EXPECT_FALSE(anim->isPlaying());
    // The step that raised the stop had already written its pose, 0.3 s or x = 3, and the two
    // steps after it change nothing.
    EXPECT_NEAR(X(), 3.0f, 1e-3f);
    EXPECT_TRUE(listener->messages.empty());

    AnimationClip boom = Slide("Boom", WrapMode::Loop);
    boom.AddEvent(0.2f, [](Animation& a) { Destroy(&a.gameObject()); });
    anim->AddClip(std::move(boom));
    anim->Play("Boom");
    // Taken while the object still exists. After the steps go is a dangling pointer, and the Ref
    // is what can still be asked whether the object is there.
    Ref<GameObject> ref(go);
    Steps(4);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Animations::PlayingCount(), 0u);
}

TEST_F(AnimationTest, GameTimeClipsFreezeWithTheGameAndUnscaledOnesRunOn) {
    GameObject* other = GameObject::Create("Hud");
    auto* unscaled = other->AddComponent<Animation>();
    unscaled->unscaledTime = true;
    unscaled->AddClip(Slide("Slide", WrapMode::Once));
    anim->AddClip(Slide("Slide", WrapMode::Once));
    anim->Play("Slide");
    unscaled->Play("Slide");
    // Stops game time for both objects. The unscaled clip still gains 0.1 s per step and reaches
    // 5, while the panel stays on its first frame.
    Time::timeScale = 0.0f;
    Steps(5);
    EXPECT_EQ(X(), 0.0f);
    EXPECT_NEAR(other->transform().localPosition().x, 5.0f, 1e-3f);
    Time::timeScale = 1.0f;
    anim->speed = 2.0f;
    // The frozen steps added nothing, so the clip starts from 0: two steps of 0.1 s at double
    // speed make 0.4 s, or x = 4.
    Steps(2);
    EXPECT_NEAR(X(), 4.0f, 1e-3f);
}

TEST_F(AnimationTest, TheDefaultClipPlaysOnEveryEnableAndADisableStopsIt) {
    GameObject* popup = GameObject::Create("Popup");
    // Deactivated before the component is added, so the first enable comes after the clip and its
    // default name are set.
    popup->SetActive(false);
    auto* a = popup->AddComponent<Animation>();
    a->AddClip(Slide("Open", WrapMode::Once));
    a->clip = "Open";
    EXPECT_FALSE(a->isPlaying());
    popup->SetActive(true);
    EXPECT_TRUE(a->IsPlaying("Open"));
    Steps(5);
    EXPECT_NEAR(popup->transform().localPosition().x, 5.0f, 1e-3f);
    popup->SetActive(false);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(Animations::PlayingCount(), 0u);
    // The earlier run left x near 5. Starting again must write the first frame during SetActive,
    // with no step in between.
    popup->SetActive(true);
    EXPECT_EQ(popup->transform().localPosition().x, 0.0f);  // from the start again
}

TEST_F(AnimationTest, ActiveKeysSwitchChildrenAtTheirTime) {
    GameObject* hint = GameObject::Create("Hint", &go->transform());
    AnimationClip c("Flash", 1.0f);
    // A flag cannot be interpolated, so a key holds until the next one: off from 0, on from 0.4 s,
    // off again from 0.8 s. The checks at 0.5 s and 0.9 s fall inside those spans.
    c.AddActive("Hint", {{0.0f, false}, {0.4f, true}, {0.8f, false}});
    anim->AddClip(std::move(c));
    anim->Play("Flash");
    // The key at 0 is applied by Play itself, before any step.
    EXPECT_FALSE(hint->activeSelf());
    Steps(5);
    EXPECT_TRUE(hint->activeSelf());
    Steps(4);
    EXPECT_FALSE(hint->activeSelf());
}

TEST_F(AnimationTest, BadNamesAndMissingTargetsAreLoggedNotFatal) {
    LogCapture log;
    anim->AddClip(Slide("Slide", WrapMode::Once));
    EXPECT_FALSE(anim->Play("Nope"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animation 'Nope' not found on 'Panel'"));
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FALSE(anim->Play());  // no default clip
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animation on 'Panel': no default clip to play"));

    AnimationClip c("Partial", 1.0f);
    // Two of the three tracks have no usable target. They are reported and skipped, while the clip
    // still plays and the last track moves x to 1 at half time.
    c.AddPosition("Missing/Child", {{0.0f, Vector3{}}, {1.0f, Vector3{1, 1, 1}}});
    c.AddColor("", {{0.0f, Color::white()}, {1.0f, Color::black()}});  // the panel has no graphic
    c.AddPosition("", {{0.0f, Vector3{}}, {1.0f, Vector3{2, 0, 0}}});
    anim->AddClip(std::move(c));
    EXPECT_TRUE(anim->Play("Partial"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animation 'Partial' on 'Panel': no object at 'Missing/Child'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animation 'Partial' on 'Panel': 'Panel' has no image or text"));
    Steps(5);
    EXPECT_NEAR(X(), 1.0f, 1e-3f);

    go->SetActive(false);
    EXPECT_FALSE(anim->Play("Slide"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animation 'Slide' on 'Panel' cannot play: the object is inactive"));
}

TEST_F(AnimationTest, SampleWritesAFrameWithoutPlaying) {
    anim->AddClip(Slide("Slide", WrapMode::Once));
    anim->Sample("Slide", 0.25f);
    EXPECT_NEAR(X(), 2.5f, 1e-4f);
    // A time far past the end of a Once clip gives its last frame instead of failing or wrapping.
    anim->Sample("Slide", 9.0f);
    EXPECT_NEAR(X(), 10.0f, 1e-4f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(Animations::PlayingCount(), 0u);
}

}  // namespace
