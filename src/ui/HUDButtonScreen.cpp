#include "ui/HUDButtonScreen.h"

#include <cmath>

#include "core/GameController.h"
#include "driving/HUDInput.h"
#include "driving/HUDPosition.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "level/LevelController.h"
#include "ui/PanelController.h"
#include "ui/StringCache.h"

using namespace engine;

void HUDButtonScreen::Awake() { Instance = this; }

void HUDButtonScreen::Start() { UpdateGameItem(); }

void HUDButtonScreen::UpdateGameItem() {
    if (auto gc = GameController::Instance; gc && gc->_player) set_Level(std::to_string(gc->_player->currentLevel));
    if (auto level = LevelController::Instance) set_Time(level->levelModel->goodTime);
}

void HUDButtonScreen::set_Level(const std::string& text) {
    if (LevelLabel) LevelLabel->text = "Level " + text;
}

void HUDButtonScreen::set_Time(float v) {
    if (v <= 0.0f) v = 0.0f;
    _minutes = static_cast<int>(v / 60.0f);
    float inMinute = std::fmod(v, 60.0f);
    _seconds = static_cast<int>(inMinute);
    _miliseconds = static_cast<int>((inMinute - static_cast<float>(_seconds)) * 1000.0f);
    if (TimeLabelMinutes) TimeLabelMinutes->text = StringCache::IntToStr_Tens(_minutes);
    if (TimeLabelSeconds) TimeLabelSeconds->text = StringCache::IntToStr_Tens(_seconds);
    if (TimeLabelMiliseconds) TimeLabelMiliseconds->text = StringCache::IntToStr_Hundreds(_miliseconds);
}

void HUDButtonScreen::OnPauseClick() {
    if (auto level = LevelController::Instance) level->PauseCar(true);
    if (auto panel = PanelController::Instance) panel->LoadPopup(popup::Pause, true, true, false);
}

void HUDButtonScreen::Update() {
    // The back key of a phone is Escape here; a pad's Start presses it too.
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickStart)) {
        OnPauseClick();
        return;
    }
    auto level = LevelController::Instance;
    if (!level) return;
    // The level clock runs only while the session says so (after the clock starter, not while
    // paused, crashed or finished).
    if (level->countTime) {
        level->timeLevel += Time::deltaTime;
        set_Time(level->levelModel->goodTime - level->timeLevel);
    }
}

void HUDButtonScreen::ChangeHUD() {
    GameController* gc = GameController::Instance.get();
    if (!gc || !gc->_player) return;
    if (auto* input = GetComponent<HUDInput>()) {
        input->HUDType = static_cast<int>(gc->_player->driveType);
        input->SetHUDType();
    }
    if (auto* layout = GetComponent<HUDPosition>()) layout->ChangePosition(gc->_player->driveDirect);
}
