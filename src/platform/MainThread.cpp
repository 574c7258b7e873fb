/*
 * Holds callbacks from other threads in one locked queue until the main thread drains it. The lock
 * covers only changes to the queue, never a running task, so tasks may call Post themselves.
 */
#include "platform/MainThread.h"

#include <fmt/format.h>

#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "engine/Log.h"

namespace platform {
namespace {

struct DispatchQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
};

DispatchQueue& Queue() {
    static DispatchQueue queue;
    return queue;
}

}  // namespace

void MainThreadDispatcher::Post(std::function<void()> work) {
    // An empty function is dropped here, since calling it in Drain would throw.
    if (!work) return;
    DispatchQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    queue.work.push_back(std::move(work));
}

size_t MainThreadDispatcher::Drain() {
    std::deque<std::function<void()>> batch;
    {
        DispatchQueue& queue = Queue();
        std::lock_guard lock(queue.mutex);
        // Taking the whole queue in one swap fixes the batch: whatever is posted from now on lands
        // in the emptied queue for the next drain.
        batch.swap(queue.work);
    }
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& error) {
            engine::Debug::LogError(fmt::format("A service completion failed: {}", error.what()));
        } catch (...) {
            engine::Debug::LogError("A service completion failed with an unknown error");
        }
    }
    // Tasks that threw are counted too.
    return batch.size();
}

size_t MainThreadDispatcher::PendingCount() {
    DispatchQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    return queue.work.size();
}

void MainThreadDispatcher::Clear() {
    std::deque<std::function<void()>> dropped;
    {
        DispatchQueue& queue = Queue();
        std::lock_guard lock(queue.mutex);
        dropped.swap(queue.work);
    }
    // Destroyed outside the lock: a captured object's destructor may post again.
}

}  // namespace platform
