#pragma once
// The in-game HUD on the level canvas: the level number, the remaining time (with its hurry
// and time-added clips), the gold earned from coins, the coin magnet and double-coin buttons
// with their indicators and rewarded ads, and the pause button. It also advances the level
// clock every frame while the session says the clock runs. Its per-frame work only runs
// while the canvas is shown, that is during play.

#include <memory>
#include <string>

#include "core/Enums.h"
#include "engine/Object.h"
#include "engine/Sequence.h"
#include "engine/ui/Text.h"
#include "ui/PopupSupport.h"

namespace engine {
class Animation;
class GameObject;
}  // namespace engine
class LogController;

class NitroButton;

class HUDButtonScreen : public engine::Behaviour {
public:
    HUDButtonScreen();
    ~HUDButtonScreen() override;

    static inline engine::Ref<HUDButtonScreen> Instance;

    // Gold per frame the coin counter climbs by.
    static constexpr float kCoinStep = 1.2f;
    static constexpr float kCoinDelay = 0.8f;
    // The clock ticks once a second over the last seconds of the allowed time.
    static constexpr int kTickSeconds = 10;

    engine::Ref<engine::Text> CollectedCoinLabel;
    engine::Ref<engine::Text> LevelLabel;
    engine::Ref<engine::Text> TimeLabelMinutes;
    engine::Ref<engine::Text> TimeLabelMinutesSep;
    engine::Ref<engine::Text> TimeLabelSeconds;
    engine::Ref<engine::Text> TimeLabelSecondsSep;
    engine::Ref<engine::Text> TimeLabelMiliseconds;
    float coinCurrentValue = 0.0f;
    float coinTargetValue = 0.0f;
    bool getCoin = false;
    // Each has at least two children; child 1 is the indicator that the boost is on.
    engine::Ref<engine::GameObject> btnMagnet;
    engine::Ref<engine::GameObject> btnX2;

    // Remaining seconds shown as minutes, seconds and milliseconds; below 0 shows zeros.
    void set_Time(float seconds);
    void set_Level(const std::string& text);
    void UpdateGameItem();
    // The pause button (and the back key, Escape or a pad's Start): freezes the car and the
    // clock and opens the pause popup.
    void OnPauseClick();
    // A new control scheme was saved: the driving input and the layout on this object take
    // it at once, so a running level switches controls.
    void ChangeHUD();
    void OnClickMagnet();
    void OnClickX2();
    void OnClickAds(ADTYPE type);
    void OnRewardAds(bool isDone);
    // A coin was collected: the counter climbs by its gold 0.8 s later.
    void PlayGetCoinAnimation();

    void PlayHurryAnimation();
    void StopHurryAnimation();
    void PlayTimerAddAnimation();
    void StopTimeAnimation();

    // The nitro button: a picked-up tub reaches its tank half a second after the pick-up,
    // and the hint bar makes it pulse.
    engine::Ref<NitroButton> nitro;
    void PlayGetNosAnimation();
    void PlayNosAnimation();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    int minutes() const { return _minutes; }
    int seconds() const { return _seconds; }
    int miliseconds() const { return _miliseconds; }

private:
    engine::Sequence DelayGetNos();
    engine::Sequence DelayGetCoin();
    engine::Animation* Anim(int index) const;
    void Tick(float remaining);

    int _minutes = 0;
    int _seconds = 0;
    int _miliseconds = 0;
    std::unique_ptr<LogController> _log;
    RewardListener reward_;
    int lastTick_ = -1;
};
