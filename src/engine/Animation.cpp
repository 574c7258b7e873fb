/*
 * Plays keyframed clips on an object and its children. Play resolves a clip's tracks to objects
 * and components, writes the first pose and registers the component; Animations::Update then
 * advances the registered ones, writing values before firing events. Writes and events can run
 * code that stops, restarts or destroys the component, so a generation counter, a life token and
 * registry tickets tell whether a playback is still the same one. The registry is shared static
 * state without a lock, so it belongs to one thread.
 */
#include "engine/Animation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// --- Clips -------------------------------------------------------------------------------------

namespace {

// More loop passes than this in one step (a tiny clip and a long stall) do not replay their
// events one by one.
constexpr int64_t kMaxPassesPerStep = 64;
// Frame steps are floats summed in double: ten steps of 0.1 s must reach an event at 1 s.
constexpr double kSlack = 1e-5;

// Packs the values into four floats, so that one Evaluate serves every property. The ease given
// here goes on each key and shapes the stretch that starts at it.
template <class V, class ToArray>
AnimationTrack MakeTrack(std::string path, AnimatedProperty property, std::vector<std::pair<float, V>> keys, Ease ease,
                         ToArray toArray) {
    AnimationTrack track;
    track.path = std::move(path);
    track.property = property;
    track.keys.reserve(keys.size());
    for (auto& [t, v] : keys) track.keys.push_back(Keyframe{t, toArray(v), ease});
    return track;
}

std::array<float, 4> From3(Vector3 v) { return {v.x, v.y, v.z, 0.0f}; }
std::array<float, 4> From2(Vector2 v) { return {v.x, v.y, 0.0f, 0.0f}; }

// How many of the four floats are blended; the others stay 0. Rotation is blended as three plain
// angles, so keys of 350 and 10 degrees turn back through 340 degrees, not forward through 20.
int Components(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::LocalPosition:
        case AnimatedProperty::LocalRotation:
        case AnimatedProperty::LocalScale: return 3;
        case AnimatedProperty::AnchorMin:
        case AnimatedProperty::AnchorMax:
        case AnimatedProperty::SizeDelta:
        case AnimatedProperty::AnchoredPosition: return 2;
        case AnimatedProperty::Color: return 4;
        case AnimatedProperty::Alpha:
        case AnimatedProperty::Active: return 1;
    }
    return 4;
}

// The track's value at a clip time: held before the first and after the last key.
std::array<float, 4> Evaluate(const AnimationTrack& track, float t) {
    // Needs at least one key and keys in time order; Bind skips empty tracks and AddTrack sorts.
    const auto& keys = track.keys;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key strictly later than t. The two returns above guarantee that it exists
    // and has a predecessor. With keys at 0, 1 and 3, a time of 1 picks the pair 1 and 3 and gives
    // exactly the value at 1.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    // A switch changes at its key, it does not fade.
    if (track.property == AnimatedProperty::Active) return k0.value;
    float span = k1.time - k0.time;
    // For keys at 1 and 3, time 1.5 gives a share of 0.25 before easing; with a linear ease,
    // values 10 and 20 then blend to 12.5.
    float f = span > 0.0f ? EvaluateEase(k0.ease, (t - k0.time) / span) : 1.0f;
    std::array<float, 4> out{};
    int n = Components(track.property);
    for (int i = 0; i < n; ++i) out[i] = k0.value[i] + (k1.value[i] - k0.value[i]) * f;
    return out;
}

}  // namespace

// A positive length_ wins even if keys or events lie beyond it. Otherwise the last key or event
// sets the end: tracks ending at 1.5 s with an event at 2 s make a clip of 2 s. A clip with
// neither has length 0.
float AnimationClip::length() const {
    if (length_ > 0.0f) return length_;
    float end = 0.0f;
    for (const auto& track : tracks)
        if (!track.keys.empty()) end = std::max(end, track.keys.back().time);
    for (const auto& e : events) end = std::max(end, e.time);
    return end;
}

