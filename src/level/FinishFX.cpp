/*
 * Switches the border effect on when the player enters; nothing here switches it off.
 */
#include "level/FinishFX.h"

#include "level/PlayerContact.h"

void FinishFX::OnTriggerEnter(engine::Collider& other) {
    if (IsPlayer(other) && FinishLineBorderVfx) FinishLineBorderVfx->SetActive(true);
}
