// Audio sources as the game's sound code drives them, heard through the recording device.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "support/TestWorld.h"

namespace {

using namespace engine;
using Kind = RecordingAudioDevice::CallKind;

// Makes a sine wave at half volume. The length is cut to whole frames before it is multiplied by
// the channels, so no frame is left incomplete: 2 s at 8000 in stereo gives 16000 frames and 32000
// samples.
AudioClip Tone(const std::string& name, float seconds, int rate = 8000, int channels = 1) {
    AudioClip c;
    c.name = name;
    c.sampleRate = rate;
    c.channels = channels;
    c.samples.resize(static_cast<size_t>(seconds * static_cast<float>(rate)) * static_cast<size_t>(channels));
    for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = std::sin(static_cast<float>(i) * 0.3f) * 0.5f;
    return c;
}

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto rec = std::make_unique<RecordingAudioDevice>();
        // Ownership moves into Install on the next line, so this raw pointer is how the tests
        // reach the recorded calls. It holds only while the device is alive.
        device = rec.get();
        previous = AudioDevice::Install(std::move(rec));
        AudioClips::Clear();
        ASSERT_TRUE(AudioClips::Register(Tone("click", 0.5f)));
        ASSERT_TRUE(AudioClips::Register(Tone("music", 2.0f, 8000, 2)));
        source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    }
    // The order matters: the world goes first, so its sources are destroyed while the device they
    // play on is still installed. Only then does the previous device return, and the recording one
    // is destroyed.
    void TearDown() override {
        source = nullptr;
        world.reset();
        AudioDevice::Install(std::move(previous));
        AudioClips::Clear();
    }
    // Held by pointer so that TearDown can end the world before it swaps the device; a plain
    // member would live until after TearDown.
    std::unique_ptr<testing_support::TestWorld> world = std::make_unique<testing_support::TestWorld>();
    RecordingAudioDevice* device = nullptr;
    std::unique_ptr<AudioDevice> previous;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, VolumeAndPitchStayInRange) {
    struct Case {
        float set, volume;
    };
    // NaN has its own case because every comparison with it is false, so a clamp made of plain
    // comparisons could let it through. It has to come out as silence.
    for (Case c : {Case{0.5f, 0.5f}, Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{NAN, 0.0f}}) {
        source->set_volume(c.set);
        EXPECT_FLOAT_EQ(source->volume(), c.volume) << c.set;
    }
    // Pitch is held between 0 and 3, so there is no playing backwards.
    source->set_pitch(5.0f);
    EXPECT_FLOAT_EQ(source->pitch(), 3.0f);
    source->set_pitch(-1.0f);
    EXPECT_FLOAT_EQ(source->pitch(), 0.0f);
}

TEST_F(AudioSourceTest, PlaysAClipOnceWithItsSettings) {
    source->clip = "click";
    source->set_volume(0.7f);
    source->Play();
    // Stops the test when nothing was played, as the next line would read past the end of the
    // list.
    ASSERT_EQ(device->calls().size(), 1u);
    const auto& call = device->calls()[0];
    EXPECT_EQ(call.kind, Kind::Play);
    EXPECT_EQ(call.clip, "click");
    EXPECT_FLOAT_EQ(call.volume, 0.7f);
    EXPECT_FALSE(call.loop);
    EXPECT_TRUE(source->isPlaying());

    // The two steps lie on either side of the clip's end at 0.5 s: 0.4 s is still inside it, 0.55
    // s is past it.
    world->Step(0.4f);
    EXPECT_TRUE(source->isPlaying());
    world->Step(0.15f);
    EXPECT_FALSE(source->isPlaying()) << "a half-second clip is over after half a second";
    EXPECT_TRUE(device->voices().empty());
}