// The typed Add functions differ in the property and in how a value is packed. An empty path means
// the animated object itself; another path is looked up from it when the clip is bound.
AnimationClip& AnimationClip::AddPosition(std::string path, std::vector<std::pair<float, Vector3>> keys, Ease ease) {
    return AddTrack(MakeTrack(std::move(path), AnimatedProperty::LocalPosition, std::move(keys), ease, From3));
}
AnimationClip& AnimationClip::AddRotation(std::string path, std::vector<std::pair<float, Vector3>> keys, Ease ease) {
    return AddTrack(MakeTrack(std::move(path), AnimatedProperty::LocalRotation, std::move(keys), ease, From3));
}
AnimationClip& AnimationClip::AddScale(std::string path, std::vector<std::pair<float, Vector3>> keys, Ease ease) {
    return AddTrack(MakeTrack(std::move(path), AnimatedProperty::LocalScale, std::move(keys), ease, From3));
}
AnimationClip& AnimationClip::AddAnchorMin(std::string path, std::vector<std::pair<float, Vector2>> keys, Ease ease) {
    return AddTrack(MakeTrack(std::move(path), AnimatedProperty::AnchorMin, std::move(keys), ease, From2));
}
AnimationClip& AnimationClip::AddAnchorMax(std::string path, std::vector<std::pair<float, Vector2>> keys, Ease ease) {
    return AddTrack(MakeTrack(std::move(path), AnimatedProperty::AnchorMax, std::move(keys), ease, From2));
}
AnimationClip& AnimationClip::AddSizeDelta(std::string path, std::vector<std::pair<float, Vector2>> keys, Ease ease) {
    return AddTrack(MakeTrack(std::move(path), AnimatedProperty::SizeDelta, std::move(keys), ease, From2));
}
AnimationClip& AnimationClip::AddAnchoredPosition(std::string path, std::vector<std::pair<float, Vector2>> keys,
                                                  Ease ease) {
    return AddTrack(MakeTrack(std::move(path), AnimatedProperty::AnchoredPosition, std::move(keys), ease, From2));
}
AnimationClip& AnimationClip::AddColor(std::string path, std::vector<std::pair<float, engine::Color>> keys, Ease ease) {
    return AddTrack(MakeTrack(std::move(path), AnimatedProperty::Color, std::move(keys), ease,
                              [](engine::Color c) { return std::array<float, 4>{c.r, c.g, c.b, c.a}; }));
}
AnimationClip& AnimationClip::AddAlpha(std::string path, std::vector<std::pair<float, float>> keys, Ease ease) {
    return AddTrack(MakeTrack(std::move(path), AnimatedProperty::Alpha, std::move(keys), ease,
                              [](float a) { return std::array<float, 4>{a, 0.0f, 0.0f, 0.0f}; }));
}
// Stored as 1 or 0, which Write compares with 0.5. The ease has no effect, because Evaluate
// returns a switch's value before easing.
AnimationClip& AnimationClip::AddActive(std::string path, std::vector<std::pair<float, bool>> keys) {
    return AddTrack(MakeTrack(std::move(path), AnimatedProperty::Active, std::move(keys), Ease::Linear,
                              [](bool on) { return std::array<float, 4>{on ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f}; }));
}

AnimationClip& AnimationClip::AddTrack(AnimationTrack track) {
    // Keys may be given in any order. The sort is stable, so keys with equal times keep the order
    // they were given in, and in mid-track the later one takes over at that time.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    tracks.push_back(std::move(track));
    return *this;
}

// Events are kept in the order added; FireEvents sorts the ones that fall due.
AnimationClip& AnimationClip::AddEvent(float time, std::string message) {
    events.push_back(AnimationEvent{time, nullptr, std::move(message)});
    return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::function<void(Animation&)> callback) {
    events.push_back(AnimationEvent{time, std::move(callback), {}});
    return *this;
}

// --- Registry ----------------------------------------------------------------------------------

struct AnimationRegistry {
    // The ticket ties an entry to one registration. If an animation stops and starts again within
    // a pass, its old entry no longer matches, so it is not stepped twice.
    struct Entry {
        Animation* animation = nullptr;
        std::shared_ptr<bool> alive;
        uint64_t ticket = 0;
    };
    static inline std::vector<Entry> entries;
    static inline uint64_t nextTicket = 1;
    static inline bool updating = false;
    static inline uint64_t pass = 0;  // counts updates

