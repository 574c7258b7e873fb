#pragma once
// Clip animation: an Animation component plays named AnimationClips, each a set of keyframe
// tracks that write a property of the animated object or of one of its descendants (a
// Transform's local position, rotation or scale; a RectTransform's anchors, size or anchored
// position; the colour or alpha of an image, a text or a canvas group; the active flag).
//
//   AnimationClip pop("PopupIn", 0.3f);
//   pop.AddScale("", {{0.0f, Vector3::one() * 0.6f}, {0.3f, Vector3::one()}}, Ease::OutBack)
//      .AddAlpha("", {{0.0f, 0.0f}, {0.15f, 1.0f}})
//      .AddEvent(0.3f, "PopupShown");
//   auto* anim = go->AddComponent<Animation>();
//   anim->AddClip(std::move(pop));
//   anim->clip = "PopupIn";       // the default clip, played whenever the component is enabled
//
// Times are in seconds from the clip's start. Keys are sampled between their neighbours with
// the ease of the earlier key (linear unless given); before the first key a track holds its
// first value, after the last key its last one. Rotations are Euler angles in degrees and are
// interpolated as angles, so a clip can spin an object once round (0 to 360).
//
// One clip plays at a time per component; Play replaces the running one. Play writes the clip's
// first frame at once, so nothing shows its old pose for a frame. The engine advances every
// playing animation once per frame, right after the tweens; a component that plays nothing
// costs nothing per frame (playing animations sit in a registry, the rest are never visited).
// A clip held at its end (ClampForever) leaves the registry too, while still reading as playing.
//
// Events fire when play time passes their time (each cycle of a looping clip, both ways of a
// ping-pong one): their callback first, then their message to the components of the animated
// object (OnMessage). A clip that comes to its end (Once, ClampForever) raises onClipEnd with its
// name. Callbacks may play, stop or destroy anything, including this component.
//
// Deactivating the object or disabling the component stops the clip where it stands (no end
// event). Everything here runs on the main thread.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

namespace engine {

class Animation;

// What happens when play time runs past the clip's length.
enum class WrapMode {
    Once,          // the last frame is written, the clip stops and onClipEnd fires
    Loop,          // starts again from the beginning, for ever
    PingPong,      // plays backwards to the start, then forwards again, for ever
    ClampForever,  // stays on the last frame, still playing, until stopped; onClipEnd fires once
};

enum class AnimatedProperty {
    LocalPosition,     // Vector3, Transform::localPosition
    LocalRotation,     // Vector3 Euler angles in degrees, Transform::localEulerAngles
    LocalScale,        // Vector3
    AnchorMin,         // Vector2, RectTransform
    AnchorMax,         // Vector2, RectTransform
    SizeDelta,         // Vector2, RectTransform
    AnchoredPosition,  // Vector2, RectTransform
    Color,             // RGBA of the Graphic (Image, Text) on the target
    Alpha,             // the CanvasGroup's alpha when the target has one, else the Graphic's alpha
    Active,            // the target object's active flag: on while the value is 0.5 or more
};

struct Keyframe {
    float time = 0.0f;
    std::array<float, 4> value{};  // as many components as the property has
    Ease ease = Ease::Linear;      // shape of the stretch from this key to the next
};

struct AnimationTrack {
    // The animated object's descendant, as Transform::Find takes it ("Frame/Title"); empty for
    // the object itself.
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    std::vector<Keyframe> keys;  // in increasing time
};

struct AnimationEvent {
    float time = 0.0f;
    std::function<void(Animation&)> callback;
    std::string message;  // sent to the components of the animated object when not empty
};

class AnimationClip {
public:
    AnimationClip() = default;
    // A length of 0 takes the time of the last key or event.
    explicit AnimationClip(std::string clipName, float clipLength = 0.0f, WrapMode mode = WrapMode::Once)
        : name(std::move(clipName)), wrapMode(mode), length_(clipLength) {}

    std::string name;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;

    // Seconds of one pass through the clip.
    float length() const;
    void set_length(float seconds) { length_ = seconds; }

