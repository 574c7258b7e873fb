#pragma once
// The in-game HUD on the level canvas: the level number, the remaining time, and the level
// clock, which it advances every frame while the session says the clock runs.
// The coin counter, the boost buttons, the pause button and the timer animations join it
// with the rest of the in-game interface.

#include "engine/Object.h"
#include "engine/ui/Text.h"

class NitroButton;

class HUDButtonScreen : public engine::Behaviour {
public:
    static inline engine::Ref<HUDButtonScreen> Instance;

    engine::Ref<engine::Text> LevelLabel;
    engine::Ref<engine::Text> TimeLabelMinutes;
    engine::Ref<engine::Text> TimeLabelSeconds;
    engine::Ref<engine::Text> TimeLabelMiliseconds;

    // Remaining seconds shown as minutes, seconds and milliseconds; below 0 shows zeros.
    void set_Time(float seconds);
    void set_Level(const std::string& text);
    void UpdateGameItem();

    // The nitro button: a picked-up tub reaches its tank half a second after the pick-up,
    // and the hint bar makes it pulse.
    engine::Ref<NitroButton> nitro;
    void PlayGetNosAnimation();
    void PlayNosAnimation();

    void Awake() override;
    void Start() override;
    void Update() override;

    int minutes() const { return _minutes; }
    int seconds() const { return _seconds; }
    int miliseconds() const { return _miliseconds; }

private:
    engine::Sequence DelayGetNos();
    int _minutes = 0;
    int _seconds = 0;
    int _miliseconds = 0;
};
