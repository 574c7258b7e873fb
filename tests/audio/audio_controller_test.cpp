// The audio controller on the recording device: volumes by the record's settings, the named
// sounds, pausing around ads and the car's engine note.

#include "audio/AudioController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "ads/AdsController.h"
#include "audio/GameSounds.h"
#include "content/ContentWorld.h"
#include "core/GameController.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Object.h"
#include "support/TestWorld.h"
#include "vehicle/EngineSound.h"

using namespace engine;

namespace {

// Plays the game's sounds through a recording device and checks which clip sounds on which player,
// how loud it is and whether it is paused. SetUp installs the device before anything can play;
// Start then boots a record if asked and builds the audio controller. A test changes the record or
// calls the controller, and reads the outcome from the device's voices or from the three audio
// sources. The engine note takes a separate path: the controller sets EngineSound's master volume,
// and EngineVoice turns that component's values into a voice.
class AudioTest : public ::testing::Test {
protected:
    // The device takes ownership on Install, so the raw pointer is kept first for looking up
    // voices.
    void SetUp() override {
        auto rec = std::make_unique<RecordingAudioDevice>();
        device = rec.get();
        AudioDevice::Install(std::move(rec));
    }
    void TearDown() override { AudioDevice::Install(nullptr); }

    // A boot object with a loaded record, then the audio controller.
    void Start(bool withRecord = true) {
        // The record must exist before the controller is built, and GameController gets a frame to
        // load it. Without it, the controller has no settings to read.
        if (withRecord) {
            GameObject::Create("GameController")->AddComponent<GameController>();
            world.Frame();
        }
        BuildAudioController();
        audio = AudioController::Instance.get();
        ASSERT_NE(audio, nullptr);
    }
    // Valid only after Start with a record.
    PlayerModel& Record() { return *GameController::Instance->_player; }
    // The volume of the last voice started with this clip.
    float VolumeOf(std::string_view clip) const {
        const RecordingAudioDevice::Voice* v = device->FindVoice(clip);
        // A missing voice gives -1, which no expected volume can match, so it fails the comparison
        // instead of passing as silence.
        return v ? v->settings.volume : -1.0f;
    }

    testing_support::TestWorld world;
    RecordingAudioDevice* device = nullptr;
    AudioController* audio = nullptr;
};

TEST_F(AudioTest, EveryClipIsSynthesisedAndSane) {
    Start(false);
    // Goes through the full list of names, so a clip added there is covered without a change here.
    for (std::string_view name : game_sounds::AllClipNames()) {
        SCOPED_TRACE(name);
        auto clip = AudioClips::Find(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_GT(clip->length(), 0.03f);
        float peak = 0.0f;
        // The loudest sample by absolute value: too low means the clip is close to silence, above
        // 1 would be cut off by the output.
        for (float s : clip->Samples()) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.3f) << "audible";
        EXPECT_LE(peak, 1.0f) << "no clipping";
    }
    // The music loops in whole bars; the engine note in a whole second.
    EXPECT_FLOAT_EQ(AudioClips::Find("backgoundIngame")->length(), 8.0f);
    EXPECT_FLOAT_EQ(AudioClips::Find("engine")->length(), 1.0f);
    // A second controller's start does not make them again.
    EXPECT_EQ(game_sounds::RegisterGameSounds(), 0);
}

TEST_F(AudioTest, VolumesFollowTheRecordsSettings) {
    struct Case {
        bool sound, music;
        float volume;
        // The expected values follow from the settings. An effect plays at volume, a loud one at
        // 1.5 times volume up to 1, music at 0.7 times volume, each being 0 when its switch is
        // off. With volume 0.4 and sound on, an effect gives 0.4 and a loud one 0.6; with volume
        // 1, the loud one would be 1.5 and stays at 1.
        float effect, musicVolume, loud, engine;
    };
    const Case cases[] = {
        {true, true, 1.0f, 1.0f, 0.7f, 1.0f, 1.0f},     // loud effects are capped at 1
        {false, true, 0.5f, 0.0f, 0.35f, 0.0f, 0.5f},   // the engine keeps the master volume
        {true, false, 0.4f, 0.4f, 0.0f, 0.6f, 0.4f},
        {false, false, 0.8f, 0.0f, 0.0f, 0.0f, 0.8f},
    };
    Start();
    GameObject* car = GameObject::Create("Car");
    auto* engineSound = car->AddComponent<EngineSound>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sound << c.music << c.volume);
        // Only the record is changed; each sound played afterwards has to pick up the new values
        // by itself.
        Record().sound = c.sound;
        Record().music = c.music;
        Record().volume = c.volume;
        audio->Click();
        EXPECT_NEAR(VolumeOf("click"), c.effect, 1e-5f);
        audio->Finish();
        EXPECT_NEAR(VolumeOf("finish"), c.loud, 1e-5f);
        audio->Fail();
        // Fail is expected at the plain effect volume, not the raised one of Finish.
        EXPECT_NEAR(VolumeOf("fail"), c.effect, 1e-5f);
        audio->BackgroundIngame();
        EXPECT_NEAR(VolumeOf("backgoundIngame"), c.musicVolume, 1e-5f);
        EXPECT_TRUE(device->FindVoice("backgoundIngame")->settings.loop);
        // The engine is not started by a play call, so its volume is passed on here. It ignores
        // both switches and follows volume alone.
        audio->SetPlayerVolume();
        EXPECT_NEAR(engineSound->masterVolume, c.engine, 1e-5f);
    }
}

