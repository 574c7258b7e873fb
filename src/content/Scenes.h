#pragma once
// The game's scenes as builders: "SplashScene" (the boot object and the title), "GarageScene"
// (the garage and its menus) and "MainScene" (one attempt at one level).

namespace engine {
class Scene;
}

namespace content {

void BuildSplashScene(engine::Scene& scene);
void BuildGarageScene(engine::Scene& scene);
void BuildMainScene(engine::Scene& scene);
// "RouteScene": the route map of level selection, reached from the garage.
void BuildRouteScene(engine::Scene& scene);
void RegisterRouteMarker();
// "MapAuthoring": laying out, saving and test-driving a map (see MapEditor.h).
void BuildMapAuthoringScene(engine::Scene& scene);

}  // namespace content
