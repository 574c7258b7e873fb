#include "content/Content.h"

#include "engine/Object.h"
#include "engine/Scene.h"

namespace content {

void RegisterContent() {
    engine::SceneManager::Register("SplashScene", [](engine::Scene&) {});
}

std::string FirstSceneName() { return "SplashScene"; }

}  // namespace content
