/*
 * Applies the player's stored side on the first enable; a later ChangePosition stays in force when
 * the object is enabled again.
 */
#include "driving/HUDPosition.h"

#include <cmath>

#include "core/GameController.h"

using namespace engine;

namespace {
// The sign is set on the absolute scale, so repeating a side changes nothing: 0.7 becomes -0.7,
// and stays -0.7.
void SetMirrored(Transform& t, bool mirrored) {
    Vector3 s = t.localScale();
    float x = std::fabs(s.x);
    t.set_localScale({mirrored ? -x : x, std::fabs(s.y), 1.0f});
}
}  // namespace

void HUDPosition::ChangePosition(DriveDirect rtl) {
    GameObject* group = ControlGroup.get();
    if (!group) return;
    bool mirrored = rtl == DriveDirect::Right;
    SetMirrored(group->transform(), mirrored);
    for (Transform* child : group->transform().children()) SetMirrored(*child, mirrored);
}

void HUDPosition::OnEnable() {
    if (appliedChoice_) return;
    appliedChoice_ = true;
    if (GameController* game = GameController::Instance.get())
        if (game->_player) ChangePosition(game->_player->driveDirect);
}
