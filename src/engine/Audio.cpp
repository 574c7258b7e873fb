/*
 * Holds the table of audio clips by name, the one installed output device, and the source
 * component that plays clips through it. A source looks its clip up by name when it starts, hands
 * it to the device and keeps the returned voice id, then works out from frame time when the clip
 * ends, without asking the device. Clips may make their samples on demand; they are made early
 * when the device really sounds. Each id is stored with the device generation, so ids from a
 * replaced device are dropped, not passed on.
 */
#include "engine/Audio.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

namespace {

// Built on first use, so it is ready however early a clip is registered. std::less<> allows lookup
// by string_view without building a string.
std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>& ClipTable() {
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> table;
    return table;
}

// Starts with a silent device and Install replaces null with another, so callers dereference it
// unchecked.
std::unique_ptr<AudioDevice>& InstalledDevice() {
    static std::unique_ptr<AudioDevice> device = std::make_unique<NullAudioDevice>();
    return device;
}

// Goes up with every Install; a source compares it with its stored copy before using its voice id.
uint64_t deviceGeneration = 1;

// A missing clip is reported once per name: sources retrigger effects every few frames.
void ReportMissingClip(const std::string& name) {
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(name).second) Debug::LogWarning(fmt::format("Audio clip not found : {}", name));
}

}  // namespace

// --- Clips ------------------------------------------------------------------------------------

struct AudioClip::Made {
    // Sits behind a shared pointer, so copies of a clip share one result and the generator runs
    // once for all of them.
    std::once_flag once;
    std::function<std::vector<float>()> make;
    std::vector<float> samples;
    std::atomic<bool> ready{false};
};

// Without a generator the frame count is dropped and the clip keeps its empty samples.
AudioClip AudioClip::OnDemand(std::string name, int sampleRate, int channels, size_t frames,
                              std::function<std::vector<float>()> make) {
    AudioClip clip;
    clip.name = std::move(name);
    clip.sampleRate = sampleRate;
    clip.channels = channels;
    if (make) {
        clip.made_ = std::make_shared<Made>();
        clip.made_->make = std::move(make);
        clip.madeFrames_ = frames;
    }
    return clip;
}

const std::vector<float>& AudioClip::Samples() const {
    if (!made_) return samples;
    // Concurrent callers wait here for the first. If the generator throws, the flag stays unset
    // and the next call tries again.
    std::call_once(made_->once, [this] {
        std::vector<float> out = made_->make();
        // 1000 promised frames in stereo want 2000 samples: 1900 are padded with 100 zeros, 2100
        // lose the last 100.
        const size_t want = madeFrames_ * static_cast<size_t>(std::max(channels, 1));
        if (out.size() != want) {
            Debug::LogWarning(fmt::format("Audio clip '{}' made {} samples, not the {} its length promised; fitted",
                                          name, out.size(), want));
            out.resize(want, 0.0f);
        }
        made_->samples = std::move(out);
        // Frees whatever the generator captured, as it won't run again.
        made_->make = nullptr;
        made_->ready.store(true, std::memory_order_release);
    });
    return made_->samples;
}

// The acquire pairs with the release store in Samples, so a true result means the samples are
// visible to this thread.
bool AudioClip::ready() const { return !made_ || made_->ready.load(std::memory_order_acquire); }

bool AudioClips::Register(AudioClip clip) {
    // An on-demand clip is judged by its promised length, so checking it doesn't run the
    // generator.
    const size_t count = clip.onDemand() ? clip.frames() * static_cast<size_t>(std::max(clip.channels, 1))
                                         : clip.samples.size();
    if (clip.name.empty() || count == 0 || clip.sampleRate <= 0 || clip.channels < 1 || clip.channels > 2 ||
        count % static_cast<size_t>(clip.channels) != 0) {
        Debug::LogError(fmt::format("Audio clip '{}' not registered: it needs a name, samples, a sample rate and "
                                    "one or two channels",
                                    clip.name));
        return false;
    }
    std::string name = clip.name;
    auto shared = std::make_shared<const AudioClip>(std::move(clip));
    if (AudioDevice::Current().sounds()) shared->Samples();
    // A clip of the same name is replaced; whoever still holds the old one keeps it alive.
    ClipTable()[name] = std::move(shared);
    return true;
}

