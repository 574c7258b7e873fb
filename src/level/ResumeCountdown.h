#pragma once
// After the pause popup the car is not released at once: "3", "2", "1" count down on screen in
// real time and the car drives again as the count reaches zero.

#include "engine/Object.h"
#include "engine/Sequence.h"

namespace engine {
class Text;
}

class ResumeCountdown : public engine::Behaviour {
public:
    // Set by the scene author: the digit on screen.
    engine::Ref<engine::Text> timerText;

    static constexpr int kFirstCount = 3;
    static constexpr float kStepSeconds = 0.5f;

    // (Re)starts from 3; a countdown already running is dropped without releasing the car.
    void StartCountdown();
    void CancelCountdown();
    // Releases the car. How the countdown ended does not matter.
    void FinalizeTimer(bool directStart);
    void ShowTimerText();
    void HideTimerText();


private:
    engine::Sequence CountDown();

    int timerCount = 0;
    engine::SequenceHandle countDownCoRoutine;
};
