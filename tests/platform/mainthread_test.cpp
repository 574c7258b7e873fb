/*
 * Checks the queue that carries work from other threads to the frame loop. Post adds a task, and
 * Drain runs what is queued on the thread that calls it and returns how many tasks it took. A
 * drain leaves tasks posted while it runs for the next one, and a task that throws is logged
 * without stopping those behind it. Clear empties the queue and runs nothing.
 */
#include "platform/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace platform {
namespace {

class MainThreadDispatcherTest : public ::testing::Test {
protected:
    // The queue is static. Tasks left from elsewhere would upset the counts, and tasks left by a
    // test would refer to its dead locals.
    void SetUp() override { MainThreadDispatcher::Clear(); }
    void TearDown() override { MainThreadDispatcher::Clear(); }
};

TEST_F(MainThreadDispatcherTest, PostedWorkRunsOnlyOnDrainAndInOrder) {
    std::vector<int> ran;
    // The number is captured by value because the loop has moved on by the time a task runs.
    for (int i = 0; i < 5; ++i) MainThreadDispatcher::Post([&ran, i] { ran.push_back(i); });

    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(MainThreadDispatcher::PendingCount(), 5u);

    EXPECT_EQ(MainThreadDispatcher::Drain(), 5u);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(MainThreadDispatcher::Drain(), 0u);
    EXPECT_EQ(ran.size(), 5u);
}

TEST_F(MainThreadDispatcherTest, WorkPostedDuringADrainWaitsForTheNextOne) {
    int runs = 0;
    // A completion that schedules a follow-up must not keep one frame's drain going.
    std::function<void()> again = [&] {
        ++runs;
        // Each run queues the next, so a drain that also took new tasks would never return.
        MainThreadDispatcher::Post(again);
    };
    MainThreadDispatcher::Post(again);

    EXPECT_EQ(MainThreadDispatcher::Drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(MainThreadDispatcher::Drain(), 1u);
    EXPECT_EQ(runs, 2);
    // One copy is still queued here and refers to locals of this test, so it must be dropped
    // before they go.
    MainThreadDispatcher::Clear();
    EXPECT_EQ(MainThreadDispatcher::Drain(), 0u);
}

TEST_F(MainThreadDispatcherTest, AFailingTaskIsLoggedAndTheRestStillRun) {
    engine::LogCapture capture;
    std::vector<int> ran;
    MainThreadDispatcher::Post([&] { ran.push_back(1); });
    MainThreadDispatcher::Post([] { throw std::runtime_error("fetch task broke"); });
    MainThreadDispatcher::Post([&] { ran.push_back(3); });

    // The task that threw counts as taken: three tasks, though only two added a number.
    EXPECT_EQ(MainThreadDispatcher::Drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "A service completion failed: fetch task broke"));
}

TEST_F(MainThreadDispatcherTest, ClearDropsQueuedWorkUnrun) {
    bool ran = false;
    MainThreadDispatcher::Post([&] { ran = true; });
    MainThreadDispatcher::Clear();
    EXPECT_EQ(MainThreadDispatcher::Drain(), 0u);
    EXPECT_FALSE(ran);
}

// Several service threads post while the frame loop keeps draining: every task runs
// exactly once, on the draining thread, and each thread's tasks keep their order.
TEST_F(MainThreadDispatcherTest, WorkFromSeveralThreadsRunsOnTheDrainingThreadInPostOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    const std::thread::id mainThread = std::this_thread::get_id();

    std::vector<std::vector<int>> seen(kThreads);
    // A plain int and plain vectors will do, since the tasks that write them should run on the
    // draining thread alone. The finished count is written by the posters themselves and so is
    // atomic.
    int offMainThread = 0;
    std::atomic<int> finishedThreads{0};

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // A task may run after its poster's loop has ended, so it copies t and i. What it
                // holds by reference belongs to the test, which outlives the queue's work.
                MainThreadDispatcher::Post([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMainThread;
                    seen[static_cast<size_t>(t)].push_back(i);
                });
            }
            // Raised after the thread's last Post, so once the count reaches 4 every task has been
            // queued, though perhaps not yet drained.
            finishedThreads.fetch_add(1);
        });
    }
    size_t total = 0;
    while (finishedThreads.load() < kThreads) total += MainThreadDispatcher::Drain();
    for (auto& poster : posters) poster.join();
    // Threads may post between the loop's last drain and its last check, so one more drain is
    // needed to reach 4 * 500 = 2000.
    total += MainThreadDispatcher::Drain();

    EXPECT_EQ(total, static_cast<size_t>(kThreads * kPerThread));
    EXPECT_EQ(offMainThread, 0);
    for (int t = 0; t < kThreads; ++t) {
        const auto& order = seen[static_cast<size_t>(t)];
        ASSERT_EQ(order.size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(order[static_cast<size_t>(i)], i) << "thread " << t;
    }
}

}  // namespace
}  // namespace platform
