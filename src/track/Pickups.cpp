#include "track/Pickups.h"

#include "core/LocalConfig.h"
#include "engine/Input.h"
#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "level/LevelController.h"
#include "level/PlayerContact.h"
#include "physics/Collider.h"
#include "track/HazardLinks.h"

using namespace engine;

void Timer::Update() {
    if (picked) return;
    // The look turns about its upright parent's axis, which needs no world pose.
    const Vector3 turn{0, kSpinDegreesPerSecond * Time::deltaTime, 0};
    if (Transform* look = spin.get())
        look->Rotate(turn, false);
    else
        transform().Rotate(turn, true);
}

void Timer::OnTriggerEnter(Collider& other) {
    if (picked || !IsPlayer(other)) return;
    picked = true;
    Tweens::Scale(transform(), 0.25f, 0.1f).SetTarget(&transform());
    HazardPanel::TimePickup();
    // The run clock counts the time taken: taking some off gives the player that much back.
    if (auto level = LevelController::Instance) level->timeLevel -= LocalConfig::TimeBonus;
    HazardAudio::ItemClock();
    StartSequence(Vanish());
}

Sequence Timer::Vanish() {
    co_await Wait(0.1f);
    Tweens::Kill(&transform());
    gameObject().SetActive(false);
    Destroy(&gameObject());
}

void FixItem::Update() {
    // The look turns about its upright parent's axis, which needs no world pose.
    const Vector3 turn{0, kSpinDegreesPerSecond * Time::deltaTime, 0};
    if (Transform* look = spin.get())
        look->Rotate(turn, false);
    else
        transform().Rotate(turn, true);
}

void FixItem::OnTriggerEnter(Collider& other) {
    if (taken_ || !IsPlayer(other)) return;
    taken_ = true;
    if (auto* box = GetComponent<BoxCollider>()) Destroy(box);
    for (ParticleSystem* ps : {Glow.get(), Sparkle.get()})
        if (ps) ps->Stop(true);
    // The pick-up sits on a child of its piece; the piece goes with it.
    Ref<GameObject> parent = transform().parent() ? &transform().parent()->gameObject() : &gameObject();
    Tweens::Scale(transform(), 0.5f, 0.4f).SetTarget(&transform()).OnComplete([parent] {
        if (GameObject* p = parent.get()) Destroy(p);
    });
    // Off towards the top-left corner of the screen, just beyond the near plane.
    if (Camera* cam = Camera::main()) {
        const Vector3 corner = cam->ScreenToWorldPoint(
            {60.0f, static_cast<float>(Input::screenHeight) - 20.0f, cam->nearClipPlane + 20.0f});
        Tweens::Move(transform(), corner, 0.5f).SetTarget(&transform());
    }
}
