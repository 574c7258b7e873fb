/*
 * Checks coroutine-based timed sequences and delayed calls that components run, against a
 * TestWorld that moves time on by frames or by seconds. The small coroutines write progress
 * numbers into variables owned by the test, so a check between two steps shows how far a sequence
 * has run. Tests start work on a Host component, advance the world, then read these markers and
 * the engine's counts. Because the coroutines keep references, the variables must outlive their
 * last resumption.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Sequence.h"
#include "engine/Time.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

struct Host : Component {};

Sequence WaitGame(int& steps, float seconds) {
    steps = 1;
    co_await Wait(seconds);
    steps = 2;
}

Sequence WaitReal(int& steps, float seconds) {
    steps = 1;
    co_await WaitRealtime(seconds);
    steps = 2;
}

Sequence Child(std::vector<int>& out) {
    out.push_back(2);
    co_await NextFrame();
    out.push_back(3);
}

Sequence Parent(std::vector<int>& out) {
    out.push_back(1);
    co_await Child(out);
    out.push_back(4);
}

}  // namespace

TEST(Sequences, RunAtOnceToTheFirstWait) {
    TestWorld world;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    int steps = 0;
    host->StartSequence(WaitGame(steps, 1.0f));
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(Engine::RunningSequenceCount(), 1u);
}

TEST(Sequences, GameTimeWaitFreezesAtTimeScaleZeroWhileRealTimeWaitRuns) {
    TestWorld world;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    int game = 0, real = 0;
    host->StartSequence(WaitGame(game, 1.0f));
    host->StartSequence(WaitReal(real, 1.0f));
    Time::timeScale = 0.0f;
    // Step moves real time by 2 s while game time stands still, so only the realtime wait of 1 s
    // can end.
    world.Step(2.0f);
    EXPECT_EQ(game, 1);
    EXPECT_EQ(real, 2);
    Time::timeScale = 1.0f;
    world.Step(0.95f);
    EXPECT_EQ(game, 1);
    // Game time is now 0.95 + 0.1 = 1.05 s, just past the wait; the 2 s spent at scale zero must
    // not count.
    world.Step(0.1f);
    EXPECT_EQ(game, 2);
}

TEST(Sequences, OneSecondWaitEndsInTheSixtiethFrame) {
    TestWorld world;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    int steps = 0;
    host->StartSequence(WaitGame(steps, 1.0f));
    // The wait must end neither a frame early nor a frame late, even though sixty float steps need
    // not sum to exactly 1.
    world.Frames(59);
    EXPECT_EQ(steps, 1);
    world.Frame();
    EXPECT_EQ(steps, 2);
}

TEST(Sequences, AwaitingAChildRunsItToItsEnd) {
    TestWorld world;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    std::vector<int> out;
    host->StartSequence(Parent(out));
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
    world.Frame();
    // One frame resumes the child, which adds 3 and ends; control returns to the parent at once,
    // so 4 lands in that same frame.
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 4}));
    world.Frame();
    EXPECT_EQ(Engine::RunningSequenceCount(), 0u);
}

TEST(Sequences, EndWithTheirObjectAndStopWhenItIsDeactivated) {
    TestWorld world;
    auto* a = GameObject::Create("A");
    auto* hostA = a->AddComponent<Host>();
    auto* b = GameObject::Create("B");
    auto* hostB = b->AddComponent<Host>();
    int sa = 0, sb = 0;
    hostA->StartSequence(WaitGame(sa, 0.5f));
    hostB->StartSequence(WaitGame(sb, 0.5f));
    Destroy(a);
    b->SetActive(false);
    world.Step(1.0f);
    // Reactivating B shows that deactivation ended its sequence rather than pausing it: another
    // full second passes and sb stays 1.
    b->SetActive(true);
    world.Step(1.0f);
    EXPECT_EQ(sa, 1);
    EXPECT_EQ(sb, 1);
    EXPECT_EQ(Engine::RunningSequenceCount(), 0u);
}

TEST(Sequences, StopOneAndStopAll) {
    TestWorld world;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    int s1 = 0, s2 = 0, s3 = 0;
    SequenceHandle h1 = host->StartSequence(WaitGame(s1, 0.1f));
    host->StartSequence(WaitGame(s2, 0.1f));
    host->StopSequence(h1);
    world.Step(0.2f);
    EXPECT_EQ(s1, 1);
    EXPECT_EQ(s2, 2);
    host->StartSequence(WaitGame(s3, 0.1f));
    host->StopAllSequences();
    world.Step(0.2f);
    EXPECT_EQ(s3, 1);
}

TEST(Sequences, WaitUntilAndEndOfFrame) {
    TestWorld world;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    bool flag = false;
    int phase = 0;
    // The lambda captures nothing and takes its state as parameters, because a coroutine frame
    // keeps parameters but only points at the closure's captures.
    auto seq = [](bool& f, int& p) -> Sequence {
        co_await WaitUntil([&f] { return f; });
        p = 1;
        co_await EndOfFrame();
        p = 2;
    };
    host->StartSequence(seq(flag, phase));
    world.Frames(5);
    EXPECT_EQ(phase, 0);
    flag = true;
    world.Frame();
    EXPECT_EQ(phase, 2);  // the end of frame comes within the same frame
}

TEST(Sequences, AFailingSequenceIsLoggedAndEnds) {
    TestWorld world;
    LogCapture capture;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    auto bad = []() -> Sequence {
        // The wait moves the throw into a later frame, outside StartSequence, and the exception
        // must not escape from there.
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    host->StartSequence(bad());
    world.Frames(2);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "A timed sequence failed: boom"));
    EXPECT_EQ(Engine::RunningSequenceCount(), 0u);
}

TEST(Invokes, FireOnceAfterTheirDelayAndCancelByName) {
    TestWorld world;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    int started = 0, shown = 0;
    host->Invoke([&] { ++started; }, 1.5f, "StartLevel");
    host->Invoke([&] { ++shown; }, 1.0f, "ShowRevive");
    EXPECT_TRUE(host->IsInvoking("StartLevel"));
    host->CancelInvoke("ShowRevive");
    world.Step(1.45f);
    EXPECT_EQ(started, 0);
    world.Step(0.1f);
    EXPECT_EQ(started, 1);
    world.Step(2.0f);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(host->IsInvoking());
}

TEST(Invokes, PendingCallsDieWithTheirObject) {
    TestWorld world;
    auto* go = GameObject::Create("H");
    auto* host = go->AddComponent<Host>();
    int calls = 0;
    host->Invoke([&] { ++calls; }, 0.5f);
    host->InvokeRepeating([&] { ++calls; }, 0.1f, 0.1f);
    // Destroy comes before either call is due, so both the one-shot and the repeating call must be
    // dropped unfired.
    Destroy(go);
    world.Step(1.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Engine::PendingInvokeCount(), 0u);
}

TEST(Invokes, RepeatingCallsKeepTheirRhythm) {
    TestWorld world;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    int calls = 0;
    host->InvokeRepeating([&] { ++calls; }, 0.5f, 0.25f);
    // The sixth call would be due at 1.75; the extra 0.01 keeps the fifth clear of rounding.
    world.Step(1.51f);  // at 0.5, 0.75, 1.0, 1.25, 1.5
    EXPECT_EQ(calls, 5);
}
