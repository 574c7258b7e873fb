#pragma once
// The brake pedal, which doubles as reverse. Lifting it while the car still counts as driving
// forward but has all but stopped (speed 2 or less) marks the car as standing, so the next
// press reverses.

#include "driving/HUDButton.h"

class BrakeButton : public HUDButton {
public:
    static constexpr float kStandstillSpeed = 2.0f;
    void OnPointerUp(engine::PointerEventData& eventData) override;
};
