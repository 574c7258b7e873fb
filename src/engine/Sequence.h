#pragma once
// Timed sequences: C++20 coroutines that read like the steps they carry out.
//
//   Sequence LevelController::SpawnAfterLoad() {
//       co_await Wait(0.5f);          // game time; also WaitRealtime, NextFrame, EndOfFrame, WaitUntil
//       SpawnCar(startPointPos);
//   }
//   StartSequence(SpawnAfterLoad());
//
// A sequence runs at once up to its first wait. It belongs to the component that started it:
// it ends when that component is destroyed and stops when its object is deactivated.
// A sequence may co_await another Sequence, which then runs to its end first.

#include <coroutine>
#include <functional>
#include <utility>

namespace engine {

class Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;  // the sequence waiting for this one, if any
        bool finished = false;
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept { finished = true; }
        void unhandled_exception() noexcept;
    };

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // Awaiting a sequence runs it as a child of the current one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

// What a suspended sequence is waiting for.
enum class WaitKind { None, GameTime, RealTime, NextFrame, EndOfFrame, Until };

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Waits this many seconds of game time (frozen while the time scale is 0).
inline WaitAwaiter Wait(float seconds) { return {WaitKind::GameTime, seconds, {}}; }
// Waits this many seconds of real time (runs while the game is frozen).
inline WaitAwaiter WaitRealtime(float seconds) { return {WaitKind::RealTime, seconds, {}}; }
// Resumes in the next frame, after Update.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0, {}}; }
// Resumes at the end of this frame, after drawing.
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
// Resumes in the first later frame in which the predicate holds.
inline WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {WaitKind::Until, 0, std::move(predicate)};
}

}  // namespace engine
