#include "content/Content.h"

#include "ads/AdsController.h"
#include "audio/AudioController.h"
#include "content/Cars.h"
#include "content/HazardPieces.h"
#include "content/RoadPieces.h"
#include "content/Scenes.h"
#include "content/TrackObjects.h"
#include "content/popups/PopupCanvas.h"
#include "engine/Scene.h"

namespace content {

void RegisterContent() {
    RegisterRoadPieces();
    RegisterTrackObjects();
    RegisterHazardPieces();
    RegisterCars();
    popups::RegisterPopups();
    // Registration order is the scenes' build order, the scene list's: splash, garage, level.
    engine::SceneManager::Register("SplashScene", BuildSplashScene);
    engine::SceneManager::Register("GarageScene", BuildGarageScene);
    engine::SceneManager::Register("MainScene", BuildMainScene);
    // The route map of level selection, after the listed scenes so their build indices hold.
    RegisterRouteMarker();
    engine::SceneManager::Register("RouteScene", BuildRouteScene);
    // The authoring tool, reached only by name (kestrova --scene MapAuthoring --map N).
    engine::SceneManager::Register("MapAuthoring", BuildMapAuthoringScene);
}

std::string FirstSceneName() { return "SplashScene"; }

void EnsurePersistentControllers() {
    if (!AdsController::Instance) BuildAdsController();
    if (!AudioController::Instance) BuildAudioController();
}

}  // namespace content
