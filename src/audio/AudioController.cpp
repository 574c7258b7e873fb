/*
 * Plays effects, background effects and music through three sources on one object that survives
 * scene changes, and sounds the engine note through a source of its own. The play methods work out
 * a volume from the player record and pass it to StartClip, while SetPlayerVolume applies the
 * record to all sources at once. Awake has to claim Instance before OnEnable runs, since only the
 * holder creates sources. EngineVoice follows EngineSound every frame, and the controller
 * influences it only through that object's master volume, Pause and Resume.
 */
#include "audio/AudioController.h"

#include <cmath>

#include "audio/GameSounds.h"
#include "core/GameController.h"
#include "vehicle/EngineSound.h"

using namespace engine;

namespace {

// Null until a GameController exists and holds a player record, so callers check before use. The
// pointer is borrowed from the controller and is fetched anew on each call rather than kept.
const PlayerModel* Record() {
    auto gc = GameController::Instance;
    return gc && gc->_player ? gc->_player.get() : nullptr;
}

// A record volume of 0.8 gives 0.56 for music, 0.8 for effects and 1.2 for loud effects. Switched
// off means volume 0: the clip is still started, only silently.
float MusicVolume(const PlayerModel& p) { return p.music ? p.volume * 0.7f : 0.0f; }
float EffectVolume(const PlayerModel& p) { return p.sound ? p.volume : 0.0f; }
float LoudVolume(const PlayerModel& p) { return p.sound ? p.volume * 1.5f : 0.0f; }

}  // namespace

void AudioController::Awake() {
    if (!Instance) {
        Instance = this;
    } else if (Instance.get() != this) {
        // Destroying the object does not leave this method; the return keeps a second controller
        // from outliving the scene or registering the sounds again.
        Destroy(&gameObject());
        return;
    }
    DontDestroyOnLoad(&gameObject());
    game_sounds::RegisterGameSounds();
    using namespace game_sounds;
    background = kBackground;
    backgoundIngame = kBackgroundIngame;
    breakbox = kBreakbox;
    car_unlock = kCarUnlock;
    click = kClick;
    coin_collect = kCoinCollect;
    fail = kFail;
    finish = kFinish;
    finish_popup = kFinishPopup;
    impact = kImpact;
    get_reward = kGetReward;
    popup_close = kPopupClose;
    popup_open = kPopupOpen;
    star = kStar;
    item_coin = kItemCoin;
    item_nitro = kItemNitro;
    item_clock = kItemClock;
    item_checkpoint = kItemCheckpoint;
    countdown_tick = kCountdownTick;
    countdown_go = kCountdownGo;
    timer_tick = kTimerTick;
    crash = kCrash;
}

void AudioController::OnEnable() {
    // A duplicate on its way out must not create sources, and started_ keeps a later re-enable
    // from adding three more.
    if (Instance.get() != this || started_) return;
    started_ = true;
    EffectsSource = gameObject().AddComponent<AudioSource>();
    MusicSource = gameObject().AddComponent<AudioSource>();
    MusicSource->loop = true;
    BGEffectSource = gameObject().AddComponent<AudioSource>();
    // Without a player record this changes nothing, and the new sources keep their initial volume
    // until a later call finds one.
    SetPlayerVolume();
}

void AudioController::OnDestroy() {
    // A destroyed duplicate must not clear the pointer to the controller still in use.
    if (Instance.get() == this) Instance = nullptr;
}

// Sources hold copies of the volume, so this has to run after the record's music, sound or volume
// changes. It also brings a Play150 clip back to the normal level, from 1.2 to 0.8 at volume 0.8.
void AudioController::SetPlayerVolume() {
    const PlayerModel* p = Record();
    if (!p) return;
    if (auto* m = MusicSource.get()) m->set_volume(MusicVolume(*p));
    if (auto* e = EffectsSource.get()) e->set_volume(EffectVolume(*p));
    if (auto* b = BGEffectSource.get()) b->set_volume(EffectVolume(*p));
    if (auto* engineSound = FindObjectOfType<EngineSound>()) engineSound->masterVolume = p->volume;
}

void AudioController::StartClip(AudioSource* source, std::string_view clipName, bool loop, float volume) {
    if (!source) return;
    source->clip = std::string(clipName);
    // Without a record the source keeps its present volume, and the 0 the callers pass in that
    // case is ignored.
    if (Record()) source->set_volume(volume);
    source->loop = loop;
    source->Play();
}

