/*
 * The two switches work as a toggle: each puts the corridor at its own fixed pose, wakes its
 * partner and goes to sleep. The first makes the walker a child of the corridor; the second moves
 * the corridor with that child aboard and then releases it.
 */
#include "track/CorridorSwitches.h"

#include "engine/Log.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"

using namespace engine;

namespace {
// The walker is known by its name; the car levels never carry one.
bool IsWalker(const Collider& other) { return other.gameObject().name() == "player"; }

// Serves both switches through their equally named fields. Objects not wired yet are skipped and
// leave their references untouched, so a later call can fill them.
template <class Switch, class Other>
void Find(Switch& s, const Ref<GameObject>& otherObject, Ref<Other>& otherRef) {
    if (GameObject* c = s.corridor.get()) s.corridorTr = &c->transform();
    if (GameObject* p = s.player.get()) {
        s.playerTr = &p->transform();
        s.charCtrl = p->template GetComponent<CharacterController>();
    }
    if (GameObject* o = otherObject.get()) otherRef = o->template GetComponent<Other>();
}
}  // namespace

void SwitchMoveCorridor1::Awake() { Find(*this, switch2, switch2Ref); }

void SwitchMoveCorridor1::OnTriggerEnter(Collider& other) {
    if (isTriggered || !IsWalker(other)) return;
    // Switches wired after they woke find their parts now.
    if (!corridorTr || !playerTr || !switch2Ref) Find(*this, switch2, switch2Ref);
    if (!corridorTr) Debug::LogWarning(name() + ": no corridor to move");
    isTriggered = true;
    if (GameObject* other2 = switch2.get()) other2->SetActive(true);
    // The partner's flag is still set from its own last touch; left so, it would ignore the walker
    // once awake.
    if (SwitchMoveCorridor2* s2 = switch2Ref.get()) s2->isTriggered = false;
    if (Transform* c = corridorTr.get()) {
        c->set_localPosition(kCorridorPosition);
        c->set_rotation(Quaternion::identity());
        // Attached after the move with the world pose kept, so the walker stays where it stands
        // and only later moves carry it.
        if (Transform* p = playerTr.get()) p->SetParent(c, true);
    }
    gameObject().SetActive(false);
}

void SwitchMoveCorridor2::Awake() { Find(*this, switch1, switch1Ref); }

void SwitchMoveCorridor2::OnTriggerEnter(Collider& other) {
    if (isTriggered || !IsWalker(other)) return;
    if (!corridorTr || !playerTr || !switch1Ref) Find(*this, switch1, switch1Ref);
    if (!corridorTr) Debug::LogWarning(name() + ": no corridor to move");
    isTriggered = true;
    if (GameObject* other1 = switch1.get()) other1->SetActive(true);
    if (SwitchMoveCorridor1* s1 = switch1Ref.get()) s1->isTriggered = false;
    if (Transform* c = corridorTr.get()) {
        // The walker is carried with the corridor, so its controller must not fight the move.
        if (CharacterController* cc = charCtrl.get()) cc->set_enabled(false);
        c->set_localPosition(kCorridorPosition);
        c->set_eulerAngles({0, kCorridorYaw, 0});
        if (CharacterController* cc = charCtrl.get()) cc->set_enabled(true);
        // Released only after the move, again with the world pose kept, so the walker stays where
        // the corridor took it.
        if (Transform* p = playerTr.get()) p->SetParent(nullptr, true);
    }
    gameObject().SetActive(false);
}
