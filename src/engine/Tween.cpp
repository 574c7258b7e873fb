/*
 * Animates values over time: a core maps elapsed seconds to a loop and a place in it, eases that
 * into a factor and writes the result through a setter. Creators bind a core to its object and
 * park it in a joining list; Tweens::Update takes it into the running list, moves it on by the
 * frame's delta and releases it once it has ended. Sequences are cores too, and drive their
 * children through the same SeekTo, so a nested tween is skipped by the manager. Killing merely
 * marks a core; its callbacks and accessors are dropped later, outside of any callback.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"

namespace engine {

// --- Easing ------------------------------------------------------------------------------------

namespace {

// Four parabolas joined end to end, each later one with its lowest point at the constant added to
// it. They meet at 1: for t = 1 / 2.75 the first gives 1, and the second, shifted to -0.5 / 2.75,
// gives 0.25 + 0.75 = 1.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

}  // namespace

// Input outside 0 to 1 is held at the ends, but in between the Back and Elastic curves go below 0
// or above 1, so callers must cope with a factor outside that range.
float EvaluateEase(Ease ease, float t) {
    // The ends are exact for every curve, so a finished tween lands exactly on its end value.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    constexpr float PI = Mathf::PI;
    constexpr float c1 = 1.70158f;
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1.0f;
    constexpr float c4 = 2.0f * PI / 3.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * PI / 2.0f);
        case Ease::OutSine: return std::sin(t * PI / 2.0f);
        case Ease::InOutSine: return -(std::cos(PI * t) - 1.0f) / 2.0f;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1.0f - std::pow(1.0f - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
        // At t = 0 this formula gives 2^-10, about 0.001, and not 0. The early returns above
        // supply the exact ends.
        case Ease::InExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                            : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                            : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
        case Ease::InElastic: return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * c4);
        case Ease::OutElastic: return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
        // The other bounces are OutBounce mirrored. InOutBounce at t = 0.25 takes (1 -
        // OutBounce(0.5)) / 2 = (1 - 0.765625) / 2, about 0.117.
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // An ease value that matches no case plays linearly.
    return t;
}

// --- Cores ---------------------------------------------------------------------------------------

namespace detail {

namespace {

// Frame deltas are floats summed in double; this much slack lets ten steps of 0.1 s finish a
// one-second tween on the tenth step whatever the rounding.
constexpr double kSlack = 1e-6;
// More loop ends than this in a single step (a tiny loop and a huge delta) are not replayed
// one by one: the step jumps ahead, keeping the direction of play.
constexpr int64_t kMaxLoopsPerStep = 64;

using Callback = std::function<void()>;

// Callbacks running right now. Nothing is released while one runs (a callback may kill, clear
// or complete anything, including the tween that called it), and Update may not be re-entered.
int firingDepth = 0;

// Counts in the constructor and back in the destructor, so the depth is right again even when a
// callback throws. A copy would count down twice, hence the deleted copying.
struct FiringScope {
    FiringScope() { ++firingDepth; }
    ~FiringScope() { --firingDepth; }
    FiringScope(const FiringScope&) = delete;
    FiringScope& operator=(const FiringScope&) = delete;
};

// Calls through a copy, so the callback may replace or drop itself.
void Fire(const Callback& fn) {
    if (!fn) return;
    Callback copy = fn;
    FiringScope scope;
    copy();
}

// The loop index starts at 0. A finished placement names the last loop at its full length, not the
// next loop at 0, so the end value is what gets drawn.
struct Placement {
    int64_t loop = 0;
    double pos = 0;  // seconds into that loop
    bool finished = false;
};

// Where `t` seconds of play (after the delay) fall, given one loop's length and a loop count
// (-1: endless).
Placement Locate(double t, double length, int loops) {
    // With loops of 2 s played 3 times, t = 5 gives loop 2 at 1 s, and t = 6 gives loop 2 at 2 s,
    // finished.
    Placement p;
    // Tested before the division below, so a finite tween of no length finishes at once instead of
    // dividing by zero.
    if (loops >= 0 && t + kSlack >= length * loops) {
        p.loop = std::max(loops - 1, 0);
        p.pos = length;
        p.finished = true;
        return p;
    }
    if (length <= 0.0) return p;  // an endless loop of no length sits at its end
    double q = std::floor(t / length);
    p.loop = static_cast<int64_t>(q);
    p.pos = t - q * length;
    // A place within the slack of a loop's end counts as the start of the next loop, in line with
    // the slack in the finish test. For 1 s loops, t = 0.9999999 becomes loop 1 at 0.
    if (p.pos + kSlack >= length) {
        ++p.loop;
        p.pos = 0.0;
    }
    if (p.pos < 0.0) p.pos = 0.0;
    return p;
}

}  // namespace

// Settings and playback state common to all kinds of tween. A kind supplies Begin and Render, or
// replaces SeekTo altogether as SequenceCore does. Handles share ownership with the manager, so a
// core can outlive its place in the manager's lists; `killed` is what tells that it has ended.
struct TweenCore {
    virtual ~TweenCore() = default;

    // Settings.
    Ease ease = Ease::OutQuad;
    double duration = 0.0;  // one loop
    // Spent once before the first loop, not before each loop.
    double delay = 0.0;
    // -1 plays endlessly; SetLoops keeps the count at -1 or at 1 and above.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool relative = false;
    std::string id;
    const Object* target = nullptr;  // compared only, never dereferenced
    // One life token for each bound object. The tween ends without callbacks as soon as one of
    // them is empty or reads false.
    std::vector<std::shared_ptr<bool>> lives;
    Callback onStart, onUpdate, onStepComplete, onComplete, onKill;

    // State.
    bool started = false;
    bool paused = false;
    bool killed = false;
    // Set before the completion callbacks run and not reset afterwards, so OnComplete fires once
    // even if a looping sequence takes the tween back and to its end again.
    bool completeFired = false;
    // Once this is set, the manager leaves the tween alone, an endless loop count plays as one,
    // and delay, loops and relative mode can no longer be changed.
    TweenCore* parent = nullptr;  // the sequence that drives it
    double elapsed = 0.0;         // since creation, delay included
    int64_t loop = 0;
    double loopPos = 0.0;

    bool nested() const { return parent != nullptr; }
    // A tween without tokens is bound to nothing and does not count as gone.
    bool TargetGone() const {
        for (const auto& life : lives)
            if (!life || !*life) return true;
        return false;
    }
    // Loops as played: inside a sequence an endless tween plays once.
    int PlayedLoops() const { return nested() && loops < 0 ? 1 : loops; }
    // The full length with the delay: 1 s of delay and 3 loops of 2 s span 7 s. Endless tweens
    // outside a sequence give infinity, so check PlayedLoops before seeking to it.
    double Span() const {
        int n = PlayedLoops();
        return n < 0 ? std::numeric_limits<double>::infinity() : delay + duration * n;
    }
    // The ease factor for a place in a loop, with yoyo loops played backwards.
    float EasedAt(int64_t atLoop, double pos) const {
        // A tween of no length is taken to be at its end, so its first step writes the end value
        // and nothing divides by zero.
        double fraction = duration > 0.0 ? pos / duration : 1.0;
        // Flipped before easing, so the way back retraces the same curve: 0.5 s into a 2 s loop,
        // the fraction 0.25 becomes 0.75 in loop 1.
        if (loopType == LoopType::Yoyo && (atLoop % 2) == 1) fraction = 1.0 - fraction;
        return EvaluateEase(ease, static_cast<float>(fraction));
    }
    // Loops completed before `atLoop` whose change an incremental tween carries on.
    float CarriedLoops(int64_t atLoop) const {
        // Halfway through the third loop (index 2) of a linear tween the factor is 2 + 0.5, so the
        // value stands 2.5 changes away from the start.
        return loopType == LoopType::Incremental ? static_cast<float>(atLoop) : 0.0f;
    }

    // Reads the start value.
    virtual void Begin() {}
    // Writes the value for a place in a loop.
    virtual void Render(int64_t atLoop, double pos) {}
    // Moves to `e` seconds since creation, firing what lies on the way.
    virtual void SeekTo(double e);
    virtual void KillChildren(bool silent) {}
    // Drops everything the tween holds on to once the manager no longer runs it.
    virtual void Release() {
        // A callback may capture a handle to its own tween, which makes a ring of owners; dropping
        // the callbacks breaks it so that the core can be freed.
        onStart = onUpdate = onStepComplete = onComplete = onKill = nullptr;
    }
    // A plain tween has no children to search; SequenceCore overrides this and Has.
    virtual bool FindAndKill(const Object* tgt, std::string_view tag, bool complete, int& count) { return false; }
    virtual bool Has(const Object* tgt, std::string_view tag) const { return false; }
};

void KillCore(TweenCore& core, bool complete, bool silent = false);

// Takes an absolute time, not a step, so a sequence can also move its children backwards. The
// value is written first, then come OnUpdate, OnStepComplete and OnComplete. A callback may kill
// the tween, so `killed` is tested before going on to the next stage.
void TweenCore::SeekTo(double e) {
    e = std::max(e, 0.0);
    // A parent's playhead runs on past the child's end. Capping the time there makes later calls
    // equal to `elapsed`, so the next test returns and the finished child stops writing its value.
    if (nested()) e = std::min(e, Span());
    if (started && e == elapsed) return;
    // Tested before the accessors are used, since they reach into the target. The kill is silent,
    // so no OnKill runs for an object that is gone.
    if (TargetGone()) {
        KillCore(*this, false, true);
        return;
    }
    elapsed = e;
    if (!started) {
        // During the delay nothing is read or written; Begin then finds the value as it stands
        // when the delay is over, not when the tween was created.
        if (e + kSlack < delay) return;
        started = true;
        // The start value is read before OnStart fires, so a change that OnStart makes to the
        // value does not shift the start.
        Begin();
        Fire(onStart);
        if (killed) return;
    }
    Placement p = Locate(std::max(0.0, e - delay), duration, PlayedLoops());
    Render(p.loop, p.pos);
    // The final loop end is not among these, because Locate keeps a finished tween on its last
    // loop; the block at the bottom reports it. A step from 0.5 s to 3.2 s over 3 loops of 1 s
    // crosses 2 here and reports the third there. Seeking back crosses none.
    int64_t crossed = std::min(std::max<int64_t>(p.loop - loop, 0), kMaxLoopsPerStep);
    loop = p.loop;
    loopPos = p.pos;
    Fire(onUpdate);
    for (int64_t i = 0; i < crossed && !killed; ++i) Fire(onStepComplete);
    if (killed) return;
    if (p.finished && !completeFired) {
        completeFired = true;
        Fire(onStepComplete);
        if (killed) return;
        Fire(onComplete);
    }
}

// Ends a tween once; further calls return at once. A silent kill, or one whose target is gone,
// fires nothing, also for the children. With `complete` the tween first jumps to its end,
// otherwise its value stays where it is. The core remains in the manager's list, merely marked,
// until an update or Clear releases it.
void KillCore(TweenCore& core, bool complete, bool silent) {
    if (core.killed) return;
    if (silent || core.TargetGone()) {
        core.killed = true;
        core.KillChildren(true);
        return;
    }
    // An endless tween has no end to jump to and a completed one has nothing left to fire, so both
    // go straight on to the plain kill.
    if (complete && core.PlayedLoops() >= 0 && !core.completeFired) {
        // Jumping to the end may itself end the tween (a callback, a destroyed target).
        core.SeekTo(core.Span());
        if (core.killed) return;
    }
    // Marked before the callbacks, so an OnKill that kills the same tween again returns at the top
    // instead of recursing. The children's OnKill run before the sequence's own.
    core.killed = true;
    core.KillChildren(false);
    Fire(core.onKill);
}

namespace {

// --- Values --------------------------------------------------------------------------------------

float Add(float a, float b) { return a + b; }
float Sub(float a, float b) { return a - b; }
float Mul(float a, float s) { return a * s; }
Vector3 Add(Vector3 a, Vector3 b) { return a + b; }
Vector3 Sub(Vector3 a, Vector3 b) { return a - b; }
Vector3 Mul(Vector3 a, float s) { return a * s; }
// Worked out channel by channel, alpha included, and not clamped, because a change may be
// negative: fading from 1 to 0.25 needs -0.75.
Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
Color Sub(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
Color Mul(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }

// Moves a value of any type that has Add, Sub and Mul above from what the getter returns at the
// start to `end`.
template <class T>
struct ValueCore final : TweenCore {
    std::function<T()> get;
    std::function<void(T)> set;
    // The value to reach or, in relative mode, the amount to add.
    T end{};
    T from{};
    T change{};

    void Begin() override {
        // The getter is read just this once, so what others write to the value meanwhile is
        // overwritten at the next step. Going from 4 to 10 makes the change 6, and a factor of 0.5
        // writes 7; in relative mode the change is 10 and the same factor writes 9.
        from = get();
        change = relative ? end : Sub(end, from);
    }
    void Render(int64_t atLoop, double pos) override {
        float k = CarriedLoops(atLoop) + EasedAt(atLoop, pos);
        // from + (end - from) need not round back to end; the end itself is what was asked for.
        if (k == 1.0f && !relative) set(end);
        else set(Add(from, Mul(change, k)));
    }
    void Release() override {
        TweenCore::Release();
        get = nullptr;
        set = nullptr;
    }
};

// Rotations turn about one axis: the shortest way from the start to the end rotation, or the
// Euler angles themselves (beyond 360, or added about the object's own axes).
struct RotationCore final : TweenCore {
    std::function<Quaternion()> get;
    std::function<void(Quaternion)> set;
    RotateMode mode = RotateMode::Fast;
    bool endIsQuaternion = false;
    Quaternion endRotation;
    Vector3 endEuler;
    bool lookAt = false;
    Vector3 lookPoint, lookUp;
    std::function<Vector3()> position;  // where a look-at tween stands when it starts

    Quaternion from;
    Vector3 fromEuler, changeEuler;  // Euler modes
    Vector3 axis = Vector3::up();    // Fast: the turn from start to end
    float angle = 0.0f;

    void Begin() override {
        from = get();
        // Angles are treated as plain numbers here, so 0 to 720 makes two full turns. As
        // quaternions both ends would be the same rotation and nothing would move.
        if (mode == RotateMode::FastBeyond360) {
            fromEuler = from.eulerAngles();
            changeEuler = relative ? endEuler : endEuler - fromEuler;
            return;
        }
        // The angles are an addition by their nature, so relative mode makes no difference.
        if (mode == RotateMode::LocalAxisAdd) {
            changeEuler = endEuler;
            return;
        }
        Quaternion to;
        if (lookAt) {
            // The direction is taken from where the object stands now, at the start of the tween,
            // and not followed if the object moves during the turn.
            Vector3 dir = lookPoint - position();
            // A point at the object's own position gives no direction, so the rotation is then
            // kept as it is.
            to = dir.sqrMagnitude() > 1e-12f ? Quaternion::LookRotation(dir, lookUp) : from;
        } else if (endIsQuaternion) {
            // Multiplying on the right turns about the object's own axes, whereas the relative
            // Euler case below adds the angles number by number.
            to = relative ? from * endRotation : endRotation;
        } else {
            to = Quaternion::Euler(relative ? from.eulerAngles() + endEuler : endEuler);
        }
        // The turn that leads from start to end, so that d * from = to.
        Quaternion d = (to * Quaternion::Inverse(from)).normalized();
        // A quaternion and its negative are the same rotation, and a w of 0 or more picks the turn
        // of at most 180 degrees. A 270 degree turn has w = cos(135) = -0.707; negated, it becomes
        // 90 degrees the other way.
        if (d.w < 0.0f) d = {-d.x, -d.y, -d.z, -d.w};  // the short way round
        // Rounding can push w just past 1, for which acos returns NaN.
        float w = Mathf::Clamp(d.w, -1.0f, 1.0f);
        angle = 2.0f * std::acos(w) * Mathf::Rad2Deg;
        float s = std::sqrt(std::max(0.0f, 1.0f - w * w));
        // The sine of half the angle is almost 0, so there is next to no turn and dividing by it
        // would give a meaningless axis. An angle of 0 about any axis keeps the start rotation.
        if (s < 1e-6f) {
            angle = 0.0f;
            axis = Vector3::up();
        } else {
            axis = Vector3(d.x / s, d.y / s, d.z / s);
        }
    }
    void Render(int64_t atLoop, double pos) override {
        float k = CarriedLoops(atLoop) + EasedAt(atLoop, pos);
        switch (mode) {
            // The factor may pass 1 with incremental loops or overshooting eases; the turn then
            // goes on about the same axis, so 90 degrees at 1.5 gives 135. Here the turn stands on
            // the left of the start rotation, in LocalAxisAdd on the right, which makes it follow
            // the object's own axes.
            case RotateMode::Fast: set(Quaternion::AngleAxis(angle * k, axis) * from); break;
            case RotateMode::FastBeyond360: set(Quaternion::Euler(fromEuler + changeEuler * k)); break;
            case RotateMode::LocalAxisAdd: set(from * Quaternion::Euler(changeEuler * k)); break;
        }
    }
    void Release() override {
        TweenCore::Release();
        get = nullptr;
        set = nullptr;
        position = nullptr;
    }
};

// A tween with nothing to write: delayed calls.
struct EmptyCore final : TweenCore {};

// --- Sequences -----------------------------------------------------------------------------------

struct SequenceCore final : TweenCore {
    // One entry of the timeline: a tween, or a callback when the tween is null. `at` counts from
    // the start of the sequence's loop, after its delay.
    struct Item {
        double at = 0.0;
        std::shared_ptr<TweenCore> tween;  // or
        Callback callback;
    };
    std::vector<Item> items;  // ordered by start; ties keep the order they were added in
    // Start of the latest addition, intervals included. Join places its tween here.
    double lastAt = 0.0;
    double head = 0.0;          // playhead in the timeline
    // True at the start of a loop, so a callback at 0 fires. False once the head has moved, so a
    // callback it stopped on does not fire again with the next step.
    bool headInclusive = true;  // whether a callback exactly at the head is still due

    // The timeline must run at clock speed unless asked otherwise; the general default, OutQuad,
    // would bend the times of all items.
    SequenceCore() { ease = Ease::Linear; }

    // PlayHead holds references into `items` while callbacks run, and the finish time depends on
    // the duration, so the timeline is closed from the first step on.
    bool Locked(const char* what) const {
        if (started || killed) {
            Debug::LogError(std::string("Tween sequence: cannot ") + what + " once the sequence has started or ended");
            return true;
        }
        return false;
    }
    void Place(Item item) {
        auto it = std::upper_bound(items.begin(), items.end(), item.at,
                                   [](double at, const Item& i) { return at < i.at; });
        // The child's span is counted once, here. It stays valid for delay and loops because their
        // setters refuse a nested tween.
        double end = item.at + (item.tween ? item.tween->Span() : 0.0);
        lastAt = item.at;
        duration = std::max(duration, end);
        items.insert(it, std::move(item));
    }
    bool CanHold(const std::shared_ptr<TweenCore>& child) const {
        if (!child) {
            Debug::LogError("Tween sequence: cannot add an empty tween");
            return false;
        }
        // Walks up through the parents, so a sequence can be added neither to itself nor to one it
        // contains; such a ring would recurse without end.
        for (const TweenCore* p = this; p; p = p->parent) {
            if (p == child.get()) {
                Debug::LogError("Tween sequence: cannot add a sequence to itself");
                return false;
            }
        }
        if (child->nested() || child->started || child->killed) {
            Debug::LogError("Tween sequence: a tween that has started, has ended or is in another sequence cannot be added");
            return false;
        }
        return true;
    }

    // Odd yoyo loops run backwards and so end at the start of the timeline.
    double LoopEndHead(int64_t atLoop) const {
        return (loopType == LoopType::Yoyo && atLoop % 2 == 1) ? 0.0 : duration;
    }
    // Turns a place in a loop into a playhead position. In a 4 s linear yoyo timeline, 1 s into
    // loop 1 puts the head at 3.
    double HeadAt(int64_t atLoop, double pos) const {
        bool backwards = loopType == LoopType::Yoyo && atLoop % 2 == 1;
        // Kept in double when linear, so a callback at 1.5 s fires on the frame that reaches 1.5 s.
        if (ease == Ease::Linear) return std::clamp(backwards ? duration - pos : pos, 0.0, duration);
        // Overshooting eases would run the timeline past its ends, which has no meaning.
        return duration * Mathf::Clamp01(EasedAt(atLoop, pos));
    }

    // Forwards the items are taken in timeline order, backwards in reverse. Where two children
    // write the same property, the later one wins going forwards and the earlier one going back.
    // `killed` is tested at each item because a callback may end the sequence midway.
    void PlayHead(double to) {
        if (to >= head) {
            for (size_t i = 0; i < items.size() && !killed; ++i) {
                const Item& item = items[i];
                if (std::shared_ptr<TweenCore> child = item.tween) {
                    if (child->killed) continue;
                    double local = to - item.at;
                    // A child whose time has not come is left alone, so it reads its start value
                    // when its turn comes. One that has already started still gets the call, and
                    // SeekTo raises the negative time to 0.
                    if (local < 0.0 && !child->started) continue;
                    child->SeekTo(local);
                } else if ((item.at > head || (headInclusive && item.at == head)) && item.at <= to) {
                    // With the head going from 1 to 1.5, a callback at 1 has already fired and is
                    // skipped, while one at 1.5 fires now.
                    Fire(item.callback);
                }
            }
        } else {
            for (size_t i = items.size(); i-- > 0 && !killed;) {
                const Item& item = items[i];
                if (std::shared_ptr<TweenCore> child = item.tween) {
                    // Playing backwards begins no tween: one that has not started has changed
                    // nothing that needs undoing.
                    if (child->killed || !child->started) continue;
                    child->SeekTo(to - item.at);
                } else if ((item.at < head || (headInclusive && item.at == head)) && item.at >= to) {
                    Fire(item.callback);
                }
            }
        }
        // Moved after the loop, because the callback tests above compare against the old head.
        head = to;
        headInclusive = false;
    }
    // Back to the start for the next loop, leaving every value as it was when the loop began.
    void Rewind() {
        // Latest child first, so that where several wrote the same property the earliest start
        // value is written last and remains. Callbacks in the timeline do not fire on this way
        // back.
        for (size_t i = items.size(); i-- > 0 && !killed;)
            if (std::shared_ptr<TweenCore> child = items[i].tween)
                if (child->started && !child->killed) child->SeekTo(0.0);
        head = 0.0;
        headInclusive = true;
    }
    // The reverse of Rewind, when a parent plays this sequence backwards into an earlier loop.
    void FastForward() {
        // Earliest child first, so the latest writer of a property has the last word. Children
        // that have not started begin here, and timeline callbacks do not fire.
        for (size_t i = 0; i < items.size() && !killed; ++i)
            if (std::shared_ptr<TweenCore> child = items[i].tween)
                if (!child->killed) child->SeekTo(duration - items[i].at);
        head = duration;
        headInclusive = false;
    }

    // Follows the same order as the plain SeekTo, but walks through the loops in between one at a
    // time, so that the children and callbacks of each take their turn.
    void SeekTo(double e) override {
        e = std::max(e, 0.0);
        if (nested()) e = std::min(e, Span());
        if (started && e == elapsed) return;
        if (TargetGone()) {
            KillCore(*this, false, true);
            return;
        }
        elapsed = e;
        if (!started) {
            if (e + kSlack < delay) return;
            started = true;
            loop = 0;
            head = 0.0;
            headInclusive = true;
            Fire(onStart);
            if (killed) return;
        }
        Placement p = Locate(std::max(0.0, e - delay), duration, PlayedLoops());
        bool restart = loopType != LoopType::Yoyo;
        // Skips an even number of loops, so a yoyo sequence keeps its direction, and leaves two or
        // three to play. From loop 0 to 101 it skips 99 rounded down to 98. The skipped loops fire
        // no callbacks.
        if (p.loop - loop > kMaxLoopsPerStep) loop += (p.loop - loop - 2) & ~int64_t{1};
        while (loop < p.loop && !killed) {
            // Each loop is played to its own end before the next begins; otherwise a long frame
            // would drop the callbacks and end values near the end of the loop.
            PlayHead(LoopEndHead(loop));
            if (killed) return;
            ++loop;
            Fire(onStepComplete);
            if (killed) return;
            // A yoyo loop turns round where the head stands. The other types go back to the start,
            // where callbacks at 0 are due again.
            if (restart) Rewind();
            else headInclusive = false;
        }
        // Reached when a parent sequence plays this one backwards, as the manager does not move
        // time back. The head goes to where the current loop began, which for a yoyo is also where
        // the loop before it ended; the other types must first be set to their end.
        while (loop > p.loop && !killed) {
            PlayHead(loopType == LoopType::Yoyo && loop % 2 == 1 ? duration : 0.0);
            if (killed) return;
            --loop;
            if (restart) FastForward();
        }
        if (killed) return;
        PlayHead(HeadAt(p.loop, p.pos));
        loopPos = p.pos;
        if (killed) return;
        Fire(onUpdate);
        if (killed) return;
        if (p.finished && !completeFired) {
            completeFired = true;
            Fire(onStepComplete);
            if (killed) return;
            Fire(onComplete);
        }
    }

    // Children are killed where they stand. When the sequence was to complete, KillCore has
    // already taken it, and the children with it, to the end.
    void KillChildren(bool silent) override {
        for (size_t i = 0; i < items.size(); ++i)
            if (std::shared_ptr<TweenCore> child = items[i].tween) KillCore(*child, false, silent);
    }
    // The manager no longer lists the children, so their sequence has to release them before it
    // lets go of them.
    void Release() override {
        TweenCore::Release();
        for (Item& item : items)
            if (item.tween) item.tween->Release();
        items.clear();
    }
    // Searches by target when one is given, otherwise by id, and goes down into children that do
    // not match. A matching child sequence counts as one, since killing it takes its own children
    // along. An OnKill may end this whole sequence, so `killed` is tested at each item.
    bool FindAndKill(const Object* tgt, std::string_view tag, bool complete, int& count) override {
        for (size_t i = 0; i < items.size() && !killed; ++i) {
            std::shared_ptr<TweenCore> child = items[i].tween;
            if (!child || child->killed) continue;
            if ((tgt && child->target == tgt) || (!tgt && !child->id.empty() && child->id == tag)) {
                KillCore(*child, complete);
                ++count;
            } else {
                child->FindAndKill(tgt, tag, complete, count);
            }
        }
        return killed;
    }
    bool Has(const Object* tgt, std::string_view tag) const override {
        for (const Item& item : items) {
            // Children that have completed remain in the timeline until the sequence ends, so they
            // are left out here to make the answer cover tweens with something still to do.
            if (!item.tween || item.tween->killed || item.tween->completeFired || item.tween->TargetGone()) continue;
            const TweenCore& child = *item.tween;
            if ((tgt && child.target == tgt) || (!tgt && !child.id.empty() && child.id == tag)) return true;
            if (child.Has(tgt, tag)) return true;
        }
        return false;
    }
};

// --- Manager -------------------------------------------------------------------------------------

struct Manager {
    std::vector<std::shared_ptr<TweenCore>> running;
    std::vector<std::shared_ptr<TweenCore>> joining;  // created since the last update began
    std::vector<std::shared_ptr<TweenCore>> cleared;  // dropped while a callback ran
    // Tells Clear to leave `running` in place while Update walks through it.
    bool updating = false;
};

Manager& Tweening() {
    static Manager m;
    return m;
}

// Returns a copy of the list, so callbacks fired while a caller walks through it may create or
// clear tweens. Callers test `killed` again for each entry, because an earlier callback may have
// ended it.
std::vector<std::shared_ptr<TweenCore>> Roots() {
    Manager& m = Tweening();
    std::vector<std::shared_ptr<TweenCore>> all;
    all.reserve(m.running.size() + m.joining.size());
    for (const auto& list : {&m.running, &m.joining})
        for (const auto& c : *list)
            if (!c->killed && !c->nested()) all.push_back(c);
    return all;
}

// A negative, infinite or NaN duration becomes 0, so such a tween finishes on its first step after
// the delay. Nothing moves yet: the tween waits in `joining` for the next update.
template <class C>
std::shared_ptr<C> Register(std::shared_ptr<C> core, float duration) {
    core->duration = std::isfinite(duration) ? std::max(0.0, static_cast<double>(duration)) : 0.0;
    Tweening().joining.push_back(core);
    return core;
}

void BindTo(TweenCore& core, const Object& object) {
    core.target = &object;
    core.lives.push_back(object.lifeToken());
}

// On failure the creators return an empty handle. Its setters test for a missing core and do
// nothing, so settings chained onto the call still go through.
bool Usable(bool ok, const char* what) {
    if (!ok) Debug::LogError(std::string("Tweens::") + what + ": the getter and the setter must both be set");
    return ok;
}

template <class T>
Tween MakeValue(std::function<T()> get, std::function<void(T)> set, T to, float duration, const Object* owner) {
    auto core = std::make_shared<ValueCore<T>>();
    core->get = std::move(get);
    core->set = std::move(set);
    core->end = to;
    // Without an owner there is no life token to end the tween, so the caller must keep whatever
    // the accessors use alive, or kill the tween in time.
    if (owner) BindTo(*core, *owner);
    return Tween(Register(core, duration));
}

// One axis of a position, written back without touching the other two (which other tweens or
// the game may be moving at the same time).
Tween MakeAxis(Transform& t, int axis, bool local, float to, float duration) {
    auto core = std::make_shared<ValueCore<float>>();
    Transform* tr = &t;
    if (local) {
        core->get = [tr, axis] { return tr->localPosition()[axis]; };
        core->set = [tr, axis](float v) {
            Vector3 p = tr->localPosition();
            p[axis] = v;
            tr->set_localPosition(p);
        };
    } else {
        core->get = [tr, axis] { return tr->position()[axis]; };
        core->set = [tr, axis](float v) {
            Vector3 p = tr->position();
            p[axis] = v;
            tr->set_position(p);
        };
    }
    core->end = to;
    // The lambdas hold a raw pointer to the transform. SeekTo tests the token bound here on entry,
    // which ends the tween once the transform is gone.
    BindTo(*core, t);
    return Tween(Register(core, duration));
}

std::shared_ptr<RotationCore> MakeRotation(Transform& t, bool local) {
    auto core = std::make_shared<RotationCore>();
    Transform* tr = &t;
    if (local) {
        core->get = [tr] { return tr->localRotation(); };
        core->set = [tr](Quaternion q) { tr->set_localRotation(q); };
    } else {
        core->get = [tr] { return tr->rotation(); };
        core->set = [tr](Quaternion q) { tr->set_rotation(q); };
    }
    // Callers still set the mode and the end rotation before they register the core, so it is
    // returned unregistered.
    BindTo(*core, t);
    return core;
}

Tween MakeEulerRotation(Transform& t, bool local, Vector3 eulerTo, float duration, RotateMode mode) {
    auto core = MakeRotation(t, local);
    core->mode = mode;
    core->endEuler = eulerTo;
    return Tween(Register(core, duration));
}

Tween MakeQuaternionRotation(Transform& t, bool local, Quaternion to, float duration) {
    auto core = MakeRotation(t, local);
    core->endIsQuaternion = true;
    core->endRotation = to.normalized();
    return Tween(Register(core, duration));
}

}  // namespace

}  // namespace detail

// --- Handles -------------------------------------------------------------------------------------

using detail::TweenCore;

namespace {

// Reports whether a setting is locked, with a warning. The running tween's place and start value,
// and the slot reserved in a parent's timeline, were worked out from these settings, so a later
// change would make the value jump or the child outrun its slot.
bool Fixed(const TweenCore& core, const char* what) {
    if (core.started || core.nested()) {
        Debug::LogWarning(std::string("Tween: ") + what +
                          " cannot change once the tween has started or is in a sequence");
        return true;
    }
    return false;
}

}  // namespace

template <class Self>
Self& TweenControls<Self>::SetEase(Ease ease) {
    // Allowed at any time. The next step evaluates the new curve at the same place, so a change in
    // midplay can make the value jump.
    if (core_) core_->ease = ease;
    return self();
}

template <class Self>
Self& TweenControls<Self>::SetDelay(float seconds) {
    if (core_ && !Fixed(*core_, "the delay"))
        core_->delay = std::isfinite(seconds) ? std::max(0.0, static_cast<double>(seconds)) : 0.0;
    return self();
}

template <class Self>
Self& TweenControls<Self>::SetLoops(int count, LoopType type) {
    if (core_ && !Fixed(*core_, "the loops")) {
        // Any negative count means endless, and 0 is raised to 1.
        core_->loops = count < 0 ? -1 : std::max(count, 1);
        core_->loopType = type;
    }
    return self();
}

template <class Self>
Self& TweenControls<Self>::SetUpdate(bool unscaledTime) {
    // Read by the manager alone, so it has no effect on a tween inside a sequence, which follows
    // the sequence's clock.
    if (core_) core_->unscaled = unscaledTime;
    return self();
}

template <class Self>
Self& TweenControls<Self>::SetRelative(bool relative) {
    if (core_ && !Fixed(*core_, "relative mode")) core_->relative = relative;
    return self();
}

template <class Self>
Self& TweenControls<Self>::SetId(std::string id) {
    if (core_) core_->id = std::move(id);
    return self();
}

template <class Self>
Self& TweenControls<Self>::SetTarget(const Object* target) {
    // Adds a binding to those already there: a Move given another target ends when either object
    // is gone, while Kill and IsTweening look for the newest target. Null is ignored.
    if (core_ && target) detail::BindTo(*core_, *target);
    return self();
}

template <class Self>
Self& TweenControls<Self>::OnStart(std::function<void()> fn) {
    if (core_) core_->onStart = std::move(fn);
    return self();
}

template <class Self>
Self& TweenControls<Self>::OnUpdate(std::function<void()> fn) {
    if (core_) core_->onUpdate = std::move(fn);
    return self();
}

template <class Self>
Self& TweenControls<Self>::OnStepComplete(std::function<void()> fn) {
    if (core_) core_->onStepComplete = std::move(fn);
    return self();
}

template <class Self>
Self& TweenControls<Self>::OnComplete(std::function<void()> fn) {
    if (core_) core_->onComplete = std::move(fn);
    return self();
}

template <class Self>
Self& TweenControls<Self>::OnKill(std::function<void()> fn) {
    if (core_) core_->onKill = std::move(fn);
    return self();
}

template <class Self>
void TweenControls<Self>::Kill(bool complete) const {
    // Works on a tween in a sequence too. The sequence then passes over it but keeps its length,
    // so the other items stay at their times.
    if (core_) detail::KillCore(*core_, complete);
}

template <class Self>
void TweenControls<Self>::Complete() const {
    if (!core_ || core_->killed) return;
    if (core_->nested()) {
        Debug::LogWarning("Tween: a tween in a sequence completes with its sequence");
        return;
    }
    // An endless tween is left running here, whereas Kill with `complete` set ends it where it
    // stands.
    if (core_->PlayedLoops() < 0) return;  // endless
    detail::KillCore(*core_, true);
}

template <class Self>
void TweenControls<Self>::Pause() const {
    // Checked by the manager for the tweens it drives itself, so pausing a tween in a sequence has
    // no effect; pause the sequence instead.
    if (core_) core_->paused = true;
}

template <class Self>
void TweenControls<Self>::Play() const {
    if (core_) core_->paused = false;
}

template <class Self>
bool TweenControls<Self>::IsActive() const {
    // A destroyed target is noticed at the tween's next step, so it is tested here to give the
    // right answer before then.
    return core_ && !core_->killed && !core_->TargetGone();
}

template <class Self>
bool TweenControls<Self>::IsPlaying() const {
    // Also true before the first step and during the delay.
    return IsActive() && !core_->paused;
}

template <class Self>
bool TweenControls<Self>::IsComplete() const {
    // Remains true after the tween has ended, and so tells a completed tween from one killed
    // midway.
    return core_ && core_->completeFired;
}

template <class Self>
float TweenControls<Self>::Elapsed(bool includeLoops) const {
    if (!core_ || !core_->started) return 0.0f;
    if (!includeLoops) return static_cast<float>(core_->loopPos);
    // Leaves out the delay. With 2 s loops, 1.5 s into the third loop (index 2) gives 2 * 2 + 1.5
    // = 5.5.
    return static_cast<float>(core_->loop * core_->duration + core_->loopPos);
}

template <class Self>
float TweenControls<Self>::Duration(bool includeLoops) const {
    // Leaves out the delay, unlike Span.
    if (!core_) return 0.0f;
    if (!includeLoops) return static_cast<float>(core_->duration);
    int n = core_->PlayedLoops();
    return n < 0 ? Mathf::Infinity : static_cast<float>(core_->duration * n);
}

template <class Self>
int TweenControls<Self>::CompletedLoops() const {
    if (!core_ || !core_->started) return 0;
    // `loop` is the index of the loop being played, which equals the number behind it. A finished
    // tween stays on its last index, so 3 loops end at 2 and one is added.
    return static_cast<int>(core_->completeFired ? core_->loop + 1 : core_->loop);
}

// The member bodies are in this source file, so both handle types are instantiated here; without
// these lines other sources would fail to link.
template class TweenControls<Tween>;
template class TweenControls<TweenSequence>;

// --- Sequence building -----------------------------------------------------------------------------

namespace {

// The cast is unchecked: the core of a TweenSequence must be a SequenceCore, which is what
// CreateSequence gives it.
detail::SequenceCore* AsSequence(const std::shared_ptr<TweenCore>& core) {
    return static_cast<detail::SequenceCore*>(core.get());
}

}  // namespace

TweenSequence& TweenSequence::Append(const Tween& tween) {
    if (!core_) return *this;
    auto* seq = AsSequence(core_);
    if (seq->Locked("append") || !seq->CanHold(tween.core())) return *this;
    // Set before Place, which asks for the child's span. An endless tween counts as one loop only
    // when it has a parent; without it the sequence's duration would become infinite.
    tween.core()->parent = seq;
    seq->Place({seq->duration, tween.core(), nullptr});
    return *this;
}

TweenSequence& TweenSequence::Join(const Tween& tween) {
    if (!core_) return *this;
    auto* seq = AsSequence(core_);
    if (seq->Locked("join") || !seq->CanHold(tween.core())) return *this;
    tween.core()->parent = seq;
    // Starts together with the latest addition and may outlast it: a 3 s tween joined at 1 s
    // stretches a 2 s timeline to 4 s.
    seq->Place({seq->lastAt, tween.core(), nullptr});
    return *this;
}

TweenSequence& TweenSequence::Insert(float atSeconds, const Tween& tween) {
    if (!core_) return *this;
    auto* seq = AsSequence(core_);
    if (seq->Locked("insert") || !seq->CanHold(tween.core())) return *this;
    tween.core()->parent = seq;
    // A negative time becomes 0. A time past the end leaves a gap and lengthens the timeline.
    seq->Place({std::max(0.0, static_cast<double>(atSeconds)), tween.core(), nullptr});
    return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
    if (!core_) return *this;
    auto* seq = AsSequence(core_);
    if (seq->Locked("append an interval")) return *this;
    // The interval counts as the latest addition, so a tween joined after it starts when the
    // interval starts.
    seq->lastAt = seq->duration;
    seq->duration += std::max(0.0, static_cast<double>(seconds));
    return *this;
}

TweenSequence& TweenSequence::PrependInterval(float seconds) {
    if (!core_) return *this;
    auto* seq = AsSequence(core_);
    if (seq->Locked("prepend an interval")) return *this;
    double d = std::max(0.0, static_cast<double>(seconds));
    // Shifting all items by the same amount keeps them sorted, so they need no new placing.
    for (auto& item : seq->items) item.at += d;
    seq->duration += d;
    seq->lastAt += d;
    return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> fn) {
    if (!core_) return *this;
    auto* seq = AsSequence(core_);
    if (seq->Locked("append a callback")) return *this;
    // A callback takes up no time. What is appended next starts at the same moment but comes after
    // it, since ties keep their order.
    seq->Place({seq->duration, nullptr, std::move(fn)});
    return *this;
}

TweenSequence& TweenSequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    if (!core_) return *this;
    auto* seq = AsSequence(core_);
    if (seq->Locked("insert a callback")) return *this;
    // A callback past the end lengthens the timeline: one at 5 s makes a 3 s sequence last 5 s.
    seq->Place({std::max(0.0, static_cast<double>(atSeconds)), nullptr, std::move(fn)});
    return *this;
}

// --- Creators and the manager ----------------------------------------------------------------------

namespace Tweens {

using namespace detail;

Tween Move(Transform& t, Vector3 to, float duration) {
    Transform* tr = &t;
    auto core = std::make_shared<ValueCore<Vector3>>();
    core->get = [tr] { return tr->position(); };
    core->set = [tr](Vector3 v) { tr->set_position(v); };
    core->end = to;
    BindTo(*core, t);
    return Tween(Register(core, duration));
}

Tween LocalMove(Transform& t, Vector3 to, float duration) {
    Transform* tr = &t;
    auto core = std::make_shared<ValueCore<Vector3>>();
    core->get = [tr] { return tr->localPosition(); };
    core->set = [tr](Vector3 v) { tr->set_localPosition(v); };
    core->end = to;
    BindTo(*core, t);
    return Tween(Register(core, duration));
}

Tween MoveX(Transform& t, float to, float duration) { return MakeAxis(t, 0, false, to, duration); }
Tween MoveY(Transform& t, float to, float duration) { return MakeAxis(t, 1, false, to, duration); }
Tween MoveZ(Transform& t, float to, float duration) { return MakeAxis(t, 2, false, to, duration); }
Tween LocalMoveX(Transform& t, float to, float duration) { return MakeAxis(t, 0, true, to, duration); }
Tween LocalMoveY(Transform& t, float to, float duration) { return MakeAxis(t, 1, true, to, duration); }
Tween LocalMoveZ(Transform& t, float to, float duration) { return MakeAxis(t, 2, true, to, duration); }

Tween Rotate(Transform& t, Vector3 eulerTo, float duration, RotateMode mode) {
    return MakeEulerRotation(t, false, eulerTo, duration, mode);
}
Tween Rotate(Transform& t, Quaternion to, float duration) { return MakeQuaternionRotation(t, false, to, duration); }
Tween LocalRotate(Transform& t, Vector3 eulerTo, float duration, RotateMode mode) {
    return MakeEulerRotation(t, true, eulerTo, duration, mode);
}
Tween LocalRotate(Transform& t, Quaternion to, float duration) {
    return MakeQuaternionRotation(t, true, to, duration);
}

Tween LookAt(Transform& t, Vector3 worldPoint, float duration, Vector3 up) {
    auto core = MakeRotation(t, false);
    Transform* tr = &t;
    core->lookAt = true;
    core->lookPoint = worldPoint;
    core->lookUp = up;
    // Read when the tween begins, so a delayed turn aims from where the object is by then.
    core->position = [tr] { return tr->position(); };
    return Tween(Register(core, duration));
}

Tween Scale(Transform& t, Vector3 to, float duration) {
    Transform* tr = &t;
    auto core = std::make_shared<ValueCore<Vector3>>();
    core->get = [tr] { return tr->localScale(); };
    core->set = [tr](Vector3 v) { tr->set_localScale(v); };
    core->end = to;
    BindTo(*core, t);
    return Tween(Register(core, duration));
}

Tween Scale(Transform& t, float uniform, float duration) {
    return Scale(t, Vector3(uniform, uniform, uniform), duration);
}

Tween Float(FloatGetter getter, FloatSetter setter, float to, float duration, const Object* owner) {
    if (!Usable(getter && setter, "Float")) return {};
    return MakeValue<float>(std::move(getter), std::move(setter), to, duration, owner);
}

Tween Vector3To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to, float duration,
                const Object* owner) {
    if (!Usable(getter && setter, "Vector3To")) return {};
    return MakeValue<Vector3>(std::move(getter), std::move(setter), to, duration, owner);
}

Tween ColorTo(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration,
              const Object* owner) {
    if (!Usable(getter && setter, "ColorTo")) return {};
    return MakeValue<Color>(std::move(getter), std::move(setter), to, duration, owner);
}

Tween Fade(FloatGetter getter, FloatSetter setter, float to, float duration, const Object* owner) {
    if (!Usable(getter && setter, "Fade")) return {};
    return MakeValue<float>(std::move(getter), std::move(setter), to, duration, owner);
}

Tween Fade(std::function<Color()> getter, std::function<void(Color)> setter, float alpha, float duration,
           const Object* owner) {
    if (!Usable(getter && setter, "Fade")) return {};
    // The colour is read again at every step, so a tint changed meanwhile is kept.
    auto get = [getter] { return getter().a; };
    auto set = [getter, setter](float a) {
        Color c = getter();
        c.a = a;
        setter(c);
    };
    return MakeValue<float>(get, set, alpha, duration, owner);
}

// The wait is the duration of a tween that writes nothing, and the callback is its OnComplete.
// Setting OnComplete on the returned handle therefore replaces the callback, and a plain Kill
// drops it.
Tween Delay(float seconds, std::function<void()> callback) {
    auto core = std::make_shared<EmptyCore>();
    core->ease = Ease::Linear;
    core->onComplete = std::move(callback);
    return Tween(Register(core, seconds));
}

// The duration starts at 0 and grows with each item. Fill the sequence before the next update: an
// empty one without a delay completes there and then refuses additions.
TweenSequence CreateSequence() {
    auto core = std::make_shared<SequenceCore>();
    return TweenSequence(Register(core, 0.0f));
}

// Runs one frame in a fixed order: release what was dropped, take in new tweens, move each one on,
// then sweep out those that ended.
void Update(float scaledDelta, float unscaledDelta) {
    Manager& m = Tweening();
    if (m.updating || firingDepth > 0) {
        Debug::LogError("Tweens::Update: called from inside a tween callback; ignored");
        return;
    }
    m.updating = true;
    for (auto& c : m.cleared) c->Release();
    m.cleared.clear();
    for (auto& c : m.joining) {
        if (c->nested()) continue;  // its sequence holds it
        if (c->killed) c->Release();  // killed before its first step
        else m.running.push_back(std::move(c));
    }
    m.joining.clear();

    // Negative deltas and scales count as 0, so the manager does not move a tween backwards. The
    // scale applies to scaled tweens; the others take the real delta as it is.
    double scaled = std::max(0.0f, scaledDelta) * static_cast<double>(std::max(0.0f, timeScale));
    double real = std::max(0.0f, unscaledDelta);
    // Tweens created from here on wait in `joining`, so `running` only grows between updates.
    for (size_t i = 0; i < m.running.size(); ++i) {
        std::shared_ptr<TweenCore> core = m.running[i];
        // A tween still in its delay may have been put into a sequence since it joined. From then
        // on the sequence moves it, and a step here would advance it twice.
        if (core->killed || core->nested()) continue;
        if (core->TargetGone()) {
            KillCore(*core, false, true);
            continue;
        }
        if (core->paused) continue;
        core->SeekTo(core->elapsed + (core->unscaled ? real : scaled));
        // A finished tween ends here: OnKill follows OnComplete.
        if (!core->killed && core->completeFired) KillCore(*core, false);
    }

    std::vector<std::shared_ptr<TweenCore>> ended;
    // Swept after the loop, which walks by index. Nested tweens leave the list too but are not
    // released, because their sequence still plays them.
    std::erase_if(m.running, [&ended](const std::shared_ptr<TweenCore>& c) {
        if (c->killed) ended.push_back(c);
        return c->killed || c->nested();
    });
    // Released outside of every callback, so no callback ever destroys itself while running.
    for (auto& c : ended) c->Release();
    m.updating = false;
}

// Returns how many tweens were killed. A matching sequence counts as one, its children not
// included; the children of others are searched one by one.
int Kill(const Object* target, bool complete) {
    // Tweens without a target hold null, so a null search would match all of those.
    if (!target) return 0;
    int count = 0;
    for (auto& core : Roots()) {
        if (core->killed) continue;
        if (core->target == target) {
            KillCore(*core, complete);
            ++count;
        } else {
            core->FindAndKill(target, {}, complete, count);
        }
    }
    return count;
}

int Kill(const Object& target, bool complete) { return Kill(&target, complete); }

int Kill(std::string_view id, bool complete) {
    // Tweens without an id hold an empty one, so an empty search would match them.
    if (id.empty()) return 0;
    int count = 0;
    for (auto& core : Roots()) {
        if (core->killed) continue;
        if (core->id == id) {
            KillCore(*core, complete);
            ++count;
        } else {
            core->FindAndKill(nullptr, id, complete, count);
        }
    }
    return count;
}

// Children end with their sequence and are not counted. Endless tweens are killed where they stand
// even with `complete` set.
int KillAll(bool complete) {
    int count = 0;
    for (auto& core : Roots()) {
        if (core->killed) continue;
        KillCore(*core, complete);
        ++count;
    }
    return count;
}

bool IsTweening(const Object* target) {
    if (!target) return false;
    for (auto& core : Roots()) {
        // A tween whose target is gone stays listed until its next step, and one that has
        // completed until OnComplete returns; neither counts as tweening.
        if (core->TargetGone() || core->completeFired) continue;
        if (core->target == target || core->Has(target, {})) return true;
    }
    return false;
}

bool IsTweening(std::string_view id) {
    if (id.empty()) return false;
    for (auto& core : Roots()) {
        if (core->TargetGone() || core->completeFired) continue;
        if (core->id == id || core->Has(nullptr, id)) return true;
    }
    return false;
}

// A sequence counts as one whatever it holds. Paused and waiting tweens are included.
int ActiveCount() {
    int n = 0;
    for (auto& core : Roots())
        if (!core->TargetGone()) ++n;
    return n;
}

// Ends all tweens without firing a callback and sets the time scale back to 1. Called from inside
// a callback or an update, it marks them at once and leaves the release for later.
void Clear() {
    Manager& m = Tweening();
    timeScale = 1.0f;
    for (const auto& list : {&m.running, &m.joining})
        for (const auto& c : *list) KillCore(*c, false, true);
    if (m.updating || firingDepth > 0) {
        // Something on the stack may still be inside one of them: the update in progress
        // sweeps `running`, and the next update releases the rest.
        for (auto& c : m.joining) m.cleared.push_back(std::move(c));
        m.joining.clear();
        return;
    }
    for (const auto& list : {&m.running, &m.joining, &m.cleared})
        for (const auto& c : *list) c->Release();
    m.running.clear();
    m.joining.clear();
    m.cleared.clear();
}

}  // namespace Tweens

}  // namespace engine