TEST_F(AudioSourceTest, ALoopPlaysOnAndAVolumeChangeReachesTheVoice) {
    source->clip = "music";
    source->loop = true;
    source->Play();
    world->Step(5.0f);
    EXPECT_TRUE(source->isPlaying());
    // Five seconds have passed in a clip of two, so the position must wrap round instead of
    // growing on.
    EXPECT_LT(source->time(), 2.0f);
    source->set_volume(0.35f);
    const auto* voice = device->FindVoice("music");
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(voice->settings.volume, 0.35f);
    EXPECT_TRUE(voice->settings.loop);
    // Turning the loop off lets the clip end on its own.
    source->loop = false;
    // More than one full length, so the clip ends wherever in its round the loop was turned off.
    world->Step(2.1f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, ANewClipCutsOffTheOldOne) {
    source->clip = "music";
    source->Play();
    source->clip = "click";
    // A source has one voice at a time, so this Play ends the music before its two seconds are up.
    source->Play();
    EXPECT_EQ(device->FindVoice("music"), nullptr);
    EXPECT_NE(device->FindVoice("click"), nullptr);
    EXPECT_EQ(device->voices().size(), 1u);
}

TEST_F(AudioSourceTest, PauseAndResumeCarryOnWhereItStopped) {
    source->clip = "music";
    source->Play();
    world->Step(0.5f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    // A paused source does not count as playing, so this second flag is what tells a pause from a
    // clip that has ended.
    EXPECT_TRUE(source->isPaused());
    float at = source->time();
    world->Step(3.0f);
    EXPECT_FLOAT_EQ(source->time(), at);
    EXPECT_TRUE(device->FindVoice("music")->paused);
    source->Resume();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(device->FindVoice("music")->paused);
    // 0.5 s were played before the pause, so this makes 1.5 s of 2, and the 0.6 s below go past
    // the end. Had the 3 s of pause counted, the clip would be over already.
    world->Step(1.0f);
    EXPECT_TRUE(source->isPlaying());
    world->Step(0.6f);
    EXPECT_FALSE(source->isPlaying()) << "the paused time did not count";
}

TEST_F(AudioSourceTest, PlayDelayedWaitsThenStarts) {
    source->clip = "click";
    source->PlayDelayed(0.25f);
    EXPECT_TRUE(source->isPlaying()) << "busy while it waits";
    EXPECT_TRUE(device->calls().empty());
    // The device hears nothing until the delay is over: 0.2 s is short of 0.25 s, and the next
    // step makes it 0.3 s.
    world->Step(0.2f);
    EXPECT_TRUE(device->calls().empty());
    world->Step(0.1f);
    ASSERT_EQ(device->calls().size(), 1u);
    EXPECT_EQ(device->calls()[0].clip, "click");
    // Stopping before the delay ends cancels the start.
    source->Stop();
    source->PlayDelayed(1.0f);
    source->Stop();
    world->Step(1.5f);
    // The Stop of the first click is still the last call. Had the cancelled start gone through
    // during the 1.5 s, a Play would stand here.
    EXPECT_EQ(device->calls().back().kind, Kind::Stop);
}

TEST_F(AudioSourceTest, PitchChangesHowLongAClipLasts) {
    source->clip = "click";
    source->set_pitch(2.0f);
    source->Play();
    // At double pitch the half-second clip lasts 0.25 s, so it is over by now.
    world->Step(0.3f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(device->calls()[0].pitch, 2.0f);
}

TEST_F(AudioSourceTest, RealTimeByDefaultGameTimeWhenAsked) {
    source->clip = "click";
    source->Play();
    AudioSource* ingame = GameObject::Create("Ingame")->AddComponent<AudioSource>();
    ingame->clip = "click";
    ingame->followTimeScale = true;
    ingame->Play();
    // Stops game time only. The first source runs on real time and ends within the second, while
    // the one that follows the time scale does not move on at all.
    Time::timeScale = 0.0f;
    world->Step(1.0f);
    EXPECT_FALSE(source->isPlaying()) << "a pause menu's click plays out";
    EXPECT_TRUE(ingame->isPlaying());
}

TEST_F(AudioSourceTest, MissingOrEmptyClipsPlayNothing) {
    LogCapture log;
    source->clip = "";
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    source->clip = "fanfare";
    source->Play();
    // Plays the unknown clip a second time to show that the message is not repeated.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(device->calls().empty());
    EXPECT_EQ(log.Count("Audio clip not found : fanfare"), 1u) << "reported once, not every time";
}

TEST_F(AudioSourceTest, DisablingOrDestroyingStopsTheSound) {
    source->clip = "music";
    source->loop = true;
    source->Play();
    source->set_enabled(false);
    EXPECT_FALSE(source->isPlaying());
    // Disabling ends the voice instead of pausing it, so the device has none left.
    EXPECT_TRUE(device->voices().empty());
    source->set_enabled(true);
    source->Play();
    Destroy(&source->gameObject());
    // Runs one frame so that the destruction has been carried out before the voices are checked.
    world->Frame();
    EXPECT_TRUE(device->voices().empty());
}

TEST_F(AudioSourceTest, ASourceForgetsTheVoicesOfAReplacedDevice) {
    source->clip = "music";
    source->loop = true;
    source->Play();
    auto second = std::make_unique<RecordingAudioDevice>();
    RecordingAudioDevice* now = second.get();
    // The replaced device comes back to the caller and must be kept here, because the fixture's
    // pointer still refers to it and is used below.
    auto old = AudioDevice::Install(std::move(second));
    EXPECT_EQ(old.get(), device);
    EXPECT_TRUE(device->voices().empty()) << "the old device was silenced";
    // A voice id means something only to the device that gave it. If the source kept the old one,
    // these two calls could reach an unrelated voice of the new device.
    source->set_volume(0.2f);
    source->Stop();
    EXPECT_TRUE(now->calls().empty()) << "nothing of the old voice reaches the new device";
    source->Play();
    EXPECT_EQ(now->voices().size(), 1u);
    // Puts the fixture's device back for TearDown. The second device is returned and destroyed at
    // once, so its pointer must not be used after this.
    AudioDevice::Install(std::move(old));
}

TEST(AudioClipsTest, RejectsClipsThatCannotPlay) {
    LogCapture log;
    AudioClip noName = Tone("", 0.1f);
    AudioClip noRate = Tone("x", 0.1f);
    noRate.sampleRate = 0;
    AudioClip oddStereo = Tone("y", 0.1f, 8000, 2);
    // Leaves 1599 samples for two channels, so the last frame has only one of its two values.
    oddStereo.samples.pop_back();
    AudioClip surround = Tone("z", 0.1f);
    surround.channels = 6;
    for (AudioClip c : {noName, noRate, oddStereo, surround, AudioClip{"empty", 8000, 1, {}}})
        EXPECT_FALSE(AudioClips::Register(c)) << c.name;
    // Five refusals, five entries: each rejected clip is reported exactly once.
    EXPECT_EQ(log.entries().size(), 5u);
    // This also relies on earlier tests having emptied the registry, as this one does at its end.
    EXPECT_TRUE(AudioClips::Names().empty());

    ASSERT_TRUE(AudioClips::Register(Tone("beep", 0.25f)));
    EXPECT_FLOAT_EQ(AudioClips::Find("beep")->length(), 0.25f);
    auto old = AudioClips::Find("beep");
    // Registering a name again changes what later lookups find. The old clip lives on for those
    // who already hold its shared pointer.
    ASSERT_TRUE(AudioClips::Register(Tone("beep", 1.0f)));
    EXPECT_FLOAT_EQ(AudioClips::Find("beep")->length(), 1.0f);
    EXPECT_FLOAT_EQ(old->length(), 0.25f) << "a voice holding the old samples keeps them";
    AudioClips::Clear();
}

// A speaker in miniature: it reads the samples of what it plays, as the mixer does.
class SpeakerDevice final : public AudioDevice {
public:
    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings&) override {
        // Asking for the samples is what would make a clip that has none yet. The running total
        // lets a test see how much reached the speaker.
        heard += clip->Samples().size();
        return next_++;
    }
    void Stop(VoiceId) override {}
    void Pause(VoiceId) override {}
    void Resume(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    void SetPitch(VoiceId, float) override {}
    void SetLoop(VoiceId, bool) override {}
    // No voice counts as active, so a source finds its sound over as soon as it asks.
    bool IsActive(VoiceId) override { return false; }
    void StopAll() override {}
    std::string_view name() const override { return "speaker"; }
    // Declares that this device is really heard. Clips are made ready for such a device, which is
    // not done for the recording one.
    bool sounds() const override { return true; }
    size_t heard = 0;

private:
    VoiceId next_ = 1;
};

// A clip made on demand, counting how often its maker ran; `made` samples of 0.5.
AudioClip Counted(const std::string& name, size_t frames, size_t made, int* runs) {
    // The promised length and the number of samples delivered are separate, so a test can make the
    // maker break its promise. The maker keeps the counter's pointer, so the counter must outlive
    // the clip.
    return AudioClip::OnDemand(name, 8000, 1, frames, [made, runs] {
        ++*runs;
        return std::vector<float>(made, 0.5f);
    });
}

TEST(AudioClipsTest, AClipMadeOnDemandIsMadeOnlyForASpeakerAndOnce) {
    AudioClips::Clear();
    auto world = std::make_unique<testing_support::TestWorld>();
    auto previous = AudioDevice::Install(std::make_unique<RecordingAudioDevice>());
    int runs = 0;
    ASSERT_TRUE(AudioClips::Register(Counted("hum", 4000, 4000, &runs)));
    auto hum = AudioClips::Find("hum");
    EXPECT_FLOAT_EQ(hum->length(), 0.5f) << "the length is known before the samples";
    EXPECT_FALSE(hum->ready());

    // Without a speaker the clip plays, records and times out, never made.
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->clip = "hum";
    source->Play();
    EXPECT_FLOAT_EQ(source->clipLength(), 0.5f);
    // The cast holds because the recording device was installed at the start of this test.
    auto& rec = static_cast<RecordingAudioDevice&>(AudioDevice::Current());
    ASSERT_NE(rec.FindVoice("hum"), nullptr);
    EXPECT_EQ(runs, 0);

    // A speaker gets every registered clip ready when installed, and later clips when registered.
    auto speaker = std::make_unique<SpeakerDevice>();
    SpeakerDevice* heard = speaker.get();
    AudioDevice::Install(std::move(speaker));
    // No Play has reached the speaker yet, so installing it was enough to run the maker.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(hum->ready());
    int lateRuns = 0;
    ASSERT_TRUE(AudioClips::Register(Counted("late", 800, 800, &lateRuns)));
    EXPECT_EQ(lateRuns, 1);
    source->Play();
    // One Play of 4000 samples. The earlier Play went to the recording device and adds nothing
    // here.
    EXPECT_EQ(heard->heard, 4000u);
    EXPECT_EQ(runs, 1) << "made once, however often it plays";
    EXPECT_EQ(hum->Samples().size(), 4000u);

    // As in the fixture, the world and its source go before the device is swapped.
    world.reset();
    AudioDevice::Install(std::move(previous));
    AudioClips::Clear();
}

TEST(AudioClipsTest, AMakerThatBreaksItsPromiseIsFittedToTheLength) {
    AudioClips::Clear();
    LogCapture log;
    int runs = 0;
    int emptyRuns = 0;
    ASSERT_TRUE(AudioClips::Register(Counted("short", 100, 40, &runs)));
    EXPECT_FALSE(AudioClips::Register(Counted("nothing", 0, 0, &emptyRuns))) << "a clip of no length cannot play";
    // A length of zero is refused before the maker is ever run.
    EXPECT_EQ(emptyRuns, 0);
    // Asking for the samples makes them, even without a speaker. The reference points into the
    // clip, which the registry keeps alive until the Clear at the end.
    const std::vector<float>& s = AudioClips::Find("short")->Samples();
    ASSERT_EQ(s.size(), 100u);
    // The maker gave 40 values, so 39 is the last real one and the silence starts at 40.
    EXPECT_FLOAT_EQ(s[39], 0.5f);
    EXPECT_FLOAT_EQ(s[40], 0.0f) << "padded with silence";
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Audio clip 'short' made 40 samples, not the 100 its length promised; fitted"));
    AudioClips::Clear();
}

}  // namespace