    // The life token must be tested first: the animation pointer may belong to a destroyed
    // component and is read only after the token says it lives.
    static bool Current(const Entry& e) {
        return e.alive && *e.alive && e.animation->registered_ && e.animation->ticket_ == e.ticket;
    }
    static void Add(Animation& a) {
        if (a.registered_) return;
        a.registered_ = true;
        a.ticket_ = nextTicket++;
        entries.push_back(Entry{&a, a.lifeToken(), a.ticket_});
    }
    // Erasing right here would shift the entries under the index loop in Animations::Update.
    static void Remove(Animation& a) { a.registered_ = false; }  // its entry is swept later
    static void Sweep() {
        std::erase_if(entries, [](const Entry& e) { return !Current(e); });
    }
};

void Animations::Update(float scaledDelta, float unscaledDelta) {
    if (AnimationRegistry::updating) {
        Debug::LogError("Animations::Update: called from inside an animation event; ignored");
        return;
    }
    AnimationRegistry::updating = true;
    ++AnimationRegistry::pass;
    // Animations started during the pass (by an event) take their first step next frame.
    size_t count = AnimationRegistry::entries.size();
    for (size_t i = 0; i < count; ++i) {
        // Copied, because an event that starts another animation may grow the vector and move its
        // entries.
        AnimationRegistry::Entry e = AnimationRegistry::entries[i];
        if (!AnimationRegistry::Current(e)) continue;
        Animation& a = *e.animation;
        // Replaying an animation that is still registered keeps its old entry, which may lie ahead
        // in this very pass; this test holds back its first step.
        if (a.startedInPass_ == AnimationRegistry::pass) continue;
        // Negative deltas and speeds count as 0, so play time never runs backwards. A step of 0.02
        // s at speed 1.5 advances 0.03 s; speed 0 freezes the clip but still rewrites its pose.
        double delta = a.unscaledTime ? std::max(0.0f, unscaledDelta) : std::max(0.0f, scaledDelta);
        a.Advance(delta * std::max(0.0f, a.speed));
    }
    AnimationRegistry::Sweep();
    AnimationRegistry::updating = false;
}

// A ClampForever clip that has reached its end is off the registry and not counted, although
// IsPlaying still reports it.
size_t Animations::PlayingCount() {
    return static_cast<size_t>(std::count_if(AnimationRegistry::entries.begin(), AnimationRegistry::entries.end(),
                                             [](const auto& e) { return AnimationRegistry::Current(e); }));
}

void Animations::Clear() {
    // The flag must be cleared along with the entries, or a later Play would find the component
    // marked as registered and Add would leave it out.
    for (auto& e : AnimationRegistry::entries)
        if (e.alive && *e.alive) e.animation->registered_ = false;
    AnimationRegistry::entries.clear();
    AnimationRegistry::updating = false;
}

// --- The component -----------------------------------------------------------------------------

void Animation::AddClip(std::shared_ptr<const AnimationClip> newClip) {
    if (!newClip || newClip->name.empty()) {
        Debug::LogError(fmt::format("Animation on '{}': a clip needs a name", gameObject().name()));
        return;
    }
    for (auto& c : clips_)
        if (c->name == newClip->name) {
            // A playback in progress holds its own reference to the old clip and finishes with it;
            // the new one is used from the next Play.
            c = std::move(newClip);
            return;
        }
    clips_.push_back(std::move(newClip));
}

void Animation::AddClip(AnimationClip newClip) { AddClip(std::make_shared<const AnimationClip>(std::move(newClip))); }

void Animation::RemoveClip(std::string_view name) {
    if (IsPlaying(name)) Stop();
    std::erase_if(clips_, [name](const auto& c) { return c->name == name; });
}

std::shared_ptr<const AnimationClip> Animation::Find(std::string_view name) const {
    for (const auto& c : clips_)
        if (c->name == name) return c;
    return nullptr;
}

// The plain pointer owns nothing: it lasts as long as this component, a playback or another holder
// keeps the clip.
const AnimationClip* Animation::GetClip(std::string_view name) const { return Find(name).get(); }

bool Animation::IsPlaying(std::string_view name) const { return playing_ && playing_->name == name; }

std::string_view Animation::playingClip() const { return playing_ ? std::string_view(playing_->name) : std::string_view{}; }

