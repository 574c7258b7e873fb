/*
 * Decides each frame whether the tank drains or refills, from the pressed flag that finger and
 * keyboard share on the HUDButton. The UI button's interactable flag works as a latch: an emptied
 * tank clears it, and refilling to the usable share sets it again. Enabled instances also enter a
 * shared list, whose front is what Live returns.
 */
#include "driving/NitroButton.h"

#include <algorithm>
#include <vector>

#include "driving/CarExhaust.h"
#include "driving/HUDButton.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "vehicle/VehicleController.h"

using namespace engine;

namespace {
// Keyboard players (and the autopilot) hold one of these for nitro; it presses the same
// button a finger would.
bool NitroKeyDown() { return Input::GetKeyDown(KeyCode::N) || Input::GetKeyDown(KeyCode::LeftShift); }
// Letting go of one key ends the press even while the other is still held.
bool NitroKeyUp() { return Input::GetKeyUp(KeyCode::N) || Input::GetKeyUp(KeyCode::LeftShift); }

// Holds raw pointers, so OnDisable must take an instance out again; the one enabled earliest stays
// at the front.
std::vector<NitroButton*>& LiveButtons() {
    static std::vector<NitroButton*> live;
    return live;
}
}  // namespace

NitroButton* NitroButton::Live() { return LiveButtons().empty() ? nullptr : LiveButtons().front(); }

void NitroButton::OnDisable() { std::erase(LiveButtons(), this); }

void NitroButton::OnEnable() {
    if (std::find(LiveButtons().begin(), LiveButtons().end(), this) == LiveButtons().end()) LiveButtons().push_back(this);
    HUDNitro = GetComponent<HUDButton>();
    nitroCollect = true;
    if (enabledOnce_) return;
    // The level starts with a nearly empty tank, never usable at once.
    enabledOnce_ = true;
    // Gives at most 1 unit, against the 2.5 that a default tank of 10 needs.
    currentNitro = static_cast<float>(Random::Range(0, 100)) / 100.0f;
    SetFill();
    if (Button* b = btnNitro.get()) b->interactable = false;
    if (GameObject* full = fullNitro.get()) full->SetActive(false);
    FindCar();
}

void NitroButton::FindCar() {
    if (!_car) _car = FindObjectOfType<VehicleController>();
    if (!carExhaust) carExhaust = FindObjectOfType<CarExhaust>();
}

void NitroButton::SetGaugeAlpha() {
    if (Image* img = imgNormalNitro.get()) img->color = Color{1, 1, 1, usable() ? 1.0f : kDimAlpha};
}

void NitroButton::SetFill() {
    if (Image* img = imgNormalNitro.get()) img->set_fillAmount(nitroAmount > 0.0f ? currentNitro / nitroAmount : 0.0f);
}

// The button is not touched here; Update makes it pressable on its next pass that finds it
// released.
void NitroButton::GetNosTub() {
    currentNitro = nitroAmount;
    if (GameObject* full = fullNitro.get()) full->SetActive(true);
    SetFill();
}

void NitroButton::Pulse() {
    // Finds an earlier pulse by the target set below and ends it, so two never scale the button
    // together. Four passes of 0.25 s take one second.
    Tweens::Kill(&transform());
    transform().set_localScale(Vector3::one());
    Tweens::Scale(transform(), 1.25f, 0.25f).SetLoops(4, LoopType::Yoyo).SetTarget(&transform());
}

void NitroButton::Update() {
    const float dt = Time::deltaTime;
    if (!_car || !carExhaust) FindCar();

    if (HUDButton* hud = HUDNitro.get()) {
        // Like a finger on a switched-off button, a key pressed while the tank is too low does nothing.
        const bool interactable = !btnNitro || btnNitro->interactable;
        if (NitroKeyDown() && interactable)
            hud->OnPress(true);
        else if (NitroKeyUp())
            hud->OnPress(false);
    }
    const bool pressed = HUDNitro && HUDNitro->pressing;
    CarExhaust* exhaust = carExhaust.get();
    if (pressed) {
        // Puts HUDInput's state machine in its forward branch, also when the car was standing or
        // reversing.
        if (VehicleController* car = _car.get()) car->driveDirection = 1;
        // A press that lingers on a switched-off button neither drains nor refills the tank.
        if (btnNitro && !btnNitro->interactable) return;
        currentNitro -= dt * nitroUseStep;
        if (currentNitro <= 0.0f) {
            currentNitro = 0.0f;
            if (Button* b = btnNitro.get()) b->interactable = false;
            if (exhaust) exhaust->DisableParticles();
        } else if (exhaust) {
            exhaust->EnableParticles();
        }
        if (GameObject* full = fullNitro.get()) full->SetActive(false);
        SetGaugeAlpha();
    } else {
        if (exhaust && exhaust->isActiveAndEnabled()) exhaust->DisableParticles();
        if (!nitroCollect) return;
        // At the default rates an emptied tank is usable again after 10 seconds and full after 40,
        // while a full one drains in 10.
        currentNitro += dt * nitroStep;
        const bool full = currentNitro >= nitroAmount;
        if (full) currentNitro = nitroAmount;
        if (GameObject* f = fullNitro.get()) f->SetActive(full);
        SetGaugeAlpha();
        if (Button* b = btnNitro.get()) b->interactable = usable();
    }
    SetFill();
}
