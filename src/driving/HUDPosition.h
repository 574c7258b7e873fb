#pragma once
// Puts the driving controls on the side the player chose: mirrored left to right for Right,
// as authored otherwise. The group is mirrored and each control mirrored back, so the
// controls swap sides while their pictures read normally.

#include "core/record/DriveChoice.h"
#include "engine/Object.h"

class HUDPosition : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> ControlGroup;

    void ChangePosition(DriveDirect rtl);

    void OnEnable() override;

private:
    bool appliedChoice_ = false;
};
