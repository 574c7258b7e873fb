#pragma once
// The short notice "Progress could not be saved" over every screen. It lives for the whole run
// of the game, like the boot object, and shows for a few seconds of real time each time a save
// fails, so a player knows that what they just earned is only held in memory until a later save
// gets through.

#include <string>

#include "engine/Object.h"
#include "engine/Sequence.h"
#include "engine/ui/Text.h"

class SaveNotice : public engine::Behaviour {
public:
    static inline engine::Ref<SaveNotice> Instance;

    static constexpr const char* kMessage = "Progress could not be saved";
    // Seconds of real time the notice stays up; real time, because a failed save may happen while
    // the game is paused.
    static constexpr float kShowSeconds = 4.0f;

    // The panel with the label, set by the builder; hidden while there is nothing to tell.
    engine::Ref<engine::GameObject> panel;
    // Its text, set by the builder.
    engine::Ref<engine::Text> label;

    // Shows the notice, or keeps it up for another kShowSeconds when it is already shown.
    void Show();
    // The same with another short message in its place (a level that could not be loaded);
    // the next plain Show() says kMessage again.
    void Show(const std::string& message);
    bool shown() const;

    void Awake() override;

private:
    engine::Sequence HideLater();
};