TEST_F(AudioTest, WithoutARecordClipsPlayAtThePlayersCurrentVolume) {
    Start(false);
    // A value that no setting would produce, so finding it on the voice shows that the player's
    // own volume was used.
    audio->EffectsSource->set_volume(0.25f);
    audio->SetPlayerVolume();  // nothing to read: nothing changes
    audio->Click();
    EXPECT_NEAR(VolumeOf("click"), 0.25f, 1e-5f);
}

TEST_F(AudioTest, EachNamedSoundPlaysItsClipOnItsPlayer) {
    Start();
    struct Case {
        std::function<void()> play;
        const char* clip;
        // Index into the players array built in the loop below; the two orders must match.
        int player;  // 0 effects, 1 music, 2 background effects
    };
    const Case cases[] = {
        {[&] { audio->Background(); }, "background", 1},
        {[&] { audio->BackgroundIngame(); }, "backgoundIngame", 1},
        {[&] { audio->Breakbox(); }, "breakbox", 0},
        {[&] { audio->CarUnlock(); }, "car_unlock", 0},
        {[&] { audio->Click(); }, "click", 0},
        {[&] { audio->CoinCollect(); }, "coin_collect", 0},
        {[&] { audio->Fail(); }, "fail", 2},
        {[&] { audio->Finish(); }, "finish", 0},
        {[&] { audio->FinishPopup(); }, "finish_popup", 0},
        {[&] { audio->Impact(); }, "impact", 0},
        {[&] { audio->GetReward(); }, "get_reward", 0},
        {[&] { audio->PopupClose(); }, "popup_close", 0},
        {[&] { audio->PopupOpen(); }, "popup_open", 0},
        {[&] { audio->Star(); }, "star", 0},
        {[&] { audio->Checkpoint(); }, "item_checkpoint", 0},
        {[&] { audio->ItemCoin(); }, "item_coin", 0},
        {[&] { audio->ItemClock(); }, "item_clock", 0},
        {[&] { audio->ItemNitro(); }, "item_nitro", 0},
        {[&] { audio->CountdownTick(); }, "countdown_tick", 0},
        {[&] { audio->CountdownGo(); }, "countdown_go", 0},
        {[&] { audio->TimerTick(); }, "timer_tick", 0},
        {[&] { audio->Crash(); }, "crash", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        c.play();
        AudioSource* players[] = {audio->EffectsSource.get(), audio->MusicSource.get(), audio->BGEffectSource.get()};
        // Checks the source first and then the device, so a clip that is set but never reaches the
        // output is caught too.
        EXPECT_EQ(players[c.player]->clip, c.clip);
        EXPECT_TRUE(players[c.player]->isPlaying());
        EXPECT_NE(device->FindVoice(c.clip), nullptr);
    }
    // A new effect cuts off the one before on the same player.
    audio->Click();
    audio->ItemCoin();
    // A voice that has been cut off is no longer found by the device.
    EXPECT_EQ(device->FindVoice("click"), nullptr);
}

TEST_F(AudioTest, PauseHoldsEverythingAndResumeCarriesOnWhereItStopped) {
    Start();
    GameObject* car = GameObject::Create("Car");
    auto* engineSound = car->AddComponent<EngineSound>();
    car->AddComponent<EngineVoice>();
    audio->BackgroundIngame();
    // Fail and Finish use different players, so with the music three voices are alive at once and
    // can each be checked.
    audio->Fail();
    audio->Finish();
    // Half a second at 60 frames per second, so the music position is well away from 0 and a
    // restart could be told from a resume.
    world.Frames(30);
    float musicAt = audio->MusicSource->time();
    ASSERT_GT(musicAt, 0.4f);

    audio->PauseAllSound(false);
    EXPECT_TRUE(audio->MusicSource->isPlaying()) << "the music plays on under a light pause";
    EXPECT_TRUE(audio->EffectsSource->isPaused());
    // Lifts the light pause, so that the full one below starts from playing sounds.
    audio->ResumeSound();

    audio->PauseAllSound(true);
    world.Frames(30);
    EXPECT_TRUE(device->FindVoice("backgoundIngame")->paused);
    EXPECT_TRUE(device->FindVoice("fail")->paused);
    EXPECT_TRUE(device->FindVoice("finish")->paused);
    EXPECT_TRUE(engineSound->isPaused());
    EXPECT_TRUE(device->FindVoice("engine")->paused);
    // Thirty frames have passed. Music that ran on would be about 0.5 s further, while the
    // tolerance allows little more than one frame.
    EXPECT_NEAR(audio->MusicSource->time(), musicAt + 0.0f, 1e-4f + 1.0f / 60.0f);

    audio->ResumeSound();
    // One frame lets the car's engine voice follow its component again.
    world.Frame();
    EXPECT_FALSE(device->FindVoice("backgoundIngame")->paused);
    EXPECT_FALSE(device->FindVoice("fail")->paused);
    EXPECT_FALSE(engineSound->isPaused());
    EXPECT_FALSE(device->FindVoice("engine")->paused);
}

TEST_F(AudioTest, TheEngineNoteFollowsTheCarsEngineSound) {
    Start();
    GameObject* car = GameObject::Create("Car");
    auto* engineSound = car->AddComponent<EngineSound>();
    car->AddComponent<EngineVoice>();
    // The voice appears only after a frame has run.
    world.Frame();
    const RecordingAudioDevice::Voice* v = device->FindVoice("engine");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->settings.loop);
    EXPECT_NEAR(v->settings.pitch, engineSound->pitch(), 1e-3f);
    EXPECT_NEAR(v->settings.volume, engineSound->volume(), 1e-3f);
    engineSound->masterVolume = 0.5f;
    world.Frame();
    // The voice is looked up again after the frame rather than read through the earlier pointer.
    EXPECT_NEAR(device->FindVoice("engine")->settings.volume, engineSound->volume(), 1e-3f);
    // Switching the car off must end its looping note, which would otherwise sound on without a
    // car.
    car->SetActive(false);
    EXPECT_EQ(device->FindVoice("engine"), nullptr);
}

