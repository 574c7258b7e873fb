#pragma once
// The game as the menu and UI benchmarks start it: a record in memory, the content registered,
// the splash booted, and the garage opened past its opening.

#include "content/Content.h"
#include "core/GameController.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"

namespace bench_game {

constexpr float kFrame = 1.0f / 60.0f;

// Seeded so that every run draws the same frames.
inline void BootGame() {
    engine::Prefs::OpenInMemory();
    engine::Random::InitState(1);
    content::RegisterContent();
    engine::SceneManager::LoadSceneImmediate(content::FirstSceneName());
    for (int i = 0; i < 3; ++i) engine::Engine::Tick(kFrame);
}

// The daily reward taken, so that its popup does not cover the garage.
inline void OpenGarage() {
    GameController::Instance->_player->dailyReward = true;
    engine::SceneManager::LoadSceneImmediate("GarageScene");
    // Past the opening zoom, the ads loaded and the banner up.
    for (int i = 0; i < 300; ++i) engine::Engine::Tick(kFrame);
}

}  // namespace bench_game
