#pragma once
// Internals shared by the engine's own sources: the build scope that defers Awake until a
// template or scene is complete, and the sequence and delayed-call schedulers.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Sequence.h"

namespace engine::runtime {

// While a scene or template is being built, new components wait for the whole tree before
// they are woken, so Awake can find its siblings and children.
class BuildScope {
public:
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};
bool IsBuilding();
void NoteCreated(GameObject& go);

// Runs Awake/OnEnable of a freshly attached component when its object is live.
void WakeComponent(Component& c);

// Puts a component on (or takes it off) its scene's frame lists after a change of its live,
// started or destroyed state; Unlist takes it off them all.
void Relist(Component& c);
void Unlist(Component& c);

// Sequences.
SequenceHandle StartSequence(Component& owner, Sequence seq);
void StopSequence(Component& owner, SequenceHandle handle);
void StopSequencesOf(const Component& owner);
void RunSequences(bool endOfFrame);
size_t SequenceCount();

// Delayed calls.
void AddInvoke(Component& owner, std::function<void()> fn, float delay, float repeat, std::string name);
void CancelInvokes(const Component& owner, std::string_view name, bool allNames);
bool HasInvoke(const Component& owner, std::string_view name, bool anyName);
void RunInvokes();
size_t InvokeCount();

// Delayed destroys and the end-of-frame destroy queue.
void QueueDestroy(GameObject& go, float delay);
void QueueDestroy(Component& c, float delay);
void ProcessDestroyQueue();
// Runs OnDisable/OnDestroy across the subtree, drops its sequences and calls, frees it.
void DestroyNow(GameObject& go);

void ResetAll();

}  // namespace engine::runtime
