#include "audio/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Audio.h"

namespace game_sounds {

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

enum class Wave { Sine, Triangle, Square, Saw };

// A note name's frequency: semitones from A4 (440 Hz).
double Tone(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A small deterministic noise source (the clips are the same on every start).
class Noise {
public:
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ & 0xFFFFFF) / static_cast<float>(0x7FFFFF) - 1.0f;
    }

private:
    uint32_t state_ = 0x9E3779B9u;
};

// One cycle of a sine, read with linear interpolation: within 3e-7 of std::sin, far below what a
// 16-bit output can tell, at a fraction of its cost per sample.
float SineAt(double cycles) {
    constexpr int kSize = 4096;
    static const std::vector<double> table = [] {
        std::vector<double> t(kSize + 1);
        for (int i = 0; i <= kSize; ++i) t[static_cast<size_t>(i)] = std::sin(kTau * i / kSize);
        return t;
    }();
    const double x = cycles * kSize;
    const auto i = std::min(static_cast<size_t>(x), static_cast<size_t>(kSize - 1));
    const double f = x - static_cast<double>(i);
    return static_cast<float>(table[i] + (table[i + 1] - table[i]) * f);
}

float WaveAt(Wave w, double phase) {
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return SineAt(p);
        case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
        // Softened: a hard square is harsh through phone speakers.
        case Wave::Square: return p < 0.5 ? 0.6f : -0.6f;
        case Wave::Saw: return static_cast<float>(2.0 * p - 1.0) * 0.7f;
    }
    return 0.0f;
}

class Synth {
public:
    explicit Synth(double seconds, bool looping = false) : samples_(FramesFor(seconds), 0.0f), looping_(looping) {}

    // A note from `start` for `length` seconds, gliding from `freq` to `freqEnd`, with a short
    // attack and an exponential fade. On a looping track a note past the end wraps round.
    void Note(double start, double length, double freq, float amp, Wave w, double freqEnd = 0.0, double decay = 6.0,
              double attack = 0.004) {
        if (freqEnd <= 0.0) freqEnd = freq;
        size_t n = static_cast<size_t>(length * kRate);
        size_t first = static_cast<size_t>(start * kRate);
        double phase = 0.0;
        // The fade exp(-decay * t), one sample's factor at a time: an exponential per sample was
        // most of what synthesising the music at start-up cost.
        const double fadeStep = std::exp(-decay / kRate);
        double fade = 1.0;
        for (size_t i = 0; i < n; ++i, fade *= fadeStep) {
            double t = static_cast<double>(i) / kRate;
            double f = freq + (freqEnd - freq) * (t / length);
            phase += f / kRate;
            double env = std::min(1.0, t / attack) * fade;
            // The last few milliseconds close to silence, so no note ends in a click.
            double tail = seamless_ ? 1.0 : std::min(1.0, (length - t) / 0.01);
            Add(first + i, static_cast<float>(WaveAt(w, phase) * env * tail) * amp);
        }
    }

    // Noise, darkened by a one-pole low-pass (0 dark .. 1 bright).
    void Hiss(double start, double length, float amp, double brightness, double decay) {
        size_t n = static_cast<size_t>(length * kRate);
        size_t first = static_cast<size_t>(start * kRate);
        float low = 0.0f;
        float k = static_cast<float>(std::clamp(brightness, 0.01, 1.0));
        const double fadeStep = std::exp(-decay / kRate);
        double fade = 1.0;
        for (size_t i = 0; i < n; ++i, fade *= fadeStep) {
            double t = static_cast<double>(i) / kRate;
            low += (noise_.Next() - low) * k;
            double tail = seamless_ ? 1.0 : std::min(1.0, (length - t) / 0.01);
            Add(first + i, static_cast<float>(low * fade * tail) * amp);
        }
    }

    // Sounds that fill the whole loop do not fade out at its end (that would click at the seam).
    void SetSeamless() { seamless_ = true; }

