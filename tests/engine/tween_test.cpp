/*
 * Checks the tween system from easing curves up to nested sequences. Tests create tweens that read
 * and write a value through a getter and setter or move a Transform, drive them by hand through
 * Tweens::Update with fixed steps, and compare values and callback counts with results worked out
 * on paper. The running tweens live in one global list, so the fixture resets the engine before
 * and after a test, and loops over cases clear the list between them. Sequence tests add a clock
 * and an event log, which also pin down the order of callbacks.
 */
#include "engine/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace engine {
namespace {

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    // Tweens left over from a test still refer to its locals, which are gone by now, so the reset
    // must drop them without calling their setters or callbacks.
    void TearDown() override { Engine::Reset(); }

    // Game time and real time advance together unless a test freezes one of them.
    static void Step(int frames, float dt = 0.1f) {
        // The first argument is the game-time delta and the second the real-time delta.
        for (int i = 0; i < frames; ++i) Tweens::Update(dt, dt);
    }

    // The tween keeps a reference to the float, so the variable must outlive the stepping. The
    // start value is not passed in: the getter supplies it when the tween starts.
    static Tween FloatTo(float& value, float to, float duration) {
        return Tweens::Float([&value] { return value; }, [&value](float v) { value = v; }, to, duration);
    }
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation, whichever sign the quaternion carries.
void ExpectSameRotation(Quaternion actual, Quaternion expected) {
    // For unit quaternions the dot product is the cosine of half the angle between them, and q and
    // -q give opposite signs. The tolerance of 1e-4 lets through a difference of about 1.6
    // degrees.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(actual, expected)), 1.0f, 1e-4f);
}

// --- Easing -------------------------------------------------------------------------------------

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOne) {
    // The loop walks the enum by number, so it covers just the curves between Linear and
    // InOutBounce. A curve declared outside that range would go untested.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        // The ends are compared exactly, because a tween that finishes must land on its end value
        // without a rounding rest. Progress outside 0 to 1 is clamped.
        EXPECT_EQ(EvaluateEase(static_cast<Ease>(e), 0.0f), 0.0f);
        EXPECT_EQ(EvaluateEase(static_cast<Ease>(e), 1.0f), 1.0f);
        EXPECT_EQ(EvaluateEase(static_cast<Ease>(e), -0.5f), 0.0f);
        EXPECT_EQ(EvaluateEase(static_cast<Ease>(e), 1.5f), 1.0f);
    }
}

TEST(TweenEase, CurvesHaveTheirShape) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Expected values come from the closed formulas. OutQuad is 1 - (1 - t)^2, so t = 0.25 gives 1
    // - 0.5625 = 0.4375. InExpo at 0.5 is 2^-5 = 0.03125, and InBounce mirrors OutBounce: 1 -
    // 0.765625 = 0.234375.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::OutQuad, 0.25f, 0.4375f},     {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.75f, 0.9375f},     {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},       {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},  {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},     {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(Mathf::PI / 4.0f)},
        {Ease::OutSine, 0.5f, std::sin(Mathf::PI / 4.0f)},
        {Ease::InOutSine, 0.5f, 0.5f},       {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},     {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},  {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.5f, 0.5f},     {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::OutElastic, 0.5f, 1.0f + std::pow(2.0f, -5.0f) * std::sin(4.25f * 2.0f * Mathf::PI / 3.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f);
    }
    // Back dips below the start and overshoots the end.
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f), 1.0f);
    // An elastic curve swings to both sides of zero, so the sign depends on where it is sampled;
    // 0.85 lies in a swing below zero.
    EXPECT_LT(EvaluateEase(Ease::InElastic, 0.85f), 0.0f);
}

// --- Timing -------------------------------------------------------------------------------------

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    float x = 0.0f;
    FloatTo(x, 10.0f, 1.0f);
    const float expected[] = {4.375f, 7.5f, 9.375f, 10.0f};
    for (float e : expected) {
        // With the end at 10, the quarter steps give 10 * (1 - 0.75^2) = 4.375, then 7.5, 9.375
        // and 10.
        Step(1, 0.25f);
        EXPECT_NEAR(x, e, 1e-4f);
    }
}

