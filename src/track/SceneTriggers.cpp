/*
 * Contacts reach the destroyer and the shower through a collision or a trigger callback alike, and
 * both lead into one private step once IsPlayer agrees. Showing is immediate, while hiding goes
 * through a sequence that waits Duration first; the squirrel skips the IsPlayer test.
 */
#include "track/SceneTriggers.h"

#include "engine/Animation.h"
#include "engine/Log.h"
#include "level/PlayerContact.h"
#include "physics/Collider.h"

using namespace engine;

void ObjectDestroyer::OnCollisionEnter(const Collision& collision) {
    if (IsPlayer(collision)) Begin();
}

void ObjectDestroyer::OnTriggerEnter(Collider& other) {
    if (IsPlayer(other)) Begin();
}

// Each further contact starts a wait of its own; the earliest to end hides the root, and a later
// one merely repeats that.
void ObjectDestroyer::Begin() {
    if (!Root) {
        Debug::LogWarning("ObjectDestroyer on " + name() + " has no root to hide");
        return;
    }
    StartSequence(HideLater());
}

Sequence ObjectDestroyer::HideLater() {
    co_await Wait(static_cast<float>(Duration));
    // Root is resolved again here because it may have been destroyed during the wait.
    if (GameObject* root = Root.get()) root->SetActive(false);
}

void ObjectHider::OnEnable() {
    // Only the first time: whoever shows the object later means it to stay.
    if (hidOnce_) return;
    hidOnce_ = true;
    gameObject().SetActive(false);
}

void SetActiveAfterTrigger::OnCollisionEnter(const Collision& collision) {
    if (IsPlayer(collision)) Show();
}

void SetActiveAfterTrigger::OnTriggerEnter(Collider& other) {
    if (IsPlayer(other)) Show();
}

void SetActiveAfterTrigger::Show() {
    for (const Ref<GameObject>& go : ObjectsToShow)
        if (GameObject* g = go.get()) g->SetActive(true);
}

void SquirrelController::OnEnable() {
    if (!_animator) _animator = GetComponent<Animation>();
}

void SquirrelController::OnTriggerEnter(Collider&) {
    // The squirrel's animation waits switched off; switching it on plays its default clip.
    if (Animation* animator = _animator.get()) animator->set_enabled(true);
    // With its collider off, the trigger does not fire again on later passes.
    if (auto* own = GetComponent<Collider>()) own->set_enabled(false);
}
