/*
 * Accumulates frame time until the splash scene may be left, and tries each frame to show the
 * launch ad.
 */
#include "ui/pupLoading.h"

#include "core/GameController.h"
#include "core/LocalConfig.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "level/LevelLinks.h"

using namespace engine;

void pupLoading::Update() {
    if (!timerLoad) return;
    // The loaded flag stops further LoadSceneAsync calls while the splash scene is still the
    // active one.
    if (currentTime >= timeLoad && SceneManager::GetActiveScene().name() == LocalConfig::sceneName[0] && !loaded) {
        loaded = true;
        SceneManager::LoadSceneAsync(LocalConfig::sceneName[1]);
        return;
    }
    currentTime += Time::deltaTime;
    // The first app-open ad of a launch, as soon as one has loaded.
    if (auto gc = GameController::Instance; gc && gc->firstLogin && AdsLink::IsAppOpenAvailable()) {
        AdsLink::ShowAppOpenAds();
        gc->firstLogin = false;
    }
}