    // Scales the loudest sample to `peak`.
    std::vector<float> Finish(float peak) {
        float top = 0.0f;
        for (float s : samples_) top = std::max(top, std::fabs(s));
        if (top > 0.0f)
            for (float& s : samples_) s *= peak / top;
        return std::move(samples_);
    }

    static size_t FramesFor(double seconds) { return static_cast<size_t>(seconds * kRate); }

private:
    void Add(size_t index, float value) {
        if (index >= samples_.size()) {
            if (!looping_ || samples_.empty()) return;
            index %= samples_.size();
        }
        samples_[index] += value;
    }

    std::vector<float> samples_;
    bool looping_;
    bool seamless_ = false;
    Noise noise_;
};

// A clip of `seconds` whose samples `play` writes into a fresh synthesiser the first time they
// are asked for; its length is known without them.
template <typename Play>
engine::AudioClip Clip(std::string_view name, double seconds, float peak, Play play, bool looping = false) {
    return engine::AudioClip::OnDemand(std::string(name), kRate, 1, Synth::FramesFor(seconds),
                                       [seconds, peak, looping, play] {
                                           Synth s(seconds, looping);
                                           play(s);
                                           return s.Finish(peak);
                                       });
}

constexpr double kBeat = 0.5;

// A looping track of four bars at 120 beats a minute (8 s), on a minor progression.
void PlayMusic(Synth& s, bool driving) {
    constexpr double beat = kBeat;
    // A minor, F major, C major, G major: roots below A4.
    const int roots[4] = {-24, -28, -21, -26};
    const int chords[4][3] = {{0, 3, 7}, {0, 4, 7}, {0, 4, 7}, {0, 4, 7}};
    for (int bar = 0; bar < 4; ++bar) {
        double barStart = bar * 4 * beat;
        int root = roots[bar];
        for (int b = 0; b < 4; ++b) {
            double t = barStart + b * beat;
            // Bass on every beat (on the off-beats too when driving).
            s.Note(t, beat * 0.9, Tone(root - 12), 0.5f, Wave::Triangle, 0.0, 3.0);
            if (driving) s.Note(t + beat / 2, beat * 0.45, Tone(root - 12), 0.35f, Wave::Triangle, 0.0, 5.0);
            // Kick on every beat, snare on two and four, hats on the eighths.
            if (driving) {
                s.Note(t, 0.18, 120.0, 0.7f, Wave::Sine, 45.0, 14.0);
                if (b % 2 == 1) s.Hiss(t, 0.15, 0.35f, 0.5, 18.0);
                s.Hiss(t, 0.04, 0.12f, 1.0, 60.0);
                s.Hiss(t + beat / 2, 0.04, 0.1f, 1.0, 60.0);
            } else if (b == 0) {
                s.Note(t, 0.25, 90.0, 0.35f, Wave::Sine, 45.0, 10.0);
            }
        }
        // The chord as an arpeggio: sixteenths when driving, eighths in the garage.
        int steps = driving ? 16 : 8;
        double step = 4 * beat / steps;
        for (int i = 0; i < steps; ++i) {
            int note = root + 12 + chords[bar][i % 3] + (i % 6 >= 3 ? 12 : 0);
            s.Note(barStart + i * step, step * 1.6, Tone(note), driving ? 0.18f : 0.16f,
                   driving ? Wave::Square : Wave::Triangle, 0.0, driving ? 9.0 : 4.0);
        }
        // A soft pad under the garage's theme.
        if (!driving)
            for (int k = 0; k < 3; ++k)
                s.Note(barStart, 4 * beat, Tone(root + 12 + chords[bar][k]), 0.08f, Wave::Sine, 0.0, 0.4, 0.3);
    }
}

engine::AudioClip Music(std::string_view name, bool driving) {
    return Clip(name, 16 * kBeat, 0.8f, [driving](Synth& s) { PlayMusic(s, driving); }, true);
}

