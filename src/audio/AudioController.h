#pragma once
// Plays the game's music and sound effects under the player's settings. One object for the whole
// run, surviving scene loads, with three players of its own: music (always looping), short effects
// and background effects (the fail sting). Other code never handles clips: it calls one named
// operation per sound (Click, Checkpoint, Finish, ...) through Instance and skips the call when
// there is none.
//
// Volumes follow the record: music = volume x 0.7 when music is on, effects = volume when sound is
// on, loud effects = volume x 1.5 (the player caps it at 1); 0 when switched off. They are read at
// each clip start, and at once by SetPlayerVolume. Around a full-screen ad the ad controller pauses
// everything, the car's engine note included, and resumes it afterwards.

#include <string>
#include <string_view>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "vehicle/EngineSound.h"

class AudioController : public engine::Behaviour {
public:
    static inline engine::Ref<AudioController> Instance;

    engine::Ref<engine::AudioSource> EffectsSource;
    engine::Ref<engine::AudioSource> MusicSource;
    engine::Ref<engine::AudioSource> BGEffectSource;
    // Pitch range settings; not read by the game.
    float LowPitchRange = 0.95f;
    float HighPitchRange = 1.05f;

    // The clips the named operations play (names of registered clips; empty plays nothing).
    std::string background, backgoundIngame, breakbox, car_unlock, click, coin_collect, fail, finish, finish_popup,
        impact, get_reward, popup_close, popup_open, star, item_coin, item_nitro, item_clock, item_checkpoint;
    // Clips beyond the named table: the resume countdown, the HUD's hurry tick and the crash.
    std::string countdown_tick, countdown_go, timer_tick, crash;

    // Applies the volume rules to the three players and the player's volume to the car's engine
    // note (whatever the sound switch). Does nothing without a loaded record.
    void SetPlayerVolume();
    void Play(std::string_view clip, bool loop = false);
    void Play150(std::string_view clip, bool loop = false);
    void PlayBG(std::string_view clip, bool loop = false);
    void PlayMusic(std::string_view clip);
    void StopSound();
    void StopMusic();
    void setMusicVolume(float v);
    void setSoundVolume(float v);
    // Pauses both effect players, the music too when `bg` is set, and the car's engine note.
    void PauseAllSound(bool bg);
    // Resumes all three players and the engine note where they stopped.
    void ResumeSound();

    // Named sounds.
    void Background() { PlayMusic(background); }
    void BackgroundIngame() { PlayMusic(backgoundIngame); }
    void Breakbox() { Play(breakbox); }
    void CarUnlock() { Play(car_unlock); }
    void Click() { Play(click); }
    void CoinCollect() { Play(coin_collect); }
    void Fail() { PlayBG(fail); }
    void Finish() { Play150(finish); }
    void FinishPopup() { Play150(finish_popup); }
    void Impact() { Play(impact); }
    void GetReward() { Play(get_reward); }
    void PopupClose() { Play(popup_close); }
    void PopupOpen() { Play(popup_open); }
    void Star() { Play(star); }
    void Checkpoint() { Play(item_checkpoint); }
    void ItemCoin() { Play(item_coin); }
    void ItemClock() { Play(item_clock); }
    void ItemNitro() { Play(item_nitro); }
    // One tick per second of the resume countdown (3, 2, 1), then the go.
    void CountdownTick() { Play(countdown_tick); }
    void CountdownGo() { Play(countdown_go); }
    void TimerTick() { Play(timer_tick); }
    void Crash() { Play150(crash); }

    bool isPaused() const { return paused_; }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void StartClip(engine::AudioSource* source, std::string_view clip, bool loop, float volume);

    bool started_ = false;
    bool paused_ = false;
};

// Plays the car's engine note: a looping voice on the car whose pitch and volume follow the car's
// EngineSound every frame, silent while it is paused.
class EngineVoice : public engine::Behaviour {
public:
    std::string clip = "engine";

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Ref<engine::EngineSound> sound_;
    engine::Ref<engine::AudioSource> source_;
};

// Creates the audio controller's object in the scene being built (the first scene holds it).
engine::GameObject* BuildAudioController();