TEST_F(AudioTest, AFullScreenAdMutesAndTheCloseBringsTheSoundBack) {
    Start();
    // The music has to be playing before the ad, or there would be no voice to see paused and
    // resumed.
    audio->BackgroundIngame();
    BuildAdsController();
    world.Frames(70);  // the scripted networks answer their loads
    AdsController::Instance->ShowReward("Revive");
    world.Frames(2);
    EXPECT_TRUE(audio->isPaused());
    EXPECT_TRUE(device->FindVoice("backgoundIngame")->paused);
    // Eleven seconds of frames, one more than the ad needs to end.
    world.Frames(60 * 11);  // a rewarded ad of the scripted network lasts 10 s
    EXPECT_FALSE(AdsController::Instance->isAdOnScreen());
    EXPECT_FALSE(audio->isPaused());
    EXPECT_FALSE(device->FindVoice("backgoundIngame")->paused);
}

TEST(AudioInTheGame, TheFirstSceneHoldsTheControllerAndALevelPlaysItsMusicAndCarNote) {
    // There is no fixture here, so the device is installed by hand before the game world can make
    // a sound.
    auto rec = std::make_unique<RecordingAudioDevice>();
    RecordingAudioDevice* device = rec.get();
    AudioDevice::Install(std::move(rec));
    {
        // The inner block destroys the game world before the device is taken away below.
        content_test::ContentWorld w;
        w.Play(1);
        ASSERT_TRUE(AudioController::Instance);
        w.world.Step(1.0f);
        ASSERT_NE(device->FindVoice("backgoundIngame"), nullptr);
        // Music at full volume with the music switch on: 1 times 0.7.
        EXPECT_NEAR(device->FindVoice("backgoundIngame")->settings.volume, 0.7f, 1e-5f);
        EXPECT_NE(device->FindVoice("engine"), nullptr) << "the spawned car sounds";
        // The controller outlives the level scene.
        w.world.Load("SplashScene");
        w.world.Frame();
        EXPECT_TRUE(AudioController::Instance);
        // Going back to the first scene must not leave a second controller beside the surviving
        // one.
        EXPECT_EQ(FindObjectsOfType<AudioController>().size(), 1u);
    }
    AudioDevice::Install(nullptr);
}

}  // namespace
