#pragma once
// The in-game HUD canvas of the level scene: the driving input and the touch controls (gas,
// brake and reverse, left, right, nitro, and the steering wheel that replaces the left and
// right buttons when the player chose it).

namespace engine {
class GameObject;
class VehicleCamera;
}

namespace content {

// Builds the canvas (inactive: the level shows it once the car is ready). `rig` is the main
// camera's rig, for the control that changes the view.
engine::GameObject& BuildLevelHud(engine::VehicleCamera* rig);

}  // namespace content
