#include "engine/ui/CanvasGroup.h"

#include "engine/Math.h"

namespace engine {

namespace {
// Visits the enabled groups from the object upwards until one ignores its parents.
template <class Fn>
void ForEachGroup(const GameObject& go, Fn&& fn) {
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        bool stop = false;
        // Read in place: buttons ask this of every ancestor every frame.
        for (const auto& c : t->gameObject().components()) {
            auto* g = detail::As<CanvasGroup>(c.get());
            if (!g || g->isBeingRemoved() || !g->enabled()) continue;
            fn(*g);
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::InheritedAlpha(const GameObject& go) {
    float a = 1.0f;
    ForEachGroup(go, [&](const CanvasGroup& g) { a *= Mathf::Clamp01(g.alpha); });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& go) {
    bool allowed = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { allowed = allowed && g.interactable; });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& go) {
    bool allowed = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { allowed = allowed && g.blocksRaycasts; });
    return allowed;
}

}  // namespace engine
