#pragma once
// The short notice "Progress could not be saved" over every screen. It lives for the whole run
// of the game, like the boot object, and shows for a few seconds of real time each time a save
// fails, so a player knows that what they just earned is only held in memory until a later save
// gets through.

#include "engine/Object.h"
#include "engine/Sequence.h"

class SaveNotice : public engine::Behaviour {
public:
    static inline engine::Ref<SaveNotice> Instance;

    static constexpr const char* kMessage = "Progress could not be saved";
    // Seconds of real time the notice stays up; real time, because a failed save may happen while
    // the game is paused.
    static constexpr float kShowSeconds = 4.0f;

    // The panel with the label, set by the builder; hidden while there is nothing to tell.
    engine::Ref<engine::GameObject> panel;

    // Shows the notice, or keeps it up for another kShowSeconds when it is already shown.
    void Show();
    bool shown() const;

    void Awake() override;

private:
    engine::Sequence HideLater();
};
