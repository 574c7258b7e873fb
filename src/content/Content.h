#pragma once
// The game's content built in code: scenes and templates, registered with the engine.

#include <string>

namespace content {

// Registers every scene and template of the game. Safe to call again after Engine::Reset.
void RegisterContent();
// The scene the game starts in.
std::string FirstSceneName();
// Builds the scene-surviving controllers the first scene did not (a run started in another scene).
void EnsurePersistentControllers();

}  // namespace content
