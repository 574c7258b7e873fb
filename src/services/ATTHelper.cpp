/*
 * Starts the one-frame check from Awake, unless checkAtAwake has been cleared.
 */
#include "services/ATTHelper.h"

void ATTHelper::Awake() {
    if (checkAtAwake) StartSequence(CheckTrackingAuthorization());
}

engine::Sequence ATTHelper::CheckTrackingAuthorization() {
    co_await engine::NextFrame();
    checked_ = true;
}
