// The SDL_mixer sound device: how a voice turns a clip into output samples, and the device
// itself on SDL's dummy audio driver.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/Audio.h"
#include "render/MixerAudioDevice.h"

namespace {

using render::MixerAudioDevice;

// Channel 0 climbs from 0 in steps of 1/frames and stays below 1; further channels hold -0.5, so a
// mixed-up channel shows at once. Four frames give 0, 0.25, 0.5, 0.75. Samples are interleaved by
// frame.
std::shared_ptr<engine::AudioClip> Ramp(int frames, int rate, int channels = 1) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = "ramp";
    c->sampleRate = rate;
    c->channels = channels;
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch) c->samples.push_back(ch == 0 ? static_cast<float>(i) / static_cast<float>(frames) : -0.5f);
    return c;
}

// A voice holds a mutex, so it lives where it is made.
std::unique_ptr<MixerAudioDevice::Voice> VoiceOf(std::shared_ptr<engine::AudioClip> clip) {
    auto v = std::make_unique<MixerAudioDevice::Voice>();
    v->clip = std::move(clip);
    return v;
}

TEST(MixerVoiceTest, ResamplesToTheOutputRate) {
    auto vp = VoiceOf(Ramp(100, 22050));
    auto& v = *vp;
    MixerAudioDevice::Format f{44100, true, 1};
    // The buffer starts at 9 so that a zero at out[250] proves Mix wrote the silence itself.
    std::vector<float> out(300, 9.0f);
    int sounding = MixerAudioDevice::Mix(v, f, out.data(), 300);
    // A clip at half the output rate lasts twice as many output frames, then silence.
    EXPECT_EQ(sounding, 200);
    EXPECT_TRUE(v.finished);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    // Each output frame advances 22050 / 44100 = 0.5 clip frames: out[2] reads clip frame 1
    // (0.01), out[3] reads position 1.5 (0.015).
    EXPECT_NEAR(out[2], 0.01f, 1e-6f);
    EXPECT_NEAR(out[3], 0.015f, 1e-6f) << "in between two clip frames it interpolates";
    EXPECT_FLOAT_EQ(out[250], 0.0f);
}

TEST(MixerVoiceTest, PitchAndVolumeApply) {
    auto vp = VoiceOf(Ramp(100, 44100));
    auto& v = *vp;
    v.pitch = 2.0f;
    v.volume = 0.5f;
    MixerAudioDevice::Format f{44100, true, 1};
    std::vector<float> out(100);
    // At double pitch 100 clip frames last 50 output frames. out[10] reads clip frame 20, which is
    // 0.2, and half volume makes it 0.1.
    EXPECT_EQ(MixerAudioDevice::Mix(v, f, out.data(), 100), 50);
    EXPECT_NEAR(out[10], 0.5f * 20.0f / 100.0f, 1e-6f);
}

TEST(MixerVoiceTest, ALoopWrapsAround) {
    auto vp = VoiceOf(Ramp(10, 1000));
    auto& v = *vp;
    v.loop = true;
    MixerAudioDevice::Format f{1000, true, 1};
    std::vector<float> out(25);
    // All 25 frames sound although the clip has only 10. Outputs 2, 12 and 22 land on the same
    // clip frame.
    EXPECT_EQ(MixerAudioDevice::Mix(v, f, out.data(), 25), 25);
    EXPECT_FALSE(v.finished);
    EXPECT_FLOAT_EQ(out[12], out[2]);
    EXPECT_FLOAT_EQ(out[22], out[2]);
}

TEST(MixerVoiceTest, WritesSixteenBitStereoFromMonoAndStereo) {
    MixerAudioDevice::Format f{8000, false, 2};
    auto monop = VoiceOf(Ramp(4, 8000, 1));
    auto& mono = *monop;
    // Mix counts frames, not samples: 4 stereo frames fill these 8 values.
    std::vector<Sint16> out(8);
    MixerAudioDevice::Mix(mono, f, out.data(), 4);
    EXPECT_EQ(out[2], out[3]) << "mono goes to both ears";
    // out[2] and out[3] are the left and right of frame 1. Its value 0.25 scales to 8191.75 and
    // rounds to 8192.
    EXPECT_EQ(out[2], static_cast<Sint16>(std::lround(0.25f * 32767.0f)));

    auto stereop = VoiceOf(Ramp(4, 8000, 2));
    auto& stereo = *stereop;
    MixerAudioDevice::Mix(stereo, f, out.data(), 4);
    // The right channel's -0.5 scales to -16383.5, which lround takes away from zero to -16384.
    EXPECT_EQ(out[3], static_cast<Sint16>(std::lround(-0.5f * 32767.0f)));
}

TEST(MixerVoiceTest, LoudSamplesAreClippedNotWrapped) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "loud";
    clip->sampleRate = 8000;
    clip->samples = {3.0f, -3.0f};
    auto vp = VoiceOf(clip);
    auto& v = *vp;
    std::vector<Sint16> out(2);
    MixerAudioDevice::Mix(v, {8000, false, 1}, out.data(), 2);
    EXPECT_EQ(out[0], 32767);
    // The negative limit mirrors the positive one, so full scale is -32767 and not the type's
    // minimum of -32768.
    EXPECT_EQ(out[1], -32767);
}

TEST(MixerDeviceTest, PlaysOnTheDummyDriver) {
    // The last argument 0 keeps a driver already chosen in the environment. It must be set before
    // Open, where SDL picks its driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto device = MixerAudioDevice::Open();
    if (!device) GTEST_SKIP() << "no audio driver could be opened";
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "hum";
    clip->sampleRate = 22050;
    clip->samples.assign(22050 / 4, 0.25f);

    engine::VoiceId voice = device->Play(clip, {0.8f, 1.0f, false});
    ASSERT_NE(voice, 0u);
    EXPECT_TRUE(device->IsActive(voice));
    // The dummy driver pulls samples like a sound card; wait (bounded) until some flowed.
    for (int i = 0; i < 400 && device->framesWritten() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The wait above ends after at most 400 x 5 ms = 2 seconds, so a stalled driver fails here
    // instead of hanging the run.
    EXPECT_GT(device->framesWritten(), 0u) << "the voice reached the output";

    device->Pause(voice);
    // A paused voice still counts as active, unlike a stopped one.
    EXPECT_TRUE(device->IsActive(voice));
    device->Resume(voice);
    device->SetVolume(voice, 0.1f);
    device->SetPitch(voice, 1.5f);
    device->Stop(voice);
    EXPECT_FALSE(device->IsActive(voice));
    device->Stop(voice);  // twice is harmless

    // More voices than channels: the extra ones are refused, not queued.
    std::vector<engine::VoiceId> voices;
    for (int i = 0; i < MixerAudioDevice::kChannels + 3; ++i) voices.push_back(device->Play(clip, {0.0f, 1.0f, true}));
    // Id 0 means refused. Exactly 3 refusals also show that the voice stopped above gave its
    // channel back; otherwise there would be 4.
    EXPECT_EQ(std::count(voices.begin(), voices.end(), 0u), 3);
    device->StopAll();
    // The list still holds the refused zeros, so IsActive must answer false for id 0 as well.
    for (engine::VoiceId v : voices) EXPECT_FALSE(device->IsActive(v));
}

}  // namespace