// Looks up objects and components once per Play, so that Write need not search each frame. A track
// without its object or component is dropped with a warning, and the others still play.
std::vector<Animation::Binding> Animation::Bind(const AnimationClip& c) {
    std::vector<Binding> out;
    out.reserve(c.tracks.size());
    for (const auto& track : c.tracks) {
        if (track.keys.empty()) continue;
        Transform* t = track.path.empty() ? &transform() : transform().Find(track.path);
        if (!t) {
            Debug::LogWarning(fmt::format("Animation '{}' on '{}': no object at '{}'", c.name, gameObject().name(),
                                          track.path));
            continue;
        }
        GameObject& go = t->gameObject();
        // Points into the clip's own track list, so whoever holds the bindings must also hold the
        // clip; playing_ does that for bindings_.
        Binding b{&track, Ref<GameObject>(&go), {}};
        const char* needs = nullptr;
        switch (track.property) {
            case AnimatedProperty::AnchorMin:
            case AnimatedProperty::AnchorMax:
            case AnimatedProperty::SizeDelta:
            case AnimatedProperty::AnchoredPosition:
                b.component = go.GetComponent<RectTransform>();
                needs = "RectTransform";
                break;
            case AnimatedProperty::Color:
                b.component = go.GetComponent<Graphic>();
                needs = "image or text";
                break;
            case AnimatedProperty::Alpha:
                // A canvas group takes precedence over the object's own image or text.
                if (auto* group = go.GetComponent<CanvasGroup>())
                    b.component = group;
                else
                    b.component = go.GetComponent<Graphic>();
                needs = "canvas group, image or text";
                break;
            default: break;
        }
        if (needs && !b.component) {
            Debug::LogWarning(fmt::format("Animation '{}' on '{}': '{}' has no {}", c.name, gameObject().name(),
                                          go.name(), needs));
            continue;
        }
        out.push_back(std::move(b));
    }
    return out;
}

void Animation::Write(const std::vector<Binding>& bindings, float clipTime) {
    // Remembered so that a Stop or Play set off by a write below can be noticed.
    uint64_t generation = generation_;
    for (size_t i = 0; i < bindings.size(); ++i) {
        const Binding& b = bindings[i];
        GameObject* go = b.object.get();
        // The object may have been destroyed since the clip was bound; its track is then skipped.
        if (!go) continue;
        std::array<float, 4> v = Evaluate(*b.track, clipTime);
        switch (b.track->property) {
            case AnimatedProperty::LocalPosition: go->transform().set_localPosition({v[0], v[1], v[2]}); break;
            case AnimatedProperty::LocalRotation: go->transform().set_localEulerAngles({v[0], v[1], v[2]}); break;
            case AnimatedProperty::LocalScale: go->transform().set_localScale({v[0], v[1], v[2]}); break;
            case AnimatedProperty::AnchorMin:
                if (auto* r = static_cast<RectTransform*>(b.component.get())) r->set_anchorMin({v[0], v[1]});
                break;
            case AnimatedProperty::AnchorMax:
                if (auto* r = static_cast<RectTransform*>(b.component.get())) r->set_anchorMax({v[0], v[1]});
                break;
            case AnimatedProperty::SizeDelta:
                if (auto* r = static_cast<RectTransform*>(b.component.get())) r->set_sizeDelta({v[0], v[1]});
                break;
            case AnimatedProperty::AnchoredPosition:
                if (auto* r = static_cast<RectTransform*>(b.component.get())) r->set_anchoredPosition({v[0], v[1]});
                break;
            case AnimatedProperty::Color:
                if (auto* g = static_cast<Graphic*>(b.component.get())) g->color = engine::Color{v[0], v[1], v[2], v[3]};
                break;
            case AnimatedProperty::Alpha:
                // Bind may have stored either kind here, hence the checked casts; the cases above
                // have one possible type.
                if (Component* c = b.component.get()) {
                    if (auto* group = dynamic_cast<CanvasGroup*>(c))
                        group->alpha = v[0];
                    else if (auto* g = dynamic_cast<Graphic*>(c))
                        g->color.a = v[0];
                }
                break;
            case AnimatedProperty::Active:
                go->SetActive(v[0] >= 0.5f);
                // Switching objects off may have stopped this very clip (its own object or an
                // ancestor); the bindings are then gone.
                if (generation != generation_) return;
                break;
        }
    }
}

