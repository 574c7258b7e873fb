/*
 * Counts a label towards its target frame by frame: setting or playing a target starts the count,
 * Update moves the value, and Finish ends it and reports upwards. A target that is already reached
 * finishes at once, so the chain of animations goes on without a count.
 */
#include "ui/ScoreText.h"

#include <fmt/format.h>

#include <cmath>

#include "core/GameController.h"
#include "engine/Audio.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {
constexpr float kArrived = 0.01f;

// Counts the characters after the dot: "0.00" gives 4 - 1 - 1 = 2, and "0" gives 0.
int Decimals(const std::string& format) {
    const auto dot = format.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(format.size() - dot - 1);
}
}  // namespace

void ScoreText::Awake() {
    _text = GetComponent<Text>();
    _audioSource = GetComponent<AudioSource>();
}

void ScoreText::Start() {
    if (auto gc = GameController::Instance; gc && gc->_player && _audioSource)
        _audioSource->set_volume(gc->_player->volume);
}

void ScoreText::set_Value(float v) {
    _targetValue = v;
    if (AutoPlay) Play();
}

void ScoreText::SetShown(float v) {
    _value = v;
    Show();
}

void ScoreText::Play() {
    if (std::fabs(_value - _targetValue) > kArrived)
        _animating = true;
    else
        Finish();
}

void ScoreText::Update() {
    if (!_animating) return;
    // From 0 to 100 at 0.3 the value runs 30, 51, 65.7; at time scale 0 it stands still.
    _value = Mathf::Lerp(_value, _targetValue, Duration * Time::timeScale);
    const bool arrived = std::fabs(_value - _targetValue) < kArrived;
    // The steps shrink without ever landing exactly, so the last one snaps to the target.
    if (arrived) _value = _targetValue;
    // Shown before Finish clears _animating, or the final change would make no sound.
    Show();
    if (arrived) Finish();
}

void ScoreText::Show() {
    const int decimals = Decimals(Format);
    _tempText = PreText + fmt::format("{:.{}f}", _value, decimals) + PostText;
    if (!_text || _text->text == _tempText) return;
    _text->text = _tempText;
    if (_animating && _audioSource) _audioSource->Play();
}

void ScoreText::Finish() {
    if (ChangeColor && _text) _text->color = EndColor;
    _animating = false;
    gameObject().SendMessageUpwards("NextAnimation");
}
