#include "level/ResumeCountdown.h"

#include <string>

#include "engine/ui/Text.h"
#include "level/LevelController.h"
#include "level/LevelLinks.h"

using namespace engine;

void ResumeCountdown::StartCountdown() {
    timerCount = kFirstCount;
    ShowTimerText();
    if (countDownCoRoutine) StopSequence(countDownCoRoutine);
    countDownCoRoutine = {};
    countDownCoRoutine = StartSequence(CountDown());
}

Sequence ResumeCountdown::CountDown() {
    for (;;) {
        if (timerCount < 0) {
            // The countdown ends itself: it only forgets its handle instead of stopping the
            // sequence that is running this very line.
            countDownCoRoutine = {};
            HideTimerText();
            co_return;
        }
        if (timerCount > 0) {
            if (timerText) timerText->text = std::to_string(timerCount);
            AudioLink::CountdownTick();
        } else {
            AudioLink::CountdownGo();
            FinalizeTimer(false);
            if (timerText) timerText->text = "";
        }
        // Real time: the game is still frozen while the digits count down.
        co_await WaitRealtime(kStepSeconds);
        timerCount -= 1;
    }
}

void ResumeCountdown::CancelCountdown() {
    if (countDownCoRoutine) StopSequence(countDownCoRoutine);
    countDownCoRoutine = {};
    HideTimerText();
}

void ResumeCountdown::FinalizeTimer(bool directStart) {
    if (auto level = LevelController::Instance) level->PauseCar(false);
}

void ResumeCountdown::ShowTimerText() {
    if (timerText) timerText->set_enabled(true);
}

void ResumeCountdown::HideTimerText() {
    if (timerText) timerText->set_enabled(false);
}