// Maps the running play time to a time within the clip; playing_ must be set. For a length of 2,
// play time 5 gives 2 for Once and 1 for Loop. PingPong has a period of 4, so 3 gives 1 on the way
// back and 5 gives 1 on the way out. A loop at exactly 2 shows time 0, not the last key.
float Animation::ClipTimeAt(double playTime) const {
    double len = playing_->length();
    if (len <= 0.0) return 0.0f;
    switch (playing_->wrapMode) {
        case WrapMode::Once:
        case WrapMode::ClampForever: return static_cast<float>(std::min(playTime, len));
        case WrapMode::Loop: return static_cast<float>(std::fmod(playTime, len));
        case WrapMode::PingPong: {
            double m = std::fmod(playTime, 2.0 * len);
            return static_cast<float>(m <= len ? m : 2.0 * len - m);
        }
    }
    return 0.0f;
}

void Animation::FireEvents(double from, double to, bool includeFrom, uint64_t generation) {
    // Keeps the clip and its events alive even if a handler stops the playback.
    std::shared_ptr<const AnimationClip> c = playing_;
    if (!c || c->events.empty()) return;
    double len = c->length();
    bool cycles = len > 0.0 && (c->wrapMode == WrapMode::Loop || c->wrapMode == WrapMode::PingPong);
    double period = c->wrapMode == WrapMode::PingPong ? 2.0 * len : len;
    // The window is open at its start, so steps 0.9 to 1.0 and 1.0 to 1.1 fire an event at 1.0
    // once, in the first. The slack shifts both ends alike, so neighbouring windows meet. A first
    // step includes its start, which lets an event at time 0 fire.
    auto inRange = [&](double t) { return (includeFrom ? t >= from : t > from + kSlack) && t <= to + kSlack; };

    // Every moment in (from, to] at which an event falls, in play order.
    std::vector<std::pair<double, size_t>> due;
    if (!cycles) {
        // An event beyond a fixed length is pulled to the end: with length 1, one set at 1.5 fires
        // when play reaches 1.
        for (size_t i = 0; i < c->events.size(); ++i)
            if (inRange(std::min<double>(c->events[i].time, len))) due.emplace_back(c->events[i].time, i);
    } else {
        // Finds which passes the step touches. For a 1 s loop, a step from 0.9 to 2.1 covers
        // passes 0 to 2, and an event at 0.5 falls due once, at 1.5.
        int64_t first = static_cast<int64_t>(std::floor(from / period));
        int64_t last = static_cast<int64_t>(std::floor(to / period));
        // After a long stall the latest passes are kept and the earlier ones dropped: if the step
        // ends in pass 1000, replay begins at 936.
        first = std::max(first, last - kMaxPassesPerStep);
        for (int64_t k = first; k <= last; ++k) {
            double base = static_cast<double>(k) * period;
            for (size_t i = 0; i < c->events.size(); ++i) {
                // For a ping-pong clip of length 2, an event at 0.5 falls at 0.5 and 3.5, then
                // again at 4.5. Events at 0 or 2 sit on a turning point and come once per period.
                double e = std::clamp<double>(c->events[i].time, 0.0, len);
                if (inRange(base + e)) due.emplace_back(base + e, i);
                // On the way back a ping-pong clip passes its inner events once more.
                if (c->wrapMode == WrapMode::PingPong && e > 0.0 && e < len && inRange(base + period - e))
                    due.emplace_back(base + period - e, i);
            }
        }
    }
    // Stable, so events due at the same moment fire in the order they were collected.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // A handler may destroy this component. The local token stays readable then, and must be
    // tested before generation_, which is a member.
    std::shared_ptr<bool> alive = lifeToken();
    for (const auto& [at, index] : due) {
        const AnimationEvent& e = c->events[index];
        if (e.callback) e.callback(*this);
        if (!*alive || generation != generation_) return;
        if (!e.message.empty()) {
            // A snapshot of checked references, since a handler may add or remove components while
            // the message goes round.
            std::vector<Ref<Component>> targets;
            for (const auto& comp : gameObject().components()) targets.emplace_back(comp.get());
            for (auto& ref : targets)
                if (Component* comp = ref.get(); comp && comp->isActiveAndEnabled()) comp->OnMessage(e.message);
            if (!*alive || generation != generation_) return;
        }
    }
}