void AudioClips::MakeAll() {
    for (const auto& [name, clip] : ClipTable()) clip->Samples();
}

std::shared_ptr<const AudioClip> AudioClips::Find(std::string_view name) {
    auto& table = ClipTable();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

std::vector<std::string> AudioClips::Names() {
    std::vector<std::string> out;
    for (const auto& [name, clip] : ClipTable()) out.push_back(name);
    return out;
}

void AudioClips::Clear() { ClipTable().clear(); }

// --- Devices ----------------------------------------------------------------------------------

AudioDevice& AudioDevice::Current() { return *InstalledDevice(); }

// The caller takes ownership of the previous device, its voices already stopped. Sources playing
// through the swap count on in silence until started again.
std::unique_ptr<AudioDevice> AudioDevice::Install(std::unique_ptr<AudioDevice> device) {
    auto& slot = InstalledDevice();
    slot->StopAll();
    std::unique_ptr<AudioDevice> previous = std::move(slot);
    slot = device ? std::move(device) : std::make_unique<NullAudioDevice>();
    ++deviceGeneration;
    // A speaker gets every clip ready now, at start-up, not on a clip's first play mid-game.
    if (slot->sounds()) AudioClips::MakeAll();
    return previous;
}

uint64_t AudioDevice::Generation() { return deviceGeneration; }

VoiceId NullAudioDevice::Play(const std::shared_ptr<const AudioClip>&, const VoiceSettings&) { return next_++; }

VoiceId RecordingAudioDevice::Play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& settings) {
    VoiceId id = next_++;
    std::string name = clip ? clip->name : std::string{};
    calls_.push_back({CallKind::Play, id, name, settings.volume, settings.pitch, settings.loop});
    voices_[id] = Voice{name, settings, false};
    return id;
}

// An unknown or already stopped voice is neither logged nor changed; the other per-voice calls do
// the same.
void RecordingAudioDevice::Stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    calls_.push_back({CallKind::Stop, voice, it->second.clip});
    voices_.erase(it);
}

void RecordingAudioDevice::Pause(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    calls_.push_back({CallKind::Pause, voice, it->second.clip});
    it->second.paused = true;
}

void RecordingAudioDevice::Resume(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    calls_.push_back({CallKind::Resume, voice, it->second.clip});
    it->second.paused = false;
}

void RecordingAudioDevice::SetVolume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    calls_.push_back({CallKind::SetVolume, voice, it->second.clip, volume});
    it->second.settings.volume = volume;
}

void RecordingAudioDevice::SetPitch(VoiceId voice, float pitch) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // The fields are positional: the 0 only fills the volume slot.
    calls_.push_back({CallKind::SetPitch, voice, it->second.clip, 0.0f, pitch});
    it->second.settings.pitch = pitch;
}

void RecordingAudioDevice::SetLoop(VoiceId voice, bool loop) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    calls_.push_back({CallKind::SetLoop, voice, it->second.clip, 0.0f, 0.0f, loop});
    it->second.settings.loop = loop;
}

// Logged even with no voices, so being swapped out by Install leaves an entry too.
void RecordingAudioDevice::StopAll() {
    calls_.push_back({CallKind::StopAll, 0, {}});
    voices_.clear();
}

// With several voices on one clip the first in container order is returned; the pointer dies with
// that voice.
const RecordingAudioDevice::Voice* RecordingAudioDevice::FindVoice(std::string_view clip) const {
    for (const auto& [id, v] : voices_)
        if (v.clip == clip) return &v;
    return nullptr;
}

// --- AudioSource ------------------------------------------------------------------------------

void AudioSource::set_volume(float v) {
    // NaN becomes silence. The value is kept without a voice too, and the next start uses it.
    volume_ = Mathf::Clamp01(std::isnan(v) ? 0.0f : v);
    if (voice_ && deviceGeneration_ == AudioDevice::Generation()) AudioDevice::Current().SetVolume(voice_, volume_);
}

