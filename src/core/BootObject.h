#pragma once

namespace engine {
class GameObject;
}

// Creates the boot object "GameController" in the scene being built (the first scene holds it).
// It moves itself to the scenes that survive loads; built again with a reloaded scene, the copy
// removes itself.
engine::GameObject* BuildBootObject();
