#pragma once
// A number label that counts smoothly up (or down) to its target: each frame it covers
// Duration of the remaining distance, scaled by the game's time scale, and ticks its sound once
// per visible change. When it arrives it sends "NextAnimation" upwards, which is how the
// complete popup chains its entrance.

#include <string>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Text;
class AudioSource;
}  // namespace engine

class ScoreText : public engine::Behaviour {
public:
    // Fraction of the remaining distance covered per frame at normal speed.
    float Duration = 0.3f;
    bool AutoPlay = false;
    // "0" shows whole numbers; "0.0", "0.00" one or two decimals.
    std::string Format = "0";
    std::string PreText;
    std::string PostText;
    engine::Color EndColor = engine::Color::white();
    bool ChangeColor = false;

    float Value() const { return _value; }
    // The target; with AutoPlay the count starts at once.
    void set_Value(float v);
    // Shows a value at once, without counting (a fresh label starts from here).
    void SetShown(float v);
    float targetValue() const { return _targetValue; }
    bool animating() const { return _animating; }

    void Play();
    void Finish();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Show();

    engine::Ref<engine::Text> _text;
    engine::Ref<engine::AudioSource> _audioSource;
    float _value = 0.0f;
    float _targetValue = 0.0f;
    bool _animating = false;
    std::string _tempText;
};