engine::AudioClip Arpeggio(std::string_view name, std::initializer_list<int> noteList, double step, double ring,
                           Wave w, float peak = 0.85f) {
    std::vector<int> notes(noteList);
    return Clip(name, step * static_cast<double>(notes.size()) + ring, peak, [notes, step, ring, w](Synth& s) {
        double t = 0.0;
        for (int n : notes) {
            s.Note(t, step + ring, Tone(n), 0.5f, w, 0.0, 4.0);
            t += step;
        }
    });
}

// The engine's note: a 55 Hz firing rhythm with its harmonics and a little roughness. Every
// partial fits a whole number of cycles in the clip, so the loop has no seam.
engine::AudioClip Engine() {
    return Clip(
        kEngine, 1.0, 0.7f,
        [](Synth& s) {
            s.SetSeamless();
            const struct {
                double freq;
                float amp;
                Wave wave;
            } partials[] = {{55.0, 0.6f, Wave::Saw}, {110.0, 0.35f, Wave::Square}, {165.0, 0.2f, Wave::Saw},
                            {220.0, 0.12f, Wave::Triangle}, {27.0, 0.25f, Wave::Sine}};
            for (const auto& p : partials) s.Note(0.0, 1.0, p.freq, p.amp, p.wave, 0.0, 0.0, 0.0001);
            s.Hiss(0.0, 1.0, 0.06f, 0.2, 0.0);
        },
        true);
}

}  // namespace

const std::vector<std::string_view>& AllClipNames() {
    static const std::vector<std::string_view> names = {
        kBackground, kBackgroundIngame, kBreakbox,  kCarUnlock,     kClick,         kCoinCollect,
        kFail,       kFinish,           kFinishPopup, kImpact,      kGetReward,     kPopupClose,
        kPopupOpen,  kStar,             kItemCoin,  kItemNitro,     kItemClock,     kItemCheckpoint,
        kCountdownTick, kCountdownGo,   kTimerTick, kCrash,         kEngine};
    return names;
}

