#pragma once
// Tweens: a value glides from where it is to where it should be over a stretch of time.
//
//   Tweens::Scale(popup.transform(), 0.1f, 0.2f).OnComplete([p] { Destroy(p); });
//   Tweens::CreateSequence().AppendInterval(0.2f).Append(Tweens::Scale(car, 0.0f, 0.8f));
//
// A tween reads its start ("from") value when it starts, that is in the first update after its
// delay has passed, not when it is created: until then it leaves its target alone. The frame
// loop drives every tween once per frame through Tweens::Update; tweens created during that
// update (for example in an OnComplete) take their first step in the next one.
//
// Game-time tweens run on the engine's scaled delta times Tweens::timeScale; SetUpdate(true)
// makes a tween run on real time, so it goes on while the game is frozen.
//
// A tween on a transform (whose target is that transform, not its GameObject), or one given an
// owner or a target object, ends silently (no callbacks) once that object is destroyed, so a
// tween never writes into freed memory. Everything here runs on the main thread.
//
// Handles are cheap to copy and may outlive their tween: on a finished, killed or empty handle
// every call does nothing and the queries read "not active".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine {

class Object;
class Transform;

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic,
    InBounce, OutBounce, InOutBounce,
};

// Restart jumps back to the start for every loop; Yoyo plays every second loop backwards;
// Incremental starts every loop where the previous one ended (a value tween keeps climbing;
// a sequence, having no single value to carry on, replays like Restart).
enum class LoopType { Restart, Yoyo, Incremental };

// Fast turns the shortest way to the end rotation. FastBeyond360 interpolates the Euler angles
// themselves, so (0, 720, 0) spins twice. LocalAxisAdd adds the given angles about the
// object's own axes (always relative to the start rotation).
enum class RotateMode { Fast, FastBeyond360, LocalAxisAdd };

// The easing curve at t (0 at t = 0, 1 at t = 1; Back and Elastic overshoot in between).
float EvaluateEase(Ease ease, float t);

namespace detail {
struct TweenCore;
}

// Settings, callbacks and controls shared by single tweens and sequences. Setters return the
// handle so that calls chain. Delay, loops and relative mode are fixed once the tween has
// started or has been placed in a sequence; a later change is logged and ignored.
template <class Self>
class TweenControls {
public:
    // Tweens default to OutQuad; sequences to Linear (a sequence's ease reshapes its timeline).
    Self& SetEase(Ease ease);
    Self& SetDelay(float seconds);
    // count -1 loops endlessly; 0 counts as 1. An endless tween never completes.
    Self& SetLoops(int count, LoopType type = LoopType::Restart);
    // true: runs on real time, ignoring both the engine's and the tweens' time scale.
    Self& SetUpdate(bool unscaledTime);
    // The end value is an offset from the start value.
    Self& SetRelative(bool relative = true);
    // Tags used by Tweens::Kill / IsTweening. A target object also bounds the tween's life.
    Self& SetId(std::string id);
    Self& SetTarget(const Object* target);

    Self& OnStart(std::function<void()> fn);         // once, when the delay has passed
    Self& OnUpdate(std::function<void()> fn);        // after every step that wrote the value
    Self& OnStepComplete(std::function<void()> fn);  // at the end of every loop
    Self& OnComplete(std::function<void()> fn);      // once, at the end of the last loop
    // Once, when it ends: completed, killed or completed by a kill; not when its target is
    // destroyed or on Tweens::Clear.
    Self& OnKill(std::function<void()> fn);

    // complete = true first jumps to the end and fires OnComplete (not for endless tweens).
    void Kill(bool complete = false) const;
    // Jumps to the end, fires OnComplete and ends the tween. Endless tweens cannot complete.
    void Complete() const;
    void Pause() const;
    void Play() const;

    bool IsActive() const;   // neither finished nor killed
    bool IsPlaying() const;  // active and not paused (also while waiting out its delay)
    bool IsComplete() const;
    // Seconds played since the delay passed (includeLoops false: within the current loop).
    float Elapsed(bool includeLoops = true) const;
    // Length of one loop, or of all loops (infinite for an endless tween).
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const;

    explicit operator bool() const { return core_ != nullptr; }
    void reset() { core_.reset(); }

