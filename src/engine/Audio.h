#pragma once
// Sound as the game sees it: clips registered by name (PCM samples, usually synthesised at
// start-up), audio sources that play them, and the device that turns them into sound. The
// device is an interface so that headless runs stay silent (the null device) and tests can
// watch what would have been played (the recording device); the window build installs the
// SDL_mixer device.
//
// An audio source keeps its own clock of how far its clip has played, in real time scaled by
// its pitch, so isPlaying() answers the same in a headless run as with a speaker attached.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;            // 1 mono, 2 stereo (interleaved)
    std::vector<float> samples;  // -1..1; empty on a clip made on demand (read Samples())

    // A clip whose length is known now and whose samples are made by `make` the first time
    // something asks for them: a run with no speaker never pays for synthesising its sound.
    static AudioClip OnDemand(std::string name, int sampleRate, int channels, size_t frames,
                              std::function<std::vector<float>()> make);

    // The samples, made first if the clip is made on demand (once, safe from any thread). A
    // maker that returns the wrong count is padded with silence or cut to the promised length.
    const std::vector<float>& Samples() const;
    bool onDemand() const { return made_ != nullptr; }
    // Whether the samples exist yet.
    bool ready() const;

    size_t frames() const {
        if (made_) return madeFrames_;
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
    // Seconds at pitch 1.
    float length() const {
        return sampleRate > 0 ? static_cast<float>(frames()) / static_cast<float>(sampleRate) : 0.0f;
    }

    // Set by OnDemand only; public so a clip stays a plain aggregate ({name, rate, channels, samples}).
    struct Made;
    std::shared_ptr<Made> made_ = nullptr;
    size_t madeFrames_ = 0;
};

// The clips the game can play, by name. A clip registered again under the same name replaces
// the old one for new plays; voices already playing keep the samples they started with.
class AudioClips {
public:
    // False (and logged) for a clip without a name, samples, a sample rate or 1-2 channels.
    static bool Register(AudioClip clip);
    static std::shared_ptr<const AudioClip> Find(std::string_view name);
    static std::vector<std::string> Names();
    static void Clear();
    // Makes the samples of every clip made on demand, so a device that sounds never waits for one.
    static void MakeAll();
};

using VoiceId = uint64_t;  // 0 is never a voice

struct VoiceSettings {
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback speed, 0..3
    bool loop = false;
};

// Where sound comes out. Calls with a voice the device does not know (finished, stopped, or
// from another device) do nothing.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Starts a voice; 0 when the device cannot play it (no free channel, device closed).
    virtual VoiceId Play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& settings) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetPitch(VoiceId voice, float pitch) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    // Still sounding or paused, not yet finished or stopped.
    virtual bool IsActive(VoiceId voice) = 0;
    virtual void StopAll() = 0;
    virtual std::string_view name() const = 0;
    // True for a device that turns samples into sound; the others need only a clip's length.
    virtual bool sounds() const { return false; }

    // The device in use; the null device until one is installed.
    static AudioDevice& Current();
    // Installs a device (null puts the null device back) and returns the previous one. Voices
    // of the previous device are stopped first.
    static std::unique_ptr<AudioDevice> Install(std::unique_ptr<AudioDevice> device);
    // Changes with every Install, so a source knows its voice belonged to an older device.
    static uint64_t Generation();
};

// Plays nothing; every voice is forgotten at once.
class NullAudioDevice final : public AudioDevice {
public:
    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& settings) override;
    void Stop(VoiceId) override {}
    void Pause(VoiceId) override {}
    void Resume(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    void SetPitch(VoiceId, float) override {}
    void SetLoop(VoiceId, bool) override {}
    bool IsActive(VoiceId) override { return false; }
    void StopAll() override {}
    std::string_view name() const override { return "null"; }

private:
    VoiceId next_ = 1;
};

// Remembers every call, for tests: what was played, at which volume, and what each voice is
// doing now.
class RecordingAudioDevice final : public AudioDevice {
public:
    enum class CallKind { Play, Stop, Pause, Resume, SetVolume, SetPitch, SetLoop, StopAll };
    struct Call {
        CallKind kind;
        VoiceId voice = 0;
        std::string clip;
        float volume = 0.0f;
        float pitch = 0.0f;
        bool loop = false;
    };
    struct Voice {
        std::string clip;
        VoiceSettings settings;
        bool paused = false;
    };

    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& settings) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void SetLoop(VoiceId voice, bool loop) override;
    bool IsActive(VoiceId voice) override { return voices_.count(voice) > 0; }
    void StopAll() override;
    std::string_view name() const override { return "recording"; }

    const std::vector<Call>& calls() const { return calls_; }
    const std::map<VoiceId, Voice>& voices() const { return voices_; }
    // The live voice playing this clip, or null.
    const Voice* FindVoice(std::string_view clip) const;
    void ClearCalls() { calls_.clear(); }

private:
    std::vector<Call> calls_;
    std::map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
};

// A player of one clip at a time. Starting a clip cuts off the one before.
class AudioSource : public Component {
public:
    std::string clip;  // name of a registered clip; empty plays nothing
    bool loop = false;
    bool playOnAwake = false;
    // Follows the game's time scale (frozen by a pause) instead of real time.
    bool followTimeScale = false;

    float volume() const { return volume_; }
    void set_volume(float v);  // clamped to 0..1
    float pitch() const { return pitch_; }
    void set_pitch(float p);   // clamped to 0..3

    void Play();
    // Plays after `delaySeconds`; isPlaying() is true while it waits.
    void PlayDelayed(float delaySeconds);
    void Stop();
    void Pause();
    // Carries on from where Pause left the clip (also "UnPause").
    void Resume();
    void UnPause() { Resume(); }

    // Playing or waiting to start; false while paused.
    bool isPlaying() const { return !paused_ && state_ != State::Stopped; }
    bool isPaused() const { return paused_; }
    // Seconds into the clip.
    float time() const { return position_; }
    // Length of the current clip at pitch 1, 0 when it is not registered.
    float clipLength() const;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    enum class State { Stopped, Waiting, Playing };
    void StartVoice();
    void ReleaseVoice();

    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    State state_ = State::Stopped;
    bool paused_ = false;
    float delay_ = 0.0f;
    float position_ = 0.0f;
    float length_ = 0.0f;
    VoiceId voice_ = 0;
    uint64_t deviceGeneration_ = 0;  // the device the voice belongs to
    bool loopPlaying_ = false;       // the loop flag the voice was started or last updated with
};

}  // namespace engine
