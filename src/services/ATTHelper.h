#pragma once
// The tracking-authorisation step. The desktop has no authorisation prompt, so the check only
// waits one frame, as it would for the answer of a prompt that is already settled.

#include "engine/Object.h"
#include "engine/Sequence.h"

class ATTHelper : public engine::Behaviour {
public:
    bool checkAtAwake = true;

    void Awake() override;
    // Whether the check has run to its end.
    bool checked() const { return checked_; }

private:
    engine::Sequence CheckTrackingAuthorization();
    bool checked_ = false;
};
