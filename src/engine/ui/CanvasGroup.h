#pragma once
// Fades, locks or makes click-through a whole branch of a UI tree. The values multiply
// (alpha) or combine with "and" (interactable, blocksRaycasts) down the tree; a group with
// ignoreParentGroups starts afresh. A disabled group component has no effect.

#include "engine/Object.h"

namespace engine {

class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What the groups on the object and its ancestors allow.
    static float InheritedAlpha(const GameObject& go);
    static bool AllowsInteraction(const GameObject& go);
    static bool AllowsRaycasts(const GameObject& go);
};

}  // namespace engine
