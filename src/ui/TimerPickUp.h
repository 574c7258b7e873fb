#pragma once
// The "+5" that flashes over the clock when the car takes a time pickup.

#include "engine/Object.h"

namespace engine {
class Text;
}

class TimerPickUp : public engine::Behaviour {
public:
    // Found on its own object whenever it is enabled.
    engine::Ref<engine::Text> pickUpText;

    static constexpr float kShowSeconds = 1.0f;

    void OnEnable() override;
    // Plays the label's flash: it pops up, rises a little and fades, then hides itself.
    void Pickup();
    void DisableTimerPickup();

private:
    engine::Vector3 restPosition_;
    bool restKnown_ = false;
};