void AudioSource::set_pitch(float p) {
    // At pitch 0 the position stands still in Update, so the clip doesn't end.
    pitch_ = Mathf::Clamp(std::isnan(p) ? 1.0f : p, 0.0f, 3.0f);
    if (voice_ && deviceGeneration_ == AudioDevice::Generation()) AudioDevice::Current().SetPitch(voice_, pitch_);
}

float AudioSource::clipLength() const {
    auto c = AudioClips::Find(clip);
    return c ? c->length() : 0.0f;
}

// The generation check matters because an old id could name some other source's voice on the new
// device.
void AudioSource::ReleaseVoice() {
    if (voice_ && deviceGeneration_ == AudioDevice::Generation()) AudioDevice::Current().Stop(voice_);
    voice_ = 0;
}

void AudioSource::StartVoice() {
    ReleaseVoice();
    auto c = AudioClips::Find(clip);
    if (!c) {
        ReportMissingClip(clip);
        state_ = State::Stopped;
        return;
    }
    // Kept for the whole play, so changing the clip name midway doesn't move the end.
    length_ = c->length();
    position_ = 0.0f;
    state_ = State::Playing;
    loopPlaying_ = loop;
    deviceGeneration_ = AudioDevice::Generation();
    voice_ = AudioDevice::Current().Play(c, VoiceSettings{volume_, pitch_, loop});
}

void AudioSource::Play() {
    paused_ = false;
    if (clip.empty()) {
        Stop();
        return;
    }
    StartVoice();
}

void AudioSource::PlayDelayed(float delaySeconds) {
    // Whatever plays is cut now, not when the delay runs out.
    ReleaseVoice();
    paused_ = false;
    position_ = 0.0f;
    if (clip.empty()) {
        state_ = State::Stopped;
        return;
    }
    // Written as a negation so that NaN also starts at once.
    if (!(delaySeconds > 0.0f)) {
        StartVoice();
        return;
    }
    delay_ = delaySeconds;
    state_ = State::Waiting;
}

void AudioSource::Stop() {
    ReleaseVoice();
    state_ = State::Stopped;
    paused_ = false;
    position_ = 0.0f;
    delay_ = 0.0f;
}

// Also freezes a pending delay, since Update returns early while paused.
void AudioSource::Pause() {
    if (state_ == State::Stopped || paused_) return;
    paused_ = true;
    if (voice_ && deviceGeneration_ == AudioDevice::Generation()) AudioDevice::Current().Pause(voice_);
}

void AudioSource::Resume() {
    if (!paused_) return;
    paused_ = false;
    if (voice_ && deviceGeneration_ == AudioDevice::Generation()) AudioDevice::Current().Resume(voice_);
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Update() {
    if (paused_ || state_ == State::Stopped) return;
    float dt = followTimeScale ? Time::deltaTime : Time::unscaledDeltaTime;
    if (state_ == State::Waiting) {
        delay_ -= dt;
        // The clip is looked up only now, and starts at 0 even if the frame overshot the delay.
        if (delay_ <= 0.0f) StartVoice();
        return;
    }
    // loop is a plain field, so a change during play is noticed and passed on here.
    if (loop != loopPlaying_) {
        loopPlaying_ = loop;
        if (voice_ && deviceGeneration_ == AudioDevice::Generation()) AudioDevice::Current().SetLoop(voice_, loop);
    }
    // Position counts clip seconds: 0.5 s at pitch 2 advances it by 1.
    position_ += dt * pitch_;
    if (position_ < length_) return;
    if (loop && length_ > 0.0f) {
        // Keeps the overshoot, even over several passes: 5.5 in a 2 s clip becomes 1.5. The length
        // check above avoids a NaN from dividing by zero.
        position_ = std::fmod(position_, length_);
        return;
    }
    // The clip has run out; the device's voice ends about now too, so letting it go cuts off
    // nothing a player could hear and keeps the device from holding on to finished voices.
    ReleaseVoice();
    state_ = State::Stopped;
    position_ = 0.0f;
}

// Position, pause and pending delay are all lost.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
