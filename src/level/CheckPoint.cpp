#include "level/CheckPoint.h"

#include "engine/Random.h"
#include "engine/Time.h"
#include "level/LevelController.h"
#include "level/LevelLinks.h"
#include "level/PlayerContact.h"
#include "physics/Collider.h"

using namespace engine;

void CheckPoint::Start() {
    isActived = true;
    // Markers along a track should not all spin in step.
    if (CheckpointCoin) CheckpointCoin->Rotate(Vector3(0, static_cast<float>(Random::Range(0, 180)), 0), true);
}

void CheckPoint::Update() {
    if (!isActived || !CheckpointCoin) return;
    CheckpointCoin->RotateBy(spin_(kSpinDegreesPerSecond * Time::deltaTime), true);
}

void CheckPoint::OnTriggerEnter(Collider& other) {
    if (!IsPlayer(other) || !isActived) return;
    isActived = false;
    if (auto* own = GetComponent<Collider>()) own->set_enabled(false);
    if (CheckpointCoin) CheckpointCoin->gameObject().SetActive(false);
    AudioLink::Checkpoint();
    // The session lifts the revive point by half a unit; putting it back down leaves the revive
    // point exactly where the checkpoint stood.
    if (auto level = LevelController::Instance) level->SavePoint(gameObject());
    transform().Translate(Vector3(0, -0.5f, 0), true);
}