int RegisterGameSounds() {
    if (engine::AudioClips::Find(kEngine)) return 0;
    std::vector<engine::AudioClip> clips;
    clips.push_back(Music(kBackground, false));
    clips.push_back(Music(kBackgroundIngame, true));
    clips.push_back(Clip(kBreakbox, 0.35, 0.85f, [](Synth& s) {
        for (int i = 0; i < 4; ++i) s.Hiss(i * 0.05, 0.12, 0.6f, 0.6, 30.0);
        s.Note(0.0, 0.2, 160.0, 0.5f, Wave::Square, 60.0, 15.0);
    }));
    clips.push_back(Arpeggio(kCarUnlock, {3, 7, 10, 15, 19}, 0.08, 0.6, Wave::Triangle));
    clips.push_back(Clip(kClick, 0.04, 0.6f, [](Synth& s) {
        s.Note(0.0, 0.04, 1400.0, 0.6f, Wave::Square, 900.0, 80.0, 0.001);
    }));
    clips.push_back(Arpeggio(kCoinCollect, {14, 19}, 0.07, 0.3, Wave::Square, 0.6f));
    // Down by half steps, the last one held: the level is lost.
    clips.push_back(Clip(kFail, 1.4, 0.75f, [](Synth& s) {
        const int notes[] = {-2, -3, -4, -5};
        for (int i = 0; i < 4; ++i) s.Note(i * 0.22, i == 3 ? 0.7 : 0.24, Tone(notes[i]), 0.5f, Wave::Saw, 0.0, i == 3 ? 2.0 : 5.0);
        s.Note(0.88, 0.5, Tone(-5), 0.1f, Wave::Sine, Tone(-7), 3.0);
    }));
    // A fanfare: the arpeggio up, then the major chord held.
    clips.push_back(Clip(kFinish, 1.6, 0.85f, [](Synth& s) {
        const int notes[] = {3, 7, 10, 15};
        for (int i = 0; i < 4; ++i) s.Note(i * 0.1, 0.3, Tone(notes[i]), 0.45f, Wave::Square, 0.0, 6.0);
        for (int n : {3, 7, 10, 15}) s.Note(0.4, 1.2, Tone(n), 0.3f, Wave::Triangle, 0.0, 2.0);
    }));
    clips.push_back(Arpeggio(kFinishPopup, {15, 19, 22, 27}, 0.09, 0.5, Wave::Triangle));
    clips.push_back(Clip(kImpact, 0.3, 0.85f, [](Synth& s) {
        s.Note(0.0, 0.3, 90.0, 0.8f, Wave::Sine, 40.0, 10.0);
        s.Hiss(0.0, 0.08, 0.4f, 0.3, 30.0);
    }));
    clips.push_back(Arpeggio(kGetReward, {10, 15, 19, 22, 27, 31}, 0.06, 0.45, Wave::Sine));
    clips.push_back(Clip(kPopupClose, 0.16, 0.55f, [](Synth& s) {
        s.Note(0.0, 0.16, 900.0, 0.5f, Wave::Sine, 380.0, 10.0);
    }));
    clips.push_back(Clip(kPopupOpen, 0.18, 0.55f, [](Synth& s) {
        s.Note(0.0, 0.18, 380.0, 0.5f, Wave::Sine, 950.0, 8.0);
    }));
    clips.push_back(Clip(kStar, 0.4, 0.6f, [](Synth& s) {
        s.Note(0.0, 0.4, Tone(31), 0.5f, Wave::Sine, 0.0, 8.0);
        s.Note(0.0, 0.4, Tone(43), 0.2f, Wave::Sine, 0.0, 12.0);
    }));
    clips.push_back(Arpeggio(kItemCoin, {14, 19}, 0.06, 0.25, Wave::Square, 0.55f));
    clips.push_back(Clip(kItemNitro, 0.5, 0.7f, [](Synth& s) {
        s.Hiss(0.0, 0.5, 0.5f, 0.15, 3.0);
        s.Note(0.0, 0.5, 180.0, 0.35f, Wave::Saw, 720.0, 3.0);
    }));
    clips.push_back(Clip(kItemClock, 0.35, 0.6f, [](Synth& s) {
        s.Note(0.0, 0.06, 2200.0, 0.5f, Wave::Sine, 0.0, 40.0, 0.001);
        s.Note(0.15, 0.2, 1650.0, 0.5f, Wave::Sine, 0.0, 20.0, 0.001);
    }));
    clips.push_back(Arpeggio(kItemCheckpoint, {3, 7, 10, 15}, 0.07, 0.3, Wave::Triangle));
    clips.push_back(Clip(kCountdownTick, 0.15, 0.6f, [](Synth& s) {
        s.Note(0.0, 0.15, 880.0, 0.5f, Wave::Sine, 0.0, 20.0, 0.002);
    }));
    clips.push_back(Clip(kCountdownGo, 0.45, 0.7f, [](Synth& s) {
        s.Note(0.0, 0.45, 1760.0, 0.5f, Wave::Sine, 0.0, 6.0, 0.002);
        s.Note(0.0, 0.45, 880.0, 0.25f, Wave::Triangle, 0.0, 6.0, 0.002);
    }));
    clips.push_back(Clip(kTimerTick, 0.06, 0.45f, [](Synth& s) {
        s.Note(0.0, 0.06, 1200.0, 0.5f, Wave::Triangle, 0.0, 50.0, 0.001);
    }));
    // A blast: a dark rumble, a thump and a crackle that dies away.
    clips.push_back(Clip(kCrash, 1.0, 0.9f, [](Synth& s) {
        s.Hiss(0.0, 1.0, 0.8f, 0.08, 3.5);
        s.Hiss(0.0, 0.3, 0.4f, 0.7, 12.0);
        s.Note(0.0, 0.5, 110.0, 0.9f, Wave::Sine, 35.0, 6.0);
    }));
    clips.push_back(Engine());

    int made = 0;
    for (auto& c : clips)
        if (engine::AudioClips::Register(std::move(c))) ++made;
    return made;
}

}  // namespace game_sounds
