/*
 * Keeps one notice alive across scene loads and shows its panel for a fixed time, with each new
 * message replacing the text and restarting the countdown.
 */
#include "ui/SaveNotice.h"

using namespace engine;

void SaveNotice::Awake() {
    if (!Instance) {
        Instance = this;
    } else if (Instance.get() != this) {
        // A scene that builds the notice was loaded again; the first one stays.
        Destroy(&gameObject());
        return;
    }
    DontDestroyOnLoad(&gameObject());
}

void SaveNotice::Show() { Show(kMessage); }

void SaveNotice::Show(const std::string& message) {
    if (!panel) return;
    if (Text* text = label.get()) text->text = message;
    panel->SetActive(true);
    // Ends the countdown of an earlier message, which would otherwise hide this one too early.
    StopAllSequences();
    StartSequence(HideLater());
}

bool SaveNotice::shown() const { return panel && panel->activeSelf(); }

Sequence SaveNotice::HideLater() {
    co_await WaitRealtime(kShowSeconds);
    if (panel) panel->SetActive(false);
}