    // Builders: one track each, keys as (time, value) pairs, the same ease on every stretch.
    AnimationClip& AddPosition(std::string path, std::vector<std::pair<float, Vector3>> keys, Ease ease = Ease::Linear);
    AnimationClip& AddRotation(std::string path, std::vector<std::pair<float, Vector3>> keys, Ease ease = Ease::Linear);
    AnimationClip& AddScale(std::string path, std::vector<std::pair<float, Vector3>> keys, Ease ease = Ease::Linear);
    AnimationClip& AddAnchorMin(std::string path, std::vector<std::pair<float, Vector2>> keys, Ease ease = Ease::Linear);
    AnimationClip& AddAnchorMax(std::string path, std::vector<std::pair<float, Vector2>> keys, Ease ease = Ease::Linear);
    AnimationClip& AddSizeDelta(std::string path, std::vector<std::pair<float, Vector2>> keys, Ease ease = Ease::Linear);
    AnimationClip& AddAnchoredPosition(std::string path, std::vector<std::pair<float, Vector2>> keys,
                                       Ease ease = Ease::Linear);
    AnimationClip& AddColor(std::string path, std::vector<std::pair<float, engine::Color>> keys,
                            Ease ease = Ease::Linear);
    AnimationClip& AddAlpha(std::string path, std::vector<std::pair<float, float>> keys, Ease ease = Ease::Linear);
    AnimationClip& AddActive(std::string path, std::vector<std::pair<float, bool>> keys);
    AnimationClip& AddTrack(AnimationTrack track);
    AnimationClip& AddEvent(float time, std::string message);
    AnimationClip& AddEvent(float time, std::function<void(Animation&)> callback);

private:
    float length_ = 0.0f;
};

class Animation : public Component {
public:
    // The default clip: played whenever the component is enabled (playAutomatically).
    std::string clip;
    bool playAutomatically = true;
    // Real time instead of game time: the clip runs on while the game is frozen (pause, ads).
    bool unscaledTime = false;
    // Multiplies the play rate; 0 holds the clip, negative values count as 0.
    float speed = 1.0f;

    // Raised once when a clip comes to its end, with its name (Once and ClampForever clips).
    Event<const std::string&> onClipEnd;

    // Clips are shared: templates built many times can hand every copy the same clip.
    void AddClip(std::shared_ptr<const AnimationClip> newClip);
    void AddClip(AnimationClip newClip);
    void RemoveClip(std::string_view name);
    const AnimationClip* GetClip(std::string_view name) const;
    int GetClipCount() const { return static_cast<int>(clips_.size()); }

    // Plays the default clip; false (with a log line) when there is none.
    bool Play();
    // Starts a clip from its beginning. An unknown name, or an inactive object, is logged and
    // changes nothing; the call returns false.
    bool Play(std::string_view name);
    // Stops whatever plays, leaving every property as it stands. No end event.
    void Stop();
    // Stops the named clip when it is the one playing.
    void Stop(std::string_view name);

    bool isPlaying() const { return playing_ != nullptr; }
    bool IsPlaying(std::string_view name) const;
    // The playing clip's name; empty when nothing plays.
    std::string_view playingClip() const;
    // Seconds of play of the current clip (wrapping not applied), 0 when nothing plays.
    float time() const { return playing_ ? static_cast<float>(elapsed_) : 0.0f; }

    // Writes a clip's frame at a time without playing it (editors, tests, jumping to an end).
    void Sample(std::string_view name, float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct AnimationRegistry;
    friend struct Animations;
    struct Binding {
        const AnimationTrack* track = nullptr;
        Ref<GameObject> object;
        Ref<Component> component;  // the RectTransform, Graphic or CanvasGroup written
    };

    std::shared_ptr<const AnimationClip> Find(std::string_view name) const;
    std::vector<Binding> Bind(const AnimationClip& c);
    void Write(const std::vector<Binding>& bindings, float clipTime);
    // Advances play by delta seconds; leaves the registry once the clip needs no more frames.
    void Advance(double delta);
    void FireEvents(double from, double to, bool includeFrom, uint64_t generation);
    float ClipTimeAt(double playTime) const;

    std::vector<std::shared_ptr<const AnimationClip>> clips_;
    std::shared_ptr<const AnimationClip> playing_;
    std::vector<Binding> bindings_;
    double elapsed_ = 0.0;
    bool freshStart_ = false;  // events at time 0 still to fire
    bool held_ = false;        // ClampForever clip resting on its end
    bool registered_ = false;
    uint64_t ticket_ = 0;          // identifies this play's registry entry
    uint64_t startedInPass_ = 0;   // the update pass that started it from an event: steps from the next
    uint64_t generation_ = 0;  // bumps with every Play and Stop, so callbacks can tell
};

// The engine's frame loop drives playing animations through here.
struct Animations {
    // Advances every playing animation: game-time ones by scaledDelta, unscaled ones by
    // unscaledDelta (seconds).
    static void Update(float scaledDelta, float unscaledDelta);
    // Animations that need per-frame work now.
    static size_t PlayingCount();
    // Forgets every playing animation (engine reset).
    static void Clear();
};

}  // namespace engine
