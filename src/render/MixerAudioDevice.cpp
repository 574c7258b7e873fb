/*
 * Plays audio clips through SDL_mixer, but does the resampling, volume and looping itself. Each
 * voice occupies a mixer channel that loops a silent carrier chunk, and an effect registered on
 * that channel overwrites the silence with the voice's sound. The effect runs on the mixing
 * thread, while the other calls change a voice under that voice's lock. A clip that ends only sets
 * a flag; Reap, called from Play and IsActive, later halts the channel and frees the voice. A
 * channel must be halted before its voice is destroyed, since the effect holds a plain pointer to
 * it.
 */
#include "render/MixerAudioDevice.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Log.h"

namespace render {

using engine::VoiceId;

namespace {

// The sound libraries under SDL (ALSA above all) write their own complaints straight to stderr
// while a device is being looked for. The game says in one line of its own whether sound works,
// so their lines are sent to /dev/null for as long as the device is being opened.
class QuietStderr {
public:
    // Text already buffered is flushed first so it still reaches the real stderr. The duplicate
    // descriptor is the way back for the destructor.
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only when the old stderr was saved, since otherwise it could not be restored.
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    // Flushes before restoring, so lines buffered in the meantime also go to /dev/null.
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::Open() {
    // The message is kept until the inner block ends, so it is logged only after stderr is back.
    std::string failure;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = fmt::format("No sound: the audio system did not start: {}", SDL_GetError());
        } else if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            failure = fmt::format("No sound: the audio device cannot be opened: {}", Mix_GetError());
            // No device object exists yet whose destructor could do this.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!failure.empty()) {
        engine::Debug::LogWarning(failure);
        return nullptr;
    }
    auto device = std::make_unique<MixerAudioDevice>(Key{});
    // From here on the destructor does the closing, so the early returns below need no cleanup of
    // their own.
    device->open_ = true;
    // The device may run with other values than those asked for, so the mixing goes by what it
    // reports.
    Mix_QuerySpec(&device->frequency_, &device->format_, &device->outputChannels_);
    if ((device->format_ != AUDIO_S16SYS && device->format_ != AUDIO_F32SYS) || device->outputChannels_ < 1 ||
        device->frequency_ <= 0) {
        engine::Debug::LogWarning(fmt::format("No sound: the audio device offers an unusable format (0x{:x}, {} channels)",
                                              device->format_, device->outputChannels_));
        return nullptr;  // the destructor closes the device
    }
    // Set before a voice can exist, because the effect reads it on the mixing thread without a
    // lock of its own.
    device->mixFormat_ = {device->frequency_, device->format_ == AUDIO_F32SYS, device->outputChannels_};
    Mix_AllocateChannels(kChannels);
    // Zero bytes are silence in both formats the voices write.
    device->carrierData_.assign(4096, 0);
    // The chunk points into carrierData_ rather than copying it, so the vector must not be resized
    // or freed while the chunk is in use.
    device->carrier_ = Mix_QuickLoad_RAW(device->carrierData_.data(), static_cast<Uint32>(device->carrierData_.size()));
    if (!device->carrier_) {
        engine::Debug::LogWarning(fmt::format("No sound: the mixer refused its carrier: {}", Mix_GetError()));
        return nullptr;
    }
    engine::Debug::Log(fmt::format("Sound: {} Hz, {} channels, driver {}", device->frequency_, device->outputChannels_,
                                   SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
    return device;
}

// The order matters: halting stops the effects that use the voices, then the voices and the
// carrier can go, and the device and the audio system close last.
MixerAudioDevice::~MixerAudioDevice() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& v : voices_) v.reset();
    if (carrier_) Mix_FreeChunk(carrier_);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Fills the buffer with the voice's next frames and returns how many of them came from the clip;
// the rest are silence. It moves the voice's position and may mark it finished, so the caller must
// hold the voice's lock when the voice is shared with other threads.
int MixerAudioDevice::Mix(Voice& voice, const Format& format, void* out, int frames) {
    const int outChannels = std::max(1, format.channels);
    const engine::AudioClip* clip = voice.clip.get();
    const size_t clipFrames = clip ? clip->frames() : 0;
    // Clip frames to advance per output frame: a 22050 Hz clip on a 44100 Hz device at pitch 1
    // moves 0.5. At pitch 0 the position stands still and the voice does not finish.
    const double step =
        clip && format.frequency > 0 ? static_cast<double>(clip->sampleRate) / format.frequency * voice.pitch : 0.0;
    // Two views of the same buffer; format.floats decides which one is written.
    auto* out16 = static_cast<Sint16*>(out);
    auto* outF = static_cast<float*>(out);
    int sounding = 0;

    for (int i = 0; i < frames; ++i) {
        float left = 0.0f, right = 0.0f;
        if (!voice.finished && clipFrames > 0) {
            if (voice.position >= static_cast<double>(clipFrames)) {
                // The remainder keeps the fraction, so the loop has no jump: position 1000.5 in a
                // clip of 1000 frames goes on at 0.5.
                if (voice.loop)
                    voice.position = std::fmod(voice.position, static_cast<double>(clipFrames));
                else
                    voice.finished = true;
            }
            if (!voice.finished) {
                // Linear interpolation between the two clip frames around the play position.
                auto i0 = static_cast<size_t>(voice.position);
                // After the last frame comes the first one when looping; otherwise the last frame
                // is blended with itself, which avoids reading past the end.
                size_t i1 = i0 + 1 < clipFrames ? i0 + 1 : (voice.loop ? 0 : i0);
                // The share of the second frame: at position 7.25 it is 0.25, so samples 0.2 and
                // 0.6 give 0.3.
                auto t = static_cast<float>(voice.position - static_cast<double>(i0));
                const auto& s = clip->Samples();
                if (clip->channels == 1) {
                    left = right = s[i0] + (s[i1] - s[i0]) * t;
                } else {
                    left = s[i0 * 2] + (s[i1 * 2] - s[i0 * 2]) * t;
                    right = s[i0 * 2 + 1] + (s[i1 * 2 + 1] - s[i0 * 2 + 1]) * t;
                }
                left *= voice.volume;
                right *= voice.volume;
                voice.position += step;
                ++sounding;
            }
        }
        // Writes every channel even when the voice is silent, replacing the carrier's bytes. A
        // mono device gets the average of both sides; with more than two channels, even ones take
        // the left and odd ones the right.
        for (int c = 0; c < outChannels; ++c) {
            float v = outChannels == 1 ? (left + right) * 0.5f : (c % 2 == 0 ? left : right);
            // Without the limit, a sample beyond 1 would not fit the 16-bit range after scaling by
            // 32767.
            v = std::clamp(v, -1.0f, 1.0f);
            size_t at = static_cast<size_t>(i) * static_cast<size_t>(outChannels) + static_cast<size_t>(c);
            if (format.floats)
                outF[at] = v;
            else
                out16[at] = static_cast<Sint16>(std::lround(v * 32767.0f));
        }
    }
    return sounding;
}

// SDL_mixer calls this on the mixing thread with a length in bytes: 4096 bytes of 16-bit stereo
// are 1024 frames. The count grows only by frames that sounded, not by the silence after a clip's
// end.
void MixerAudioDevice::Effect(int, void* stream, int length, void* userData) {
    auto* voice = static_cast<Voice*>(userData);
    MixerAudioDevice& d = *voice->device;
    std::lock_guard<std::mutex> guard(voice->lock);
    const Format& f = d.mixFormat_;
    int bytesPerFrame = std::max(1, f.channels) * (f.floats ? 4 : 2);
    int sounding = Mix(*voice, f, stream, length / bytesPerFrame);
    d.framesWritten_ += static_cast<uint64_t>(sounding);
}

// Nothing to release here: voices_ owns the Voice that was passed as user data.
void MixerAudioDevice::EffectDone(int, void*) {}

// The carrier loops without end, so a channel does not stop by itself when its clip is over. This
// turns the finished flag into a free channel.
void MixerAudioDevice::Reap() {
    for (int ch = 0; ch < kChannels; ++ch) {
        Voice* v = voices_[ch].get();
        if (!v) continue;
        // The flag is copied out so the voice's lock is released before halting. Halting waits for
        // the audio lock, which the mixing thread holds while it waits for the voice's lock, so
        // keeping both here could deadlock.
        bool finished;
        {
            std::lock_guard<std::mutex> guard(v->lock);
            finished = v->finished;
        }
        if (finished) {
            // Halting takes the audio lock, so the effect is not running once it returns.
            Mix_HaltChannel(ch);
            voices_[ch].reset();
        }
    }
}

// Looks up by id rather than by channel, so an old id does not reach a newer voice that took over
// the same channel. Id 0 stands for no voice.
int MixerAudioDevice::ChannelOf(VoiceId voice) {
    if (voice == 0) return -1;
    for (int ch = 0; ch < kChannels; ++ch)
        if (voices_[ch] && voices_[ch]->id == voice) return ch;
    return -1;
}

// Returns 0 when nothing was started: no open device, a missing or empty clip, no free channel, or
// a refusal by the mixer.
VoiceId MixerAudioDevice::Play(const std::shared_ptr<const engine::AudioClip>& clip, const engine::VoiceSettings& settings) {
    if (!open_ || !clip || clip->frames() == 0) return 0;
    // Made here, not on the mixing thread, should a clip arrive unmade.
    clip->Samples();
    // Channels of ended clips are freed first, so they can be taken again at once.
    Reap();
    int ch = 0;
    while (ch < kChannels && voices_[ch]) ++ch;
    if (ch == kChannels) {
        engine::Debug::LogWarning(fmt::format("Sound '{}' skipped: all {} channels are playing", clip->name, kChannels));
        return 0;
    }
    auto voice = std::make_unique<Voice>();
    voice->id = next_++;
    voice->clip = clip;
    voice->volume = engine::Mathf::Clamp01(settings.volume);
    voice->pitch = engine::Mathf::Clamp(settings.pitch, 0.0f, 3.0f);
    voice->loop = settings.loop;
    voice->device = this;
    // Registered before the channel starts, so the first block already carries the voice. If this
    // fails, the voice is freed on return.
    if (Mix_RegisterEffect(ch, &MixerAudioDevice::Effect, &MixerAudioDevice::EffectDone, voice.get()) == 0) {
        engine::Debug::LogWarning(fmt::format("Sound '{}' skipped: {}", clip->name, Mix_GetError()));
        return 0;
    }
    // The -1 repeats the carrier until the channel is halted; the clip's own length and loop flag
    // are handled in Mix.
    if (Mix_PlayChannel(ch, carrier_, -1) < 0) {
        // The effect must be removed before the return frees the voice it points to.
        Mix_UnregisterAllEffects(ch);
        engine::Debug::LogWarning(fmt::format("Sound '{}' skipped: {}", clip->name, Mix_GetError()));
        return 0;
    }
    VoiceId id = voice->id;
    // Moving the owner leaves the Voice at its address, so the pointer given to the effect stays
    // valid.
    voices_[ch] = std::move(voice);
    return id;
}

// An id that is no longer playing is ignored. Halting comes first, so the effect has stopped using
// the voice before it is freed.
void MixerAudioDevice::Stop(VoiceId voice) {
    int ch = ChannelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    voices_[ch].reset();
}

// The mixer does not run a paused channel's effect, so the position stays put and the voice
// remains active until it is resumed or stopped.
void MixerAudioDevice::Pause(VoiceId voice) {
    if (int ch = ChannelOf(voice); ch >= 0) Mix_Pause(ch);
}

void MixerAudioDevice::Resume(VoiceId voice) {
    if (int ch = ChannelOf(voice); ch >= 0) Mix_Resume(ch);
}

// The lock keeps the change from landing in the middle of a block that Mix is computing; it is
// heard from the next block on.
void MixerAudioDevice::SetVolume(VoiceId voice, float volume) {
    if (int ch = ChannelOf(voice); ch >= 0) {
        std::lock_guard<std::mutex> guard(voices_[ch]->lock);
        voices_[ch]->volume = engine::Mathf::Clamp01(volume);
    }
}

// Keeps the same 0 to 3 range as Play. Only the step changes, so the clip goes on from its current
// position.
void MixerAudioDevice::SetPitch(VoiceId voice, float pitch) {
    if (int ch = ChannelOf(voice); ch >= 0) {
        std::lock_guard<std::mutex> guard(voices_[ch]->lock);
        voices_[ch]->pitch = engine::Mathf::Clamp(pitch, 0.0f, 3.0f);
    }
}

// Switching looping off lets the clip run to its end. Switching it on does not revive a voice
// already marked finished.
void MixerAudioDevice::SetLoop(VoiceId voice, bool loop) {
    if (int ch = ChannelOf(voice); ch >= 0) {
        std::lock_guard<std::mutex> guard(voices_[ch]->lock);
        voices_[ch]->loop = loop;
    }
}

// Reaps first, so a clip that has reached its end is reported as inactive.
bool MixerAudioDevice::IsActive(VoiceId voice) {
    Reap();
    return ChannelOf(voice) >= 0;
}

// Halts all channels before freeing the voices, but leaves the device open, so Play works again
// afterwards.
void MixerAudioDevice::StopAll() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& v : voices_) v.reset();
}

}  // namespace render
