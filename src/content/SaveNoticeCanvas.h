#pragma once

namespace engine {
class GameObject;
}

namespace content {

// Builds the save notice: a canvas above every other one with a small panel at the top of the
// screen that reads "Progress could not be saved", hidden until a save fails. It survives scene
// loads; the first scene builds it next to the boot object.
engine::GameObject* BuildSaveNotice();

}  // namespace content