TEST_F(TweenTest, CompletionFiresOnceExactlyOnTheLastFrame) {
    struct Case {
        float duration;
        float dt;
        int frames;
    };
    // Steps such as 0.1 and 1/60 have no exact float value, so their sum can land a hair beside
    // the duration. Completion must still fall on the listed frame, neither one early nor one
    // late.
    const Case cases[] = {{1.0f, 0.1f, 10}, {1.0f, 1.0f / 60.0f, 60}, {2.1f, 0.7f, 3}, {0.5f, 0.02f, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        Tweens::Clear();
        float x = 0.0f;
        int completed = 0, killed = 0;
        // Ending by itself also fires OnKill, not just an explicit Kill, and the check inside
        // fixes the order of the two callbacks.
        Tween t = FloatTo(x, 5.0f, c.duration).OnComplete([&] { ++completed; }).OnKill([&] {
            EXPECT_EQ(completed, 1) << "OnKill follows OnComplete";
            ++killed;
        });
        Step(c.frames - 1, c.dt);
        EXPECT_EQ(completed, 0);
        EXPECT_LT(x, 5.0f);
        EXPECT_TRUE(t.IsActive());
        Step(1, c.dt);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(killed, 1);
        // Exact equality is meant: the last step writes the end value itself, not an interpolation
        // close to it.
        EXPECT_EQ(x, 5.0f);
        EXPECT_FALSE(t.IsActive());
        EXPECT_TRUE(t.IsComplete());
        // Moving the value by hand makes a late write visible, since writing 5 over 5 would go
        // unnoticed.
        x = -1.0f;
        Step(5, c.dt);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(x, -1.0f) << "a finished tween leaves its value alone";
    }
}

TEST_F(TweenTest, DelayLeavesTheTargetAloneAndTheStartIsReadWhenItEnds) {
    float x = 0.0f;
    int started = 0;
    FloatTo(x, 10.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart([&] { ++started; });
    Step(1, 0.25f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(started, 0);
    x = 6.0f;  // moved by someone else while the tween waits
    Step(1, 0.25f);
    EXPECT_EQ(started, 1);
    // The delay of 0.5 s is used up exactly here, with no time left for the tween. It has started
    // and read 6 as its start, but the value has not moved.
    EXPECT_FLOAT_EQ(x, 6.0f);
    Step(1, 0.5f);
    // Halfway from the start of 6 to 10 is 8; a start read at creation would have given 5.
    EXPECT_FLOAT_EQ(x, 8.0f);
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(x, 10.0f);
}

TEST_F(TweenTest, LeftOverDelayTimeCountsTowardsTheTween) {
    float x = 0.0f;
    FloatTo(x, 10.0f, 1.0f).SetDelay(0.3f).SetEase(Ease::Linear);
    Step(1, 0.5f);
    // Of the 0.5 s step, 0.3 s go to the delay and the other 0.2 s move the value to 2.
    EXPECT_NEAR(x, 2.0f, 1e-5f);
}

TEST_F(TweenTest, LoopTypes) {
    struct Case {
        LoopType type;
        float at;  // seconds
        float expected;
    };
    // 0 -> 10 in 1 s, linear, three loops.
    const Case cases[] = {
        {LoopType::Restart, 1.25f, 2.5f},    {LoopType::Restart, 2.5f, 5.0f},   {LoopType::Restart, 3.0f, 10.0f},
        {LoopType::Yoyo, 0.5f, 5.0f},        {LoopType::Yoyo, 1.25f, 7.5f},     {LoopType::Yoyo, 2.25f, 2.5f},
        {LoopType::Yoyo, 3.0f, 10.0f},       {LoopType::Incremental, 1.5f, 15.0f},
        {LoopType::Incremental, 3.0f, 30.0f},
    };
    // Yoyo at 1.25 s is a quarter into the backward second loop, so 7.5; at 2.25 s the third runs
    // forward again, so 2.5. Incremental adds the distance of the finished loops: 10 + 5 at 1.5 s.
    // At exactly 3 s the value stays at the last loop's end instead of wrapping to its start.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " at " << c.at);
        Tweens::Clear();
        float x = 0.0f;
        int steps = 0;
        FloatTo(x, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3, c.type).OnStepComplete([&] { ++steps; });
        // Rounding to the nearest count keeps a quotient just below a whole number from losing a
        // step; 1.25 s becomes 5 steps.
        Step(static_cast<int>(std::lround(c.at / 0.25f)), 0.25f);
        EXPECT_NEAR(x, c.expected, 1e-4f);
        // A loop lasts one second, so the whole seconds passed equal the step callbacks. The small
        // addition guards the truncation at 3.0.
        EXPECT_EQ(steps, static_cast<int>(c.at + 1e-3f));
    }
}

TEST_F(TweenTest, YoyoOfTwoLoopsReturnsToTheStart) {
    float x = 2.0f;
    int completed = 0;
    Tween t = FloatTo(x, 8.0f, 0.5f).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completed; });
    Step(5);
    // On the border between two loops the value is the end of the finished loop, and that loop is
    // already counted.
    EXPECT_FLOAT_EQ(x, 8.0f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(t.CompletedLoops(), 1);
    Step(5);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    float x = 0.0f;
    int completed = 0, steps = 0, killed = 0;
    Tween t = FloatTo(x, 1.0f, 0.3f)
                  .SetLoops(-1, LoopType::Yoyo)
                  .OnComplete([&] { ++completed; })
                  .OnStepComplete([&] { ++steps; })
                  .OnKill([&] { ++killed; });
    Step(1000);
    EXPECT_EQ(completed, 0);
    // 1000 steps of 0.1 s make 100 s, and 100 / 0.3 = 333.3, so 333 loops have ended.
    EXPECT_EQ(steps, 333);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(t.Duration(), Mathf::Infinity);
    t.Complete();
    EXPECT_TRUE(t.IsActive()) << "an endless tween cannot be completed";
    // Asking for completion on the kill changes nothing for an endless tween: it ends where it is,
    // with OnKill but without OnComplete.
    t.Kill(true);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, HugeStepOverManyShortLoopsStaysOnTheRightLoop) {
    float x = 0.0f;
    FloatTo(x, 1.0f, 0.001f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    Step(1, 1.0005f);  // 1000 loops and a half: an even loop count, so halfway forward
    // The wide tolerance allows for float error in the elapsed time, which weighs a thousand times
    // more when measured in loops of 1 ms.
    EXPECT_NEAR(x, 0.5f, 1e-2f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    float x = 2.0f;
    FloatTo(x, 5.0f, 1.0f).SetRelative();
    // The end is the start plus the offset, 2 + 5 = 7, where an absolute end would give 5.
    Step(10);
    EXPECT_FLOAT_EQ(x, 7.0f);
}

TEST_F(TweenTest, ZeroDurationFinishesOnTheFirstUpdate) {
    float x = 0.0f;
    int completed = 0;
    FloatTo(x, 3.0f, 0.0f).OnComplete([&] { ++completed; });
    // Neither the step nor the duration has any length, so progress cannot be had by dividing one
    // by the other; the tween must still reach its end.
    Step(1, 0.0f);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    float x = 0.0f;
    Tween t = FloatTo(x, 10.0f, 1.0f).SetEase(Ease::Linear);
    Step(3);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsActive());
    Step(5);
    EXPECT_NEAR(x, 3.0f, 1e-4f);
    t.Play();
    Step(2);
    EXPECT_NEAR(x, 5.0f, 1e-4f);
    // Elapsed counts the 0.3 s before the pause and the 0.2 s after it, not the 0.5 s spent
    // paused.
    EXPECT_NEAR(t.Elapsed(), 0.5f, 1e-5f);
}

TEST_F(TweenTest, CompleteJumpsToTheEndOnce) {
    float x = 0.0f;
    int completed = 0;
    Tween t = FloatTo(x, 4.0f, 2.0f).SetDelay(1.0f).OnComplete([&] { ++completed; });
    // The tween is still in its delay, so completing has to skip the rest of the wait as well as
    // the whole run. The second call below finds an ended tween and does nothing.
    t.Complete();
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    t.Complete();
    Step(30);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DelayedCallRunsOnceAfterItsTime) {
    int calls = 0;
    Tweens::Delay(0.5f, [&] { ++calls; });
    Step(4);
    EXPECT_EQ(calls, 0);
    // The fifth step of 0.1 s reaches the delay of 0.5 s, and the call fires in that step.
    Step(1);
    EXPECT_EQ(calls, 1);
    Step(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// --- Time bases ---------------------------------------------------------------------------------

TEST_F(TweenTest, GlobalTimeScaleZeroFreezesGameTimeTweensButNotRealTimeOnes) {
    float scaled = 0.0f, real = 0.0f;
    FloatTo(scaled, 1.0f, 1.0f).SetEase(Ease::Linear);
    // SetUpdate(true) puts this tween on real time, which also takes it out of reach of
    // Tweens::timeScale.
    FloatTo(real, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    Tweens::timeScale = 0.0f;
    Step(5);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(real, 0.5f, 1e-5f);
    Tweens::timeScale = 2.0f;
    Step(1);
    // One step of 0.1 s at scale 2 gives 0.2, while the real-time tween gains its plain 0.1.
    EXPECT_NEAR(scaled, 0.2f, 1e-5f);
    EXPECT_NEAR(real, 0.6f, 1e-5f);
}

TEST_F(TweenTest, FrozenEngineStillRunsRealTimeTweens) {
    // The pause popup sets the engine's time scale to 0: the scaled delta arrives as 0.
    float scaled = 0.0f, real = 0.0f;
    FloatTo(scaled, 1.0f, 1.0f).SetEase(Ease::Linear);
    FloatTo(real, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    for (int i = 0; i < 10; ++i) Tweens::Update(0.0f, 0.1f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(real, 1.0f);
}

// --- Killing ------------------------------------------------------------------------------------

TEST_F(TweenTest, KillAllWithoutCompleteFiresNoCompletion) {
    float a = 0.0f, b = 0.0f, c = 0.0f;
    int completed = 0, killed = 0;
    auto countComplete = [&] { ++completed; };
    auto countKill = [&] { ++killed; };
    FloatTo(a, 1.0f, 1.0f).OnComplete(countComplete).OnKill(countKill);
    FloatTo(b, 1.0f, 1.0f).SetDelay(5.0f).OnComplete(countComplete).OnKill(countKill);
    Tweens::CreateSequence()
        .Append(FloatTo(c, 1.0f, 1.0f).OnComplete(countComplete))
        .AppendCallback(countComplete)
        .OnComplete(countComplete)
        .OnKill(countKill);
    Step(3);
    Tweens::Delay(0.2f, countComplete);  // created but not yet stepped
    float aNow = a, cNow = c;
    // The four are the tweens on a and b, the sequence and the delayed call. The tween on c
    // belongs to the sequence and is not counted apart.
    EXPECT_EQ(Tweens::KillAll(), 4);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    Step(20);
    EXPECT_EQ(completed, 0);
    // OnKill fires for a, for b although it is still in its delay, and for the sequence. The
    // delayed call has no OnKill, which leaves three.
    EXPECT_EQ(killed, 3);
    EXPECT_EQ(a, aNow);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(c, cNow);
}

TEST_F(TweenTest, KillAllWithCompleteFinishesWhatCanFinish) {
    float a = 0.0f, endless = 0.0f;
    int completed = 0;
    FloatTo(a, 3.0f, 1.0f).SetDelay(2.0f).OnComplete([&] { ++completed; });
    FloatTo(endless, 1.0f, 1.0f).SetLoops(-1).OnComplete([&] { ++completed; });
    Step(1);
    // Both tweens count as killed, but only the finite one completes, jumping from within its
    // delay to 3. The endless one has no end to jump to.
    EXPECT_EQ(Tweens::KillAll(true), 2);
    EXPECT_EQ(a, 3.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillByTargetLeavesOtherTargetsRunning) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    Tweens::Move(a->transform(), {10, 0, 0}, 1.0f);
    Tweens::Scale(a->transform(), 2.0f, 1.0f);
    int bDone = 0;
    Tweens::Move(b->transform(), {0, 10, 0}, 1.0f).OnComplete([&] { ++bDone; });
    Step(5);
    Vector3 aStopped = a->transform().position();
    EXPECT_TRUE(Tweens::IsTweening(&a->transform()));
    // A target groups its tweens, so one call ends both the move and the scale. The move on b has
    // a different Transform as target and goes on.
    EXPECT_EQ(Tweens::Kill(a->transform()), 2);
    EXPECT_FALSE(Tweens::IsTweening(&a->transform()));
    EXPECT_TRUE(Tweens::IsTweening(&b->transform()));
    Step(5);
    EXPECT_EQ(a->transform().position(), aStopped);
    ExpectNear(b->transform().position(), {0, 10, 0});
    EXPECT_EQ(bDone, 1);
}

TEST_F(TweenTest, KillByTargetWithCompleteJumpsToTheEnd) {
    GameObject* popup = GameObject::Create("Popup");
    int done = 0;
    Tweens::Scale(popup->transform(), 0.1f, 0.2f).OnComplete([&] { ++done; });
    Step(1);
    EXPECT_EQ(Tweens::Kill(&popup->transform(), true), 1);
    // The tween was halfway through its 0.2 s; killing with completion writes the end scale before
    // the tween goes.
    ExpectNear(popup->transform().localScale(), {0.1f, 0.1f, 0.1f});
    EXPECT_EQ(done, 1);
    Step(5);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ATweenWhoseCallbackHoldsItsOwnHandleIsFreedWhenItEnds) {
    // The first completes, the second is killed before its first step, the third while running.
    float x = 0.0f;
    int completions = 0;
    std::vector<std::weak_ptr<detail::TweenCore>> cores;
    for (int i = 0; i < 3; ++i) {
        Tween t = FloatTo(x, 1.0f, i == 0 ? 0.1f : 1.0f);
        // The callback owns a copy of the handle and the tween owns the callback, which makes a
        // shared ownership cycle. It is broken only if the tween lets go of its callbacks when it
        // ends.
        t.OnComplete([t, &completions] { completions += t.IsComplete() ? 1 : 0; });
        // Weak pointers watch the cores without keeping them alive. The handle t goes out of scope
        // at the end of the pass, so a core that survives is held by the cycle or by the tween
        // list.
        cores.push_back(t.core());
        if (i == 1) t.Kill();
        if (i == 2) {
            // This step also completes the first tween, whose duration is just 0.1 s; the second
            // was killed before it.
            Step(1);
            t.Kill();
        }
    }
    Step(2);
    EXPECT_EQ(completions, 1);
    for (size_t i = 0; i < cores.size(); ++i) EXPECT_TRUE(cores[i].expired()) << i;
}

TEST_F(TweenTest, KillByIdAndByOwner) {
    GameObject* owner = GameObject::Create("Lamp");
    float a = 0.0f, b = 0.0f, c = 0.0f;
    Tweens::Float([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f, owner);
    FloatTo(b, 1.0f, 1.0f).SetId("route");
    FloatTo(c, 1.0f, 1.0f).SetTarget(owner);
    EXPECT_TRUE(Tweens::IsTweening("route"));
    EXPECT_EQ(Tweens::Kill("route"), 1);
    // The owner passed to Tweens::Float and the one set by SetTarget are the same kind of key, so
    // one call finds both.
    EXPECT_EQ(Tweens::Kill(owner), 2);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    Step(10);
    // No step ran before the kills, so the sum stays exactly zero.
    EXPECT_EQ(a + b + c, 0.0f);
}

TEST_F(TweenTest, KillingFromInsideOnCompleteIsSafe) {
    float a = 0.0f, b = 0.0f, later = 0.0f;
    int bCompleted = 0, aKilled = 0;
    Tween tb = FloatTo(b, 1.0f, 2.0f).OnComplete([&] { ++bCompleted; });
    Tween ta;
    // ta is captured by reference because it is still empty while the callback is being built. The
    // assignment fills it before the first step can run the callback.
    ta = FloatTo(a, 1.0f, 0.5f).OnKill([&] { ++aKilled; }).OnComplete([&] {
        ta.Kill();  // itself, already ending
        tb.Kill();
        Tweens::KillAll();
        // Created during the update: it takes its first step in the next one.
        FloatTo(later, 1.0f, 1.0f).SetEase(Ease::Linear);
    });
    Step(5);
    // The tween ends by itself, by its own handle and through KillAll, yet OnKill fires a single
    // time.
    EXPECT_EQ(aKilled, 1);
    EXPECT_EQ(bCompleted, 0);
    EXPECT_FALSE(tb.IsActive());
    EXPECT_EQ(later, 0.0f);
    // Only the tween on later remains: it was created after KillAll had run, and being new it was
    // not stepped in that update.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    Step(1);
    EXPECT_NEAR(later, 0.1f, 1e-5f);
}

TEST_F(TweenTest, ClearFromInsideACallbackDropsEverything) {
    float a = 0.0f, b = 0.0f;
    int bKilled = 0;
    FloatTo(a, 1.0f, 0.2f).OnComplete([&] {
        // This tween is created and dropped inside the same callback, so Clear must reach tweens
        // that have not yet joined the regular stepping as well as the older one on b.
        FloatTo(b, 1.0f, 1.0f);
        Tweens::Clear();
    });
    FloatTo(b, 1.0f, 5.0f).OnKill([&] { ++bKilled; });
    Step(2);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_EQ(bKilled, 0) << "Clear is silent";
    float bNow = b;
    Step(5);
    EXPECT_EQ(b, bNow);
}

TEST_F(TweenTest, UpdateFromInsideACallbackIsRefused) {
    LogCapture log;
    float a = 0.0f;
    // A nested update would step the list of tweens while the outer update is still walking it, so
    // it is refused with an error instead.
    FloatTo(a, 1.0f, 0.1f).OnComplete([] { Tweens::Update(1.0f, 1.0f); });
    Step(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Tweens::Update: called from inside a tween callback; ignored"));
}

// --- Objects ------------------------------------------------------------------------------------

TEST_F(TweenTest, TweenOnADestroyedObjectStopsSilently) {
    GameObject* go = GameObject::Create("Coin");
    int calls = 0;
    auto count = [&] { ++calls; };
    Tween move = Tweens::Move(go->transform(), {0, 5, 0}, 1.0f).OnUpdate(count).OnComplete(count).OnKill(count);
    // This tween is still in its delay when the object goes, which covers a tween that has never
    // read its target.
    Tween waiting = Tweens::Scale(go->transform(), 0.0f, 1.0f).SetDelay(0.5f).OnStart(count);
    float owned = 0.0f;
    // The getter and setter touch only a local float, so nothing but the owner argument ties this
    // tween to the object.
    Tweens::Float([&] { return owned; }, [&](float v) { owned = v; }, 1.0f, 1.0f, go).OnUpdate(count);
    Step(2);
    calls = 0;
    float ownedNow = owned;
    // The address is kept for a lookup after the object is gone; it is not to be dereferenced
    // then.
    const Object* key = go;
    DestroyImmediate(go);  // ASan reports any later write through the freed transform
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(key));
    Step(20);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(owned, ownedNow);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    // The handles outlive their tweens. Killing with completion or completing now must neither
    // write to the target nor fire a callback.
    move.Kill(true);
    waiting.Complete();
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, SequenceGoesOnWhenOneOfItsTargetsIsDestroyed) {
    GameObject* go = GameObject::Create("Rock");
    float x = 0.0f;
    int done = 0;
    Tweens::CreateSequence()
        .Append(Tweens::Move(go->transform(), {1, 0, 0}, 1.0f))
        .Join(FloatTo(x, 1.0f, 1.0f))
        .OnComplete([&] { ++done; });
    Step(3);
    DestroyImmediate(go);
    // The rock's move drops out at 0.3 s, but its place on the timeline stays: the joined tween
    // runs its full second and the sequence completes normally.
    Step(10);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, TransformCreatorsReachTheirEnds) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().set_position({100, 0, 0});
    GameObject* go = GameObject::Create("Item", &parent->transform());
    Transform& t = go->transform();
    t.set_localPosition({1, 2, 3});
    Tweens::LocalMove(t, {4, 5, 6}, 1.0f);
    Tweens::Scale(t, Vector3(0.5f, 2.0f, 1.0f), 0.5f);
    Step(10);
    ExpectNear(t.localPosition(), {4, 5, 6});
    ExpectNear(t.localScale(), {0.5f, 2.0f, 1.0f});

    Tweens::Move(t, {0, 0, 0}, 1.0f);
    Step(10);
    ExpectNear(t.position(), {0, 0, 0});
    // The parent stands at x = 100, so world position 0 means local x = -100. This tells Move
    // apart from LocalMove.
    ExpectNear(t.localPosition(), {-100, 0, 0});
}

TEST_F(TweenTest, AxisMovesLeaveTheOtherAxesToOthers) {
    GameObject* go = GameObject::Create("Camera");
    Transform& t = go->transform();
    t.set_position({1, 2, 3});
    Tweens::MoveX(t, 10.0f, 1.0f);
    Tweens::MoveY(t, -5.0f, 0.5f);
    Tweens::LocalMoveZ(t, 7.0f, 2.0f).SetEase(Ease::Linear);
    Step(10);
    // After 1 s the x and y moves are done, and z is halfway through its 2 s: 3 + (7 - 3) / 2 = 5.
    // If one tween wrote the whole position, it would undo the others. The object has no parent,
    // so local z equals world z.
    ExpectNear(t.position(), {10, -5, 5});
    Step(10);
    ExpectNear(t.position(), {10, -5, 7});
}

TEST_F(TweenTest, RotateModes) {
    GameObject* go = GameObject::Create("Turntable");
    Transform& t = go->transform();

    Tweens::Rotate(t, Vector3(0, 90, 0), 1.0f).SetEase(Ease::Linear);
    Step(5);
    ExpectSameRotation(t.rotation(), Quaternion::Euler(0, 45, 0));
    Step(5);
    ExpectSameRotation(t.rotation(), Quaternion::Euler(0, 90, 0));

    // The short way: from 90 to 0 through 45, not through 180.
    Tweens::Rotate(t, Quaternion::identity(), 1.0f).SetEase(Ease::Linear);
    Step(5);
    ExpectSameRotation(t.rotation(), Quaternion::Euler(0, 45, 0));
    Step(5);
    ExpectSameRotation(t.rotation(), Quaternion::identity());

    t.set_rotation(Quaternion::identity());
    // As a rotation, 720 degrees equals none at all, so two full turns exist only if the angles
    // themselves are interpolated.
    Tweens::Rotate(t, Vector3(0, 720, 0), 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    // A quarter of 720 degrees is 180; the next eighth brings it to 270, an angle that blending
    // two rotations the short way would not reach.
    Step(1, 0.25f);
    ExpectSameRotation(t.rotation(), Quaternion::Euler(0, 180, 0));
    Step(1, 0.125f);
    ExpectSameRotation(t.rotation(), Quaternion::Euler(0, 270, 0));
    Step(5, 0.25f);
    ExpectSameRotation(t.rotation(), Quaternion::identity());

    t.set_rotation(Quaternion::Euler(0, 90, 0));
    Tweens::LocalRotate(t, Vector3(90, 0, 0), 1.0f, RotateMode::LocalAxisAdd);
    Step(10);
    // The added turn is multiplied on the right, so it goes about the object's own x axis as
    // already turned by 90 degrees, not about the parent's.
    ExpectSameRotation(t.localRotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(90, 0, 0));
}

TEST_F(TweenTest, IncrementalRotationKeepsTurning) {
    GameObject* go = GameObject::Create("Wheel");
    Transform& t = go->transform();
    Tweens::Rotate(t, Vector3(0, 90, 0), 1.0f).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    Step(25);
    // Two whole loops and a half make 2.5 * 90 = 225 degrees, so each loop has to start from the
    // end of the one before.
    ExpectSameRotation(t.rotation(), Quaternion::Euler(0, 225, 0));
    Step(5);
    ExpectSameRotation(t.rotation(), Quaternion::Euler(0, 270, 0));
}

TEST_F(TweenTest, LookAtTurnsTowardsAPoint) {
    GameObject* go = GameObject::Create("GarageCamera");
    Transform& t = go->transform();
    t.set_position({0, 0, -10});
    Tweens::LookAt(t, {10, 0, -10}, 0.5f);
    Step(5);
    // The target is a point: seen from (0, 0, -10), the point (10, 0, -10) lies straight along +x.
    ExpectNear(t.forward(), {1, 0, 0});
}

TEST_F(TweenTest, ColourAndFade) {
    Color c = Color::red();
    Tweens::ColorTo([&] { return c; }, [&](Color v) { c = v; }, Color::blue(), 1.0f).SetEase(Ease::Linear);
    Step(5);
    EXPECT_NEAR(c.r, 0.5f, 1e-5f);
    EXPECT_NEAR(c.b, 0.5f, 1e-5f);
    Step(5);
    EXPECT_EQ(c, Color::blue());

    // A fade keeps a tint changed meanwhile and touches only alpha.
    Tweens::Fade([&] { return c; }, [&](Color v) { c = v; }, 0.0f, 1.0f).SetEase(Ease::Linear);
    Step(5);
    // Changing green in mid-fade shows that the setter gets the current colour with a new alpha,
    // not one remembered from the start. The final colour keeps the green.
    c.g = 1.0f;
    Step(5);
    EXPECT_EQ(c, Color(0, 1, 1, 0));

    float volume = 1.0f;
    Tweens::Fade([&] { return volume; }, [&](float v) { volume = v; }, 0.2f, 0.5f);
    Step(5);
    EXPECT_FLOAT_EQ(volume, 0.2f);
}

TEST_F(TweenTest, EndlessYoyoColourLoopWithStepCallbacks) {
    // A lamp: an accumulator swings from clear to the colour change, and every step adds the
    // accumulator's change to the lamp colour.
    Color lamp(0.2f, 0.2f, 0.2f, 1.0f);
    const Color end(1.0f, 0.6f, 0.2f, 1.0f);
    Color acc = Color::clear(), last = Color::clear();
    Tweens::ColorTo([&] { return acc; }, [&](Color v) { acc = v; },
                    Color(end.r - lamp.r, end.g - lamp.g, end.b - lamp.b, end.a - lamp.a), 0.5f)
        .SetLoops(-1, LoopType::Yoyo)
        .OnUpdate([&] {
            // Only the change since the last callback is added, so other changes to the lamp
            // colour would survive. That is why last must be updated after the sum; alpha is left
            // alone.
            lamp = Color(lamp.r + acc.r - last.r, lamp.g + acc.g - last.g, lamp.b + acc.b - last.b, lamp.a);
            last = acc;
        });
    Step(5);
    // The accumulator has reached its end, the difference of 0.8 in red and 0.4 in green, so the
    // lamp shows 0.2 + 0.8 = 1.0 and 0.2 + 0.4 = 0.6.
    EXPECT_NEAR(lamp.r, 1.0f, 1e-5f);
    EXPECT_NEAR(lamp.g, 0.6f, 1e-5f);
    Step(5);
    EXPECT_NEAR(lamp.r, 0.2f, 1e-5f);
    EXPECT_NEAR(lamp.g, 0.2f, 1e-5f);
    // Ten more seconds are twenty loops of 0.5 s, an even number, so the lamp is back at its
    // start. The looser tolerance allows for rounding that builds up over the many additions.
    Step(100);
    EXPECT_NEAR(lamp.r, 0.2f, 1e-4f);
}

// --- Sequences ----------------------------------------------------------------------------------

class TweenSequenceTest : public TweenTest {
protected:
    std::vector<std::string> events;
    float now = 0.0f;  // seconds stepped so far

    // Makes a callback that logs its label with the time in hundredths of a second, such as "A
    // done@100" for 1 s. The clock is read when the callback fires, not when it is made.
    std::function<void()> Note(std::string what) {
        return [this, what] { events.push_back(what + "@" + std::to_string(std::lround(now * 100))); };
    }
    void Run(int frames, float dt) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the update, so an event carries the time at the end of the
            // frame that fires it.
            now += dt;
            Tweens::Update(dt, dt);
        }
    }
};

TEST_F(TweenSequenceTest, AppendJoinInsertIntervalsAndCallbacksPlayInOrder) {
    float x = 0.0f, y = 0.0f;
    float xWhenCStarted = -1.0f;
    TweenSequence seq = Tweens::CreateSequence();
    seq.Append(FloatTo(x, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete(Note("A done")))
        .Join(FloatTo(y, 1.0f, 0.5f).OnStart(Note("B start")).OnComplete(Note("B done")))
        .AppendInterval(0.5f)
        .AppendCallback(Note("callback"))
        .Append(FloatTo(x, 3.0f, 1.0f).SetEase(Ease::Linear).OnStart([&] {
            xWhenCStarted = x;
            Note("C start")();
        }))
        .Insert(0.25f, FloatTo(y, 5.0f, 0.25f).SetDelay(0.5f).OnComplete(Note("D done")))
        .InsertCallback(0.5f, Note("inserted"))
        .OnComplete(Note("sequence done"));
    // A fills 0 to 1 s with B beside it, the interval ends at 1.5 and C at 2.5. D is inserted at
    // 0.25, waits 0.5 and runs 0.25, so it ends at 1.0 and does not lengthen the timeline.
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
    Run(2, 0.25f);
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    Run(4, 0.25f);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(xWhenCStarted, 1.0f) << "C reads its start after A has finished";
    Run(2, 0.25f);
    EXPECT_NEAR(x, 2.0f, 1e-5f);
    Run(2, 0.25f);
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_FLOAT_EQ(y, 5.0f);
    // Events that fall in the same frame come in timeline order, and those due at the same moment
    // in the order they were added: B before the inserted callback at 0.5 s, A before D at 1 s.
    const std::vector<std::string> expected = {"B start@25", "B done@50", "inserted@50", "A done@100",
                                               "D done@100", "callback@150", "C start@150",
                                               "sequence done@250"};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenSequenceTest, TweensInASequenceAreDrivenOnlyByIt) {
    float x = 0.0f;
    Tween inner = FloatTo(x, 1.0f, 1.0f).SetEase(Ease::Linear);
    TweenSequence seq = Tweens::CreateSequence().AppendInterval(1.0f).Append(inner);
    // Appending took inner out of the independently running tweens, so only the sequence counts;
    // otherwise inner would be stepped twice and would ignore the pause.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    seq.Pause();
    Run(10, 0.1f);
    EXPECT_EQ(x, 0.0f);
    seq.Play();
    Run(15, 0.1f);
    EXPECT_NEAR(x, 0.5f, 1e-5f);
}

TEST_F(TweenSequenceTest, ShrinkAfterAPauseThenYoyoBack) {
    GameObject* car = GameObject::Create("Car");
    Transform& t = car->transform();
    int done = 0;
    Tweens::CreateSequence()
        .AppendInterval(0.2f)
        .Append(Tweens::Scale(t, 0.0f, 0.8f).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { ++done; });
    Run(2, 0.1f);
    ExpectNear(t.localScale(), Vector3::one());
    Run(6, 0.1f);
    // At 0.8 s the scaling has run for 0.6 of its 0.8 s, which leaves a scale of 0.25.
    ExpectNear(t.localScale(), {0.25f, 0.25f, 0.25f});
    Run(2, 0.1f);
    ExpectNear(t.localScale(), Vector3::zero());
    Run(4, 0.1f);
    // At 1.4 s the second loop has gone back to 0.6 s on the timeline, halfway through the
    // scaling. The interval then comes last, at full size.
    ExpectNear(t.localScale(), {0.5f, 0.5f, 0.5f});
    Run(6, 0.1f);
    ExpectNear(t.localScale(), Vector3::one());
    EXPECT_EQ(done, 1);
}

TEST_F(TweenSequenceTest, RestartLoopsRewindAndRefireCallbacks) {
    float x = 0.0f;
    TweenSequence seq = Tweens::CreateSequence()
                            .AppendCallback(Note("start"))
                            .Append(FloatTo(x, 2.0f, 0.5f).SetEase(Ease::Linear))
                            .Append(FloatTo(x, 4.0f, 0.5f).SetEase(Ease::Linear))
                            .AppendCallback(Note("end"))
                            .SetLoops(2)
                            .OnStepComplete(Note("loop"));
    Run(5, 0.25f);
    // At 1.25 s the first tween is halfway from 0 to 2. Without a rewind of both tweens it would
    // set out from the 4 left by the first loop.
    EXPECT_NEAR(x, 1.0f, 1e-5f) << "the second loop starts again from the first tween's start";
    Run(3, 0.25f);
    EXPECT_FLOAT_EQ(x, 4.0f);
    // The second loop begins on the frame the first one ends.
    const std::vector<std::string> expected = {"start@25", "end@100", "loop@100", "start@100", "end@200",
                                               "loop@200"};
    EXPECT_EQ(events, expected);
}

TEST_F(TweenSequenceTest, YoyoPlaysCallbacksBackwardsOnce) {
    TweenSequence seq = Tweens::CreateSequence()
                            .AppendCallback(Note("at 0"))
                            .AppendInterval(1.0f)
                            .InsertCallback(0.5f, Note("at half"))
                            .SetLoops(3, LoopType::Yoyo);
    Run(12, 0.25f);
    // The second loop runs backwards from 1 s to 2 s, so it passes the half mark at 1.5 s and zero
    // at 2 s. The third starts at that same zero point and does not fire its callback again.
    const std::vector<std::string> expected = {"at 0@25", "at half@50", "at half@150", "at 0@200", "at half@250"};
    EXPECT_EQ(events, expected);
}

TEST_F(TweenSequenceTest, PrependIntervalPushesEverythingBack) {
    float x = 0.0f;
    TweenSequence seq = Tweens::CreateSequence()
                            .Append(FloatTo(x, 1.0f, 1.0f).SetEase(Ease::Linear))
                            .AppendCallback(Note("end"))
                            .PrependInterval(0.5f);
    // The interval moves the tween to 0.5 to 1.5 s and the callback with it, so both keep their
    // distance.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
    Run(2, 0.25f);
    EXPECT_EQ(x, 0.0f);
    Run(4, 0.25f);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_EQ(events, std::vector<std::string>{"end@150"});
}

TEST_F(TweenSequenceTest, NestedSequenceWithLoops) {
    float x = 0.0f;
    TweenSequence inner = Tweens::CreateSequence()
                              .Append(FloatTo(x, 1.0f, 0.5f).SetEase(Ease::Linear))
                              .SetLoops(2, LoopType::Yoyo)
                              .OnComplete(Note("inner done"));
    TweenSequence outer = Tweens::CreateSequence().AppendInterval(0.5f).Append(inner).OnComplete(Note("outer done"));
    // The inner sequence counts with both its loops, 2 * 0.5 s, after the interval of 0.5 s.
    EXPECT_FLOAT_EQ(outer.Duration(), 1.5f);
    Run(3, 0.25f);
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    Run(1, 0.25f);
    EXPECT_NEAR(x, 1.0f, 1e-5f);
    Run(2, 0.25f);
    EXPECT_NEAR(x, 0.0f, 1e-5f);
    // Both end in the same frame; the inner one reports first because the outer cannot be over
    // before its parts are.
    const std::vector<std::string> expected = {"inner done@150", "outer done@150"};
    EXPECT_EQ(events, expected);
}

TEST_F(TweenSequenceTest, KillByTargetReachesIntoASequence) {
    GameObject* car = GameObject::Create("Car");
    float x = 0.0f;
    int done = 0;
    Tweens::CreateSequence()
        .Append(Tweens::Scale(car->transform(), 0.0f, 1.0f))
        .Join(FloatTo(x, 1.0f, 1.0f))
        .OnComplete([&] { ++done; });
    Run(5, 0.1f);
    Vector3 scaleNow = car->transform().localScale();
    EXPECT_TRUE(Tweens::IsTweening(&car->transform()));
    // Only the scale tween inside the sequence is killed and counted. The sequence itself goes on,
    // finishes x at 1 s and completes.
    EXPECT_EQ(Tweens::Kill(car->transform()), 1);
    EXPECT_FALSE(Tweens::IsTweening(&car->transform()));
    Run(5, 0.1f);
    EXPECT_EQ(car->transform().localScale(), scaleNow);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenSequenceTest, KillingTheSequenceFromItsOwnCallbackStopsIt) {
    float x = 0.0f;
    TweenSequence seq = Tweens::CreateSequence();
    // The callback sits at time 0 and fires in the first update. The kill must take effect within
    // that update, before the tween behind it gets a chance to write x.
    seq.AppendCallback([&] { seq.Kill(); })
        .Append(FloatTo(x, 1.0f, 1.0f))
        .AppendCallback(Note("never"));
    Run(20, 0.1f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenSequenceTest, CompletingASequenceRunsItToTheEnd) {
    float x = 0.0f;
    TweenSequence seq = Tweens::CreateSequence()
                            .Append(FloatTo(x, 1.0f, 1.0f))
                            .AppendCallback(Note("callback"))
                            .Append(FloatTo(x, 2.0f, 1.0f))
                            .OnComplete(Note("done"));
    Run(1, 0.1f);
    seq.Complete();
    EXPECT_EQ(x, 2.0f);
    // Completing plays what is left of the timeline in order, including the callback in between,
    // and the clock has not moved since the first frame.
    const std::vector<std::string> expected = {"callback@10", "done@10"};
    EXPECT_EQ(events, expected);
}

TEST_F(TweenSequenceTest, RefusesTweensThatCannotBePlaced) {
    LogCapture log;
    float x = 0.0f;
    Tween running = FloatTo(x, 1.0f, 1.0f);
    Run(1, 0.1f);
    TweenSequence seq = Tweens::CreateSequence().Append(running);
    EXPECT_EQ(seq.Duration(), 0.0f);
    Tween placed = FloatTo(x, 1.0f, 1.0f);
    TweenSequence first = Tweens::CreateSequence().Append(placed);
    // The tween already belongs to first, so a second owner would have it driven twice.
    seq.Append(placed);
    seq.Append(seq);
    first.Append(Tween());
    EXPECT_EQ(seq.Duration(), 0.0f);
    EXPECT_FLOAT_EQ(first.Duration(), 1.0f);
    // The two are the running tween and the one placed elsewhere; the self-append and the empty
    // tween have messages of their own.
    EXPECT_EQ(log.Count("Tween sequence: a tween that has started, has ended or is in another sequence cannot be added"), 2u);
    EXPECT_TRUE(log.Contains("Tween sequence: cannot add a sequence to itself"));
    EXPECT_TRUE(log.Contains("Tween sequence: cannot add an empty tween"));

    Run(1, 0.1f);
    // The timeline is fixed once first has been stepped, so the interval is refused and the
    // duration stays at 1 s.
    first.AppendInterval(1.0f);
    EXPECT_TRUE(log.Contains("Tween sequence: cannot append an interval once the sequence has started or ended"));
    EXPECT_FLOAT_EQ(first.Duration(), 1.0f);
}

TEST_F(TweenTest, EmptyHandlesAndGettersAreHarmless) {
    LogCapture log;
    // A missing getter leaves nothing to read the start from, so the factory logs an error and
    // returns an empty handle. The chained calls below must then do nothing instead of following a
    // null core.
    Tween empty = Tweens::Float(nullptr, [](float) {}, 1.0f, 1.0f);
    EXPECT_FALSE(empty);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Tweens::Float: the getter and the setter must both be set"));
    empty.SetEase(Ease::InQuad).SetLoops(3).OnComplete([] {});
    empty.Kill();
    empty.Complete();
    EXPECT_FALSE(empty.IsActive());
    EXPECT_EQ(empty.Duration(), 0.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, TimingCannotChangeOnceStarted) {
    LogCapture log;
    float x = 0.0f;
    Tween t = FloatTo(x, 1.0f, 1.0f);
    Step(1);
    t.SetLoops(5);
    // Five loops would have made the duration 5 s; the refused change leaves it at 1.
    EXPECT_EQ(t.Duration(), 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Tween: the loops cannot change once the tween has started or is in a sequence"));
}

}  // namespace
}  // namespace engine
