#pragma once
// The loading screen: on the splash it counts three seconds and then opens the garage; as the
// loading popup over a scene change it only counts. Either way it shows the first app-open
// ad of a launch as soon as one is available.

#include "engine/Object.h"

class pupLoading : public engine::Behaviour {
public:
    bool loaded = false;
    float timeLoad = 3.0f;
    bool timerLoad = true;
    float currentTime = 0.0f;

    void Update() override;
};
