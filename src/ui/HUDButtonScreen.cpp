#include "ui/HUDButtonScreen.h"

#include "driving/NitroButton.h"

#include <cmath>

#include "core/GameController.h"
#include "engine/Time.h"
#include "level/LevelController.h"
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

void HUDButtonScreen::Update() {
    auto level = LevelController::Instance;
    if (!level) return;
    // The level clock runs only while the session says so (after the clock starter, not while
    // paused, crashed or finished).
    if (level->countTime) {
        level->timeLevel += Time::deltaTime;
        set_Time(level->levelModel->goodTime - level->timeLevel);
    }
}

void HUDButtonScreen::PlayGetNosAnimation() { StartSequence(DelayGetNos()); }

engine::Sequence HUDButtonScreen::DelayGetNos() {
    co_await engine::Wait(0.5f);
    if (NitroButton* button = nitro.get()) button->GetNosTub();
}

void HUDButtonScreen::PlayNosAnimation() {
    if (NitroButton* button = nitro.get()) button->Pulse();
}