void Animation::Advance(double delta) {
    if (!playing_ || held_) {
        AnimationRegistry::Remove(*this);
        return;
    }
    std::shared_ptr<const AnimationClip> c = playing_;
    uint64_t generation = generation_;
    std::shared_ptr<bool> alive = lifeToken();
    double from = elapsed_;
    // Events at time 0 fire in the first step, not inside Play.
    bool includeFrom = freshStart_;
    freshStart_ = false;
    elapsed_ += delta;
    double len = c->length();
    // A clip of length 0 ends in its first step whatever its wrap mode.
    bool ends = c->wrapMode == WrapMode::Once || c->wrapMode == WrapMode::ClampForever || len <= 0.0;
    // Snapped to the exact end, so rounding cannot make the end test below miss, and overshoot is
    // cut off: 0.95 plus 0.1 on a 1 s clip becomes 1.
    if (ends && elapsed_ + kSlack >= len) elapsed_ = std::max(len, 0.0);

    // The pose comes before the events, so a handler sees the object as it stands at the end of
    // this step.
    Write(bindings_, ClipTimeAt(elapsed_));
    if (!*alive || generation != generation_) return;
    FireEvents(from, elapsed_, includeFrom, generation);
    if (!*alive || generation != generation_) return;

    if (!ends || elapsed_ < len) return;
    // Off the registry before the end is announced: a listener may start the next clip.
    AnimationRegistry::Remove(*this);
    std::string name = c->name;
    if (c->wrapMode == WrapMode::ClampForever && len > 0.0) {
        // Keeps playing_ set, so the clip still counts as playing, but its pose is no longer
        // written each frame.
        held_ = true;
    } else {
        playing_.reset();
        bindings_.clear();
        ++generation_;
    }
    // Comes last because a listener may start another clip or destroy the component; no member is
    // used afterwards. Stop does not raise it, and neither does a loop of positive length.
    onClipEnd.Invoke(name);
}

bool Animation::Play() {
    if (clip.empty()) {
        Debug::LogWarning(fmt::format("Animation on '{}': no default clip to play", gameObject().name()));
        return false;
    }
    return Play(clip);
}

bool Animation::Play(std::string_view name) {
    std::shared_ptr<const AnimationClip> c = Find(name);
    if (!c) {
        Debug::LogWarning(fmt::format("Animation '{}' not found on '{}'", name, gameObject().name()));
        return false;
    }
    if (!isActiveAndEnabled()) {
        Debug::LogWarning(
            fmt::format("Animation '{}' on '{}' cannot play: the object is inactive", name, gameObject().name()));
        return false;
    }
    // Marks any playback still running further up the call stack as outdated, so it returns
    // without touching the new one.
    ++generation_;
    uint64_t generation = generation_;
    playing_ = c;
    bindings_ = Bind(*c);
    elapsed_ = 0.0;
    held_ = false;
    freshStart_ = true;
    // Shows the first pose at once instead of waiting for the next Update.
    Write(bindings_, 0.0f);
    // The first pose may itself have switched this object off or set off another Play; this call
    // then reports failure and must not register.
    if (generation != generation_) return false;
    AnimationRegistry::Add(*this);
    // The pass counter is raised before its first use, so 0 never matches a running pass.
    startedInPass_ = AnimationRegistry::updating ? AnimationRegistry::pass : 0;
    return true;
}

// Leaves the objects in their last written pose. Calling it with nothing playing does nothing.
void Animation::Stop() {
    if (!playing_) return;
    playing_.reset();
    bindings_.clear();
    held_ = false;
    ++generation_;
    AnimationRegistry::Remove(*this);
}

void Animation::Stop(std::string_view name) {
    if (IsPlaying(name)) Stop();
}

void Animation::Sample(std::string_view name, float seconds) {
    std::shared_ptr<const AnimationClip> c = Find(name);
    if (!c) {
        Debug::LogWarning(fmt::format("Animation '{}' not found on '{}'", name, gameObject().name()));
        return;
    }
    // Uses its own bindings, so a clip can be posed without playing it or firing its events, even
    // on an inactive object. A playback in progress goes on and writes its own values at its next
    // step.
    std::vector<Binding> bindings = Bind(*c);
    Write(bindings, std::clamp(seconds, 0.0f, c->length()));
}

// OnDisable has stopped whatever was playing, so each enable starts the default clip from its
// beginning; without playAutomatically nothing resumes.
void Animation::OnEnable() {
    if (playAutomatically && !clip.empty()) Play(clip);
}

void Animation::OnDisable() { Stop(); }

void Animation::OnDestroy() { Stop(); }

}  // namespace engine
