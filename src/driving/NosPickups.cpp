/*
 * Turns passes through two kinds of track trigger into HUD animations. A tub answers to the
 * player, then reports and hides itself from a delayed sequence; the bar answers to whatever comes
 * first. Flags guard both, since one pass can raise several enter events.
 */
#include "driving/NosPickups.h"

#include "camera/CameraController.h"
#include "engine/Time.h"
#include "level/PlayerContact.h"
#include "physics/Collider.h"
#include "track/HazardLinks.h"
#include "ui/HUDButtonScreen.h"

using namespace engine;

void NosTub::OnEnable() {
    isCollected = false;
    trigger = GetComponent<BoxCollider>();
}

void NosTub::Update() {
    if (isCollected) return;
    // The look turns about its upright parent's axis, which needs no world pose.
    const Vector3 turn{0, kSpinDegreesPerSecond * Time::deltaTime, 0};
    if (Transform* look = spin.get())
        look->Rotate(turn, false);
    else
        transform().Rotate(turn, true);
}

void NosTub::OnTriggerEnter(Collider& other) {
    if (isCollected || !IsPlayer(other)) return;
    isCollected = true;
    // The box goes off at once, but the object stays active until the sequence has made its
    // report.
    if (BoxCollider* box = trigger.get()) box->set_enabled(false);
    HazardAudio::ItemNitro();
    StartSequence(HideAndReport());
}

Sequence NosTub::HideAndReport() {
    // Suspends here, so the camera and HUD react 0.1 s after the touch.
    co_await Wait(0.1f);
    if (auto cameras = CameraController::Instance) cameras->NosParitcle();
    if (auto hud = HUDButtonScreen::Instance) hud->PlayGetNosAnimation();
    gameObject().SetActive(false);
}

void NosBar::OnTriggerEnter(Collider&) {
    if (isTriggered) return;
    isTriggered = true;
    if (auto* hud = FindObjectOfType<HUDButtonScreen>()) hud->PlayNosAnimation();
}
