/*
 * Sets the countTime flag that HUDButtonScreen::Update tests before it advances timeLevel.
 */
#include "track/TimeStarter.h"

#include "level/LevelController.h"
#include "level/PlayerContact.h"

void TimeStarter::OnTriggerEnter(engine::Collider& other) {
    if (!IsPlayer(other)) return;
    if (auto* level = GetComponentInParent<LevelController>()) level->countTime = true;
}
