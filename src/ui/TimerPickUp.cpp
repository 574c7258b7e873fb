/*
 * Starts a flash as overlapping tweens plus a delayed call that deactivates the object. Pickup
 * relies on OnEnable having stored the text and the rest position.
 */
#include "ui/TimerPickUp.h"

#include <fmt/format.h>

#include "core/LocalConfig.h"
#include "engine/Tween.h"
#include "engine/ui/Text.h"

using namespace engine;

void TimerPickUp::OnEnable() {
    pickUpText = GetComponent<Text>();
    if (pickUpText) pickUpText->text = fmt::format("+{}", LocalConfig::TimeBonus);
    // Recorded on the first enable only, because a later one may find the label still raised by
    // its last flash.
    if (!restKnown_) {
        restPosition_ = transform().localPosition();
        restKnown_ = true;
    }
}

void TimerPickUp::Pickup() {
    Tweens::Kill(&transform());
    if (pickUpText) Tweens::Kill(pickUpText.get());
    transform().set_localPosition(restPosition_);
    transform().set_localScale(Vector3::one() * 0.4f);
    if (pickUpText) pickUpText->color.a = 1.0f;
    Tweens::Scale(transform(), 1.0f, 0.25f).SetEase(Ease::OutBack);
    Tweens::LocalMove(transform(), restPosition_ + Vector3(0, 60, 0), kShowSeconds).SetEase(Ease::OutSine);
    if (Text* text = pickUpText.get()) {
        Ref<Text> label = text;
        // Fading waits 0.5 s and lasts 0.5 s, so it ends together with the one-second rise.
        Tweens::Fade([label] { return label ? label->color.a : 0.0f; },
                     [label](float a) {
                         if (label) label->color.a = a;
                     },
                     0.0f, kShowSeconds * 0.5f, text)
            .SetDelay(kShowSeconds * 0.5f);
    }
    Ref<TimerPickUp> self = this;
    Tweens::Delay(kShowSeconds, [self] {
        if (self) self->DisableTimerPickup();
    });
}

void TimerPickUp::DisableTimerPickup() { gameObject().SetActive(false); }
