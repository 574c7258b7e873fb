#pragma once
// The speakers, through SDL_mixer. Each voice takes a mixer channel; the channel plays a
// silent carrier and an effect on it writes the voice's clip, resampled on the fly, so pitch
// can change while a clip plays (an engine note following the revs) and clips need no
// conversion up front. SDL_mixer mixes the channels, and pauses and halts them.
//
// Opening fails softly: without a sound card (or with SDL_AUDIODRIVER=dummy and no mixer)
// Open logs why and returns null, and the game plays on silently.

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Audio.h"

namespace render {

class MixerAudioDevice final : public engine::AudioDevice {
public:
    static constexpr int kChannels = 32;

    static std::unique_ptr<MixerAudioDevice> Open();
    // Only Open makes devices; the key keeps anyone else from building a closed one.
    class Key {
        friend class MixerAudioDevice;
        Key() = default;
    };
    explicit MixerAudioDevice(Key) {}
    ~MixerAudioDevice() override;

    engine::VoiceId Play(const std::shared_ptr<const engine::AudioClip>& clip,
                         const engine::VoiceSettings& settings) override;
    void Stop(engine::VoiceId voice) override;
    void Pause(engine::VoiceId voice) override;
    void Resume(engine::VoiceId voice) override;
    void SetVolume(engine::VoiceId voice, float volume) override;
    void SetPitch(engine::VoiceId voice, float pitch) override;
    void SetLoop(engine::VoiceId voice, bool loop) override;
    bool IsActive(engine::VoiceId voice) override;
    void StopAll() override;
    std::string_view name() const override { return "SDL_mixer"; }
    bool sounds() const override { return true; }

    int frequency() const { return frequency_; }
    int outputChannels() const { return outputChannels_; }
    // Output frames written by the voices so far (to check that sound really flows).
    uint64_t framesWritten() const { return framesWritten_.load(); }

    // One playing clip. Shared with the audio thread, which reads it under `lock`.
    struct Voice {
        std::mutex lock;
        engine::VoiceId id = 0;
        std::shared_ptr<const engine::AudioClip> clip;
        double position = 0.0;  // in clip frames
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool finished = false;
        MixerAudioDevice* device = nullptr;
    };

    struct Format {
        int frequency = 44100;
        bool floats = false;  // 32-bit float samples, else signed 16-bit
        int channels = 2;
    };
    // Writes the next `frames` output frames of the voice into `out`, replacing what is there
    // (silence once a clip without loop has ended). Returns the frames that carried the clip.
    // The caller holds the voice's lock.
    static int Mix(Voice& voice, const Format& format, void* out, int frames);

private:
    static void Effect(int channel, void* stream, int length, void* userData);
    static void EffectDone(int channel, void* userData);
    // The channel of a live voice, or -1.
    int ChannelOf(engine::VoiceId voice);
    // Frees channels whose voices have run out.
    void Reap();

    int frequency_ = 0;
    Uint16 format_ = 0;
    int outputChannels_ = 0;
    Format mixFormat_;
    std::vector<uint8_t> carrierData_;
    Mix_Chunk* carrier_ = nullptr;
    std::unique_ptr<Voice> voices_[kChannels];
    engine::VoiceId next_ = 1;
    std::atomic<uint64_t> framesWritten_{0};
    bool open_ = false;
};

}  // namespace render