void AudioController::Play(std::string_view clipName, bool loop) {
    const PlayerModel* p = Record();
    StartClip(EffectsSource.get(), clipName, loop, p ? EffectVolume(*p) : 0.0f);
}

void AudioController::Play150(std::string_view clipName, bool loop) {
    // Shares its source with Play(), so either call replaces the other's clip and sets the volume
    // afresh.
    const PlayerModel* p = Record();
    StartClip(EffectsSource.get(), clipName, loop, p ? LoudVolume(*p) : 0.0f);
}

void AudioController::PlayBG(std::string_view clipName, bool loop) {
    const PlayerModel* p = Record();
    // The separate source lets this clip run beside one from Play(); StopSound() does not reach
    // it.
    StartClip(BGEffectSource.get(), clipName, loop, p ? EffectVolume(*p) : 0.0f);
}

void AudioController::PlayMusic(std::string_view clipName) {
    const PlayerModel* p = Record();
    StartClip(MusicSource.get(), clipName, true, p ? MusicVolume(*p) : 0.0f);
}

void AudioController::StopSound() {
    if (auto* e = EffectsSource.get()) e->Stop();
}

void AudioController::StopMusic() {
    if (auto* m = MusicSource.get()) m->Stop();
}

void AudioController::setMusicVolume(float v) {
    // Bypasses the record: the next SetPlayerVolume() or PlayMusic() with a record present
    // overwrites this value.
    if (auto* m = MusicSource.get()) m->set_volume(v);
}

void AudioController::setSoundVolume(float v) {
    if (auto* e = EffectsSource.get()) e->set_volume(v);
    if (auto* b = BGEffectSource.get()) b->set_volume(v);
}

void AudioController::PauseAllSound(bool bg) {
    paused_ = true;
    if (auto* e = EffectsSource.get()) e->Pause();
    if (auto* b = BGEffectSource.get()) b->Pause();
    // Music goes on playing unless bg is true; both effect sources and the engine are paused
    // either way.
    if (bg)
        if (auto* m = MusicSource.get()) m->Pause();
    if (auto* engineSound = FindObjectOfType<EngineSound>()) engineSound->Pause();
}

void AudioController::ResumeSound() {
    paused_ = false;
    // Music is resumed too, whether or not the matching pause included it.
    for (AudioSource* s : {EffectsSource.get(), MusicSource.get(), BGEffectSource.get()})
        if (s) s->Resume();
    if (auto* engineSound = FindObjectOfType<EngineSound>()) engineSound->Resume();
}

engine::GameObject* BuildAudioController() {
    engine::GameObject* go = engine::GameObject::Create("AudioController");
    go->AddComponent<AudioController>();
    return go;
}

// --- The engine note ---------------------------------------------------------------------------

void EngineVoice::Awake() {
    sound_ = GetComponent<EngineSound>();
    // The EngineSound may sit on this object or on one above it. If neither has one, OnEnable and
    // Update do nothing.
    if (!sound_) sound_ = GetComponentInParent<EngineSound>();
    source_ = gameObject().AddComponent<AudioSource>();
    source_->clip = clip;
    source_->loop = true;
}

void EngineVoice::OnEnable() {
    AudioSource* source = source_.get();
    EngineSound* sound = sound_.get();
    if (!source || !sound) return;
    // Pitch and volume are set before Play() so the note does not begin with stale values and jump
    // at the first Update.
    source->set_pitch(sound->pitch());
    source->set_volume(sound->volume());
    source->Play();
}

void EngineVoice::Update() {
    AudioSource* source = source_.get();
    EngineSound* sound = sound_.get();
    if (!source || !sound) return;
    // The pause is polled here, so the voice follows EngineSound within a frame without being
    // told.
    if (sound->isPaused()) {
        source->Pause();
        return;
    }
    if (source->isPaused()) source->Resume();
    // Small changes are not worth a call into the mixer every frame.
    if (std::fabs(source->pitch() - sound->pitch()) > 1e-3f) source->set_pitch(sound->pitch());
    // The comparison is with the value last set on the source, so slow drift adds up until it
    // passes 0.001 and is then applied.
    if (std::fabs(source->volume() - sound->volume()) > 1e-3f) source->set_volume(sound->volume());
}

void EngineVoice::OnDisable() {
    // OnEnable starts the note again when the component is switched back on.
    if (AudioSource* source = source_.get()) source->Stop();
}
