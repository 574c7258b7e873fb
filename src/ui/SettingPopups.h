#pragma once
// The settings and the screens they lead to:
//   pupSetting        graphics quality (LOW, MEDIUM, HIGH), master volume, the best run's
//                     ghost on or off, and the entry to the control chooser; every change is
//                     saved and applied at once;
//   pupSelectControl  one of four control schemes, saved and applied at once, also to a level
//                     being played;
//   pupRate           the rating prompt after the first completion of level 5: yes pays the
//                     rating bonus through the claim popup and starts the in-app review, which
//                     falls back to the game's store page;
// and three small behaviours the popups are built with: OpeningEffectView (a panel that
// slides away), StretchPopup (sizes a popup to the screen's shape), SuccessStarEffects (the
// sound of a landing star).

#include <array>
#include <functional>
#include <string>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Sequence.h"

namespace engine {
class Button;
class Slider;
class Text;
}  // namespace engine

class pupSetting : public engine::Behaviour {
public:
    static constexpr const char* kGhostOn = "ON";
    static constexpr const char* kGhostOff = "OFF";

    int currentQuality = 1;
    std::array<std::string, 4> LstControl{"Steering A", "Steering B", "Button C", "Button D"};
    std::array<std::string, 3> LstQuality{"LOW", "MEDIUM", "HIGH"};
    engine::Ref<engine::Slider> volumeSlider;
    engine::Ref<engine::Text> txtControl;
    engine::Ref<engine::Text> txtQuality;
    // The ghost switch: its label reads ON or OFF, and the button dims while it is off.
    engine::Ref<engine::Button> btnGhost;
    engine::Ref<engine::Text> txtGhost;

    void OnEnable() override;
    void SetQuality(int index);
    void NextQuality();
    void PreQuality();
    void OnChaneVolume();
    void OnSelectControl();
    void OnGhostToggle();
    void OnClose();

private:
    void ShowGhost();
    bool refreshing_ = false;
};

class pupSelectControl : public engine::Behaviour {
public:
    int currentControl = 1;
    int totalControl = 4;
    bool autoSave = true;
    // Four previews, one per scheme, in index order.
    engine::Ref<engine::Transform> ListControl;
    engine::Ref<engine::Text> txtName;

    void Start() override;
    void LoadControl(int index, bool _save);
    void SaveControl(int index);
    void NextControl();
    void PreControl();
    void OnClose();
};

class pupRate : public engine::Behaviour {
public:
    // The store page of the game: the store's page address with the application identifier.
    static std::string StorePageUrl();

    void Start() override;
    void OnClickYes();
    void OnClickNo();
    void RequestReview(std::function<void(bool)> onDone);

private:
    engine::Sequence Review(std::function<void(bool)> onDone);
    bool answered_ = false;
};

class OpeningEffectView : public engine::Behaviour {
public:
    float time = 2.0f;
    void Start() override;

private:
    engine::Sequence SlideAway();
};

class StretchPopup : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> mainContent;
    void Start() override;
};

class SuccessStarEffects : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Sparkles;
    engine::Ref<engine::AudioSource> HitSFX;
    void PlayRestOfFXs();
    void OnMessage(std::string_view message) override;
};
