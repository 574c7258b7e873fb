#include "driving/CarLights.h"

using namespace engine;

namespace {
void SetGroup(const Ref<GameObject>& group, bool active) {
    if (GameObject* g = group.get()) g->SetActive(active);
}
}  // namespace

void CarLights::Switch(LIGHTTYPE light, bool on) {
    SetGroup(Reserve, false);
    SetGroup(Brake, false);
    SetGroup(Front, false);
    const Ref<GameObject>* chosen = nullptr;
    switch (light) {
        case LIGHTTYPE::Reserve: chosen = &Reserve; break;
        case LIGHTTYPE::Brake: chosen = &Brake; break;
        case LIGHTTYPE::Front: chosen = &Front; break;
    }
    GameObject* group = chosen ? chosen->get() : nullptr;
    if (!group) return;
    group->SetActive(on);
    // The lamps may have been switched off one by one (the blinker does); the group lights
    // all of them together.
    std::vector<Transform*> lamps = group->transform().children();
    for (Transform* lamp : lamps) lamp->gameObject().SetActive(on);
}

void CarLights::SwitchAll(bool enabled) {
    SetGroup(Reserve, enabled);
    SetGroup(Brake, enabled);
    SetGroup(Front, enabled);
}