    // For the library itself (placing tweens in sequences) and for tests of tween lifetimes.
    const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

protected:
    TweenControls() = default;
    explicit TweenControls(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
    Self& self() { return static_cast<Self&>(*this); }

    std::shared_ptr<detail::TweenCore> core_;
};

class Tween : public TweenControls<Tween> {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : TweenControls(std::move(core)) {}
};

// A timeline of tweens, pauses and callbacks that plays as one tween. A tween placed in a
// sequence is driven by the sequence only (its own time base, pause and play are unused) and
// must not have started yet; an endless tween counts as one loop there. The layout is fixed
// once the sequence has started.
class TweenSequence : public TweenControls<TweenSequence> {
public:
    TweenSequence() = default;
    explicit TweenSequence(std::shared_ptr<detail::TweenCore> core) : TweenControls(std::move(core)) {}
    operator Tween() const { return Tween(core_); }

    // At the current end of the sequence.
    TweenSequence& Append(const Tween& tween);
    // At the start of the tween, interval or callback added last.
    TweenSequence& Join(const Tween& tween);
    TweenSequence& Insert(float atSeconds, const Tween& tween);
    TweenSequence& AppendInterval(float seconds);
    // Pushes everything placed so far back by this much.
    TweenSequence& PrependInterval(float seconds);
    TweenSequence& AppendCallback(std::function<void()> fn);
    TweenSequence& InsertCallback(float atSeconds, std::function<void()> fn);
};

extern template class TweenControls<Tween>;
extern template class TweenControls<TweenSequence>;

namespace Tweens {

// Multiplies the delta of every game-time tween (not of SetUpdate(true) ones). Negative reads as 0.
inline float timeScale = 1.0f;

using FloatGetter = std::function<float()>;
using FloatSetter = std::function<void(float)>;

// Transforms: the tween's target is the transform and it ends with it.
Tween Move(Transform& t, Vector3 to, float duration);
Tween LocalMove(Transform& t, Vector3 to, float duration);
Tween MoveX(Transform& t, float to, float duration);
Tween MoveY(Transform& t, float to, float duration);
Tween MoveZ(Transform& t, float to, float duration);
Tween LocalMoveX(Transform& t, float to, float duration);
Tween LocalMoveY(Transform& t, float to, float duration);
Tween LocalMoveZ(Transform& t, float to, float duration);
Tween Rotate(Transform& t, Vector3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
Tween Rotate(Transform& t, Quaternion to, float duration);
Tween LocalRotate(Transform& t, Vector3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& t, Quaternion to, float duration);
// Turns the transform to face a world point (seen from where it stands when the tween starts).
Tween LookAt(Transform& t, Vector3 worldPoint, float duration, Vector3 up = Vector3::up());
Tween Scale(Transform& t, Vector3 to, float duration);
Tween Scale(Transform& t, float uniform, float duration);

// Any value behind a getter and a setter. An owner, when given, is the tween's target and
// bounds its life. An empty getter or setter is logged and gives an empty handle.
Tween Float(FloatGetter getter, FloatSetter setter, float to, float duration, const Object* owner = nullptr);
Tween Vector3To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                float duration, const Object* owner = nullptr);
Tween ColorTo(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration,
              const Object* owner = nullptr);
// Alpha only: a volume, a canvas group's alpha, or the alpha channel of a colour.
Tween Fade(FloatGetter getter, FloatSetter setter, float to, float duration, const Object* owner = nullptr);
Tween Fade(std::function<Color()> getter, std::function<void(Color)> setter, float alpha, float duration,
           const Object* owner = nullptr);
// A delayed call: a tween that changes nothing and calls `callback` when it completes.
Tween Delay(float seconds, std::function<void()> callback);

TweenSequence CreateSequence();

// Called by the frame loop once per frame with the engine's scaled and real deltas.
void Update(float scaledDelta, float unscaledDelta);

// Each returns how many tweens it ended. Kill by target also reaches tweens inside sequences.
int Kill(const Object* target, bool complete = false);
int Kill(const Object& target, bool complete = false);
int Kill(std::string_view id, bool complete = false);
// Without complete no OnComplete fires; with it, every tween that can complete does first.
int KillAll(bool complete = false);

bool IsTweening(const Object* target);
bool IsTweening(std::string_view id);
// Running top-level tweens and sequences, including those created but not yet stepped.
int ActiveCount();
// Drops every tween without callbacks (teardown and tests).
void Clear();

}  // namespace Tweens

}  // namespace engine
