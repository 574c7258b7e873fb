/*
 * Runs the game frame by frame and keeps the timed work that frames drive: coroutine sequences,
 * delayed calls and queued destroys. Lifecycle helpers keep each component's flags in step with
 * the per-hook frame lists, and a tick walks those lists instead of whole scenes. Timed work holds
 * its owner's life token, so it is dropped once the owner is gone. Hooks may add or remove work
 * while a loop runs, so loops fix their count up front, recheck bounds, and mark entries for a
 * later sweep. The state is plain globals without locks, so everything here belongs on one thread.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace engine {

// The frame loop's view of the private lifecycle flags of objects and components.
struct EngineInternals {
    // Brings a component to life as far as its state allows. Awake runs even when the component is
    // disabled, OnEnable only when it is enabled. Each flag is set before its hook runs, so a
    // repeated or nested call does not run the hook again.
    static void Wake(Component& c) {
        GameObject& go = c.gameObject();
        if (c.destroyed_ || go.tornDown_ || !go.activeInHierarchy()) return;
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        // Checked afresh because Awake may have disabled or destroyed the component, or
        // deactivated its object.
        if (c.enabled_ && !c.onEnableCalled_ && !c.destroyed_ && go.activeInHierarchy()) {
            c.onEnableCalled_ = true;
            Relist(c);
            c.OnEnable();
        }
    }
    static bool NeedsStart(const Component& c) { return !c.started_ && c.awoken_ && c.enabled_ && !c.destroyed_; }
    static bool Started(const Component& c) { return c.started_ && c.enabled_ && !c.destroyed_; }
    // Relisting takes the component off the start list and puts it on the lists of the other hooks
    // it overrides.
    static void MarkStarted(Component& c) {
        c.started_ = true;
        Relist(c);
    }
    // Pairs with OnEnable: a component whose OnEnable never ran gets no OnDisable.
    static void Disable(Component& c) {
        if (c.onEnableCalled_) {
            c.onEnableCalled_ = false;
            Relist(c);
            c.OnDisable();
        }
    }

    // The lists a component belongs on: not yet started, or the hooks its class overrides,
    // while it is live.
    static void Relist(Component& c) {
        GameObject* go = c.gameObject_;
        if (!go || !go->scene_) return;
        // A bit mask in which bit i stands for frame list i. Before Start only the start bit is
        // wanted, so no update hook can run first; afterwards the start bit is masked out.
        uint8_t want = 0;
        if (c.onEnableCalled_ && !c.destroyed_ && c.frameHooks_ != 0)
            want = c.started_ ? static_cast<uint8_t>(c.frameHooks_ & ~kHookStart) : uint8_t{kHookStart};
        // Only the differing bits are touched. With listed_ at 0001 and want at 0100, change is
        // 0101: list 0 loses the component and list 2 gains it.
        uint8_t change = want ^ c.listed_;
        if (!change) return;
        Scene& scene = *go->scene_;
        // Orders by object, then by component within it. Add and Remove must build the same key,
        // so neither order may change while the component is listed.
        FrameRegistry::Key key{go->sceneOrder_, c.order_};
        for (int i = 0; i < 4; ++i) {
            uint8_t bit = static_cast<uint8_t>(1u << i);
            if (!(change & bit)) continue;
            if (want & bit)
                scene.frameList(i).Add(c, key);
            else
                scene.frameList(i).Remove(key);
        }
        c.listed_ = want;
    }
    // Goes by listed_, what was really added, and not by the current flags, which may already have
    // changed.
    static void Unlist(Component& c) {
        GameObject* go = c.gameObject_;
        if (!go || !go->scene_ || !c.listed_) return;
        FrameRegistry::Key key{go->sceneOrder_, c.order_};
        for (int i = 0; i < 4; ++i)
            if (c.listed_ & (1u << i)) go->scene_->frameList(i).Remove(key);
        c.listed_ = 0;
    }
    // Runs OnDestroy once, for components that were ever awake.
    static void Finish(Component& c) {
        // The flag is set before the hook, so a destroy requested from inside OnDestroy ends here.
        if (c.destroyed_) return;
        c.destroyed_ = true;
        Unlist(c);
        if (c.awoken_) c.OnDestroy();
    }
    static bool IsDestroyed(const Component& c) { return c.destroyed_; }
    static bool TornDown(const GameObject& go) { return go.tornDown_; }
    static void MarkTornDown(GameObject& go) { go.tornDown_ = true; }
    static void MarkPending(GameObject& go) { go.destroyPending_ = true; }
    static void MarkPendingRemoval(Component& c) { c.pendingRemoval_ = true; }
    static std::vector<std::unique_ptr<Component>>& Components(GameObject& go) { return go.components_; }
};

namespace runtime {
namespace {

// Accumulated frame times are compared with a little slack for the rounding of float steps.
constexpr double kTimeSlack = 1e-5;

// Counts nested build scopes; waking is put off while it is above zero.
int buildDepth = 0;
std::vector<Ref<GameObject>> createdWhileBuilding;

// One started sequence. `root` is the outermost coroutine, the one to destroy; `current` is the
// innermost one, the one to resume. They differ while a sequence awaits another.
struct SequenceEntry {
    uint64_t id = 0;
    const Component* owner = nullptr;
    std::shared_ptr<bool> ownerAlive;
    Sequence::Handle root;
    std::coroutine_handle<> current;
    WaitKind kind = WaitKind::None;
    double until = 0;
    std::function<bool()> predicate;
    // The frame in which the current wait began.
    int frame = 0;
    bool done = false;
};
// Held by pointer so entries keep their address when the vector grows: `running` and the reference
// inside Resume() point at them across calls that may start more sequences.
std::vector<std::unique_ptr<SequenceEntry>> sequences;
// The entry whose coroutine is executing now, null outside Resume().
SequenceEntry* running = nullptr;
uint64_t nextSequenceId = 1;

// A delayed call. The owner pointer is only compared, to match entries; whether the owner still
// lives is asked of the token.
struct InvokeEntry {
    const Component* owner = nullptr;
    std::shared_ptr<bool> ownerAlive;
    std::function<void()> fn;
    std::string name;
    double due = 0;
    float repeat = -1;  // below 0: runs once
    bool cancelled = false;
};
std::vector<InvokeEntry> invokes;

// One of the two refs is set, the other stays empty. The due moment is in game time, so a time
// scale of 0 holds the destroy back.
struct DelayedDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double due = 0;
};
std::vector<DelayedDestroy> delayedDestroys;
std::vector<Ref<GameObject>> destroyQueue;
std::vector<Ref<Component>> componentDestroyQueue;

bool Alive(const std::shared_ptr<bool>& token) { return token && *token; }

// The previous entry is restored because a running sequence may start another one, which nests
// this call. Clearing the kind means that only a new wait can make the entry ready again.
void Resume(SequenceEntry& e) {
    SequenceEntry* previous = running;
    running = &e;
    e.kind = WaitKind::None;
    e.current.resume();
    running = previous;
}

// Frees the coroutine frames of an entry. Never called for the entry that is executing.
void Kill(SequenceEntry& e) {
    // The handle is cleared after the destroy, so killing an entry twice is harmless; Sweep()
    // relies on that.
    if (e.root) {
        e.root.destroy();
        e.root = {};
    }
    e.current = {};
    e.done = true;
}

void Sweep() {
    std::erase_if(sequences, [](const std::unique_ptr<SequenceEntry>& e) {
        // A frame that is still executing must not be destroyed; a later sweep takes it.
        if (e.get() == running) return false;
        if (!e->done && !Alive(e->ownerAlive)) Kill(*e);
        if (e->done) {
            Kill(*e);
            return true;
        }
        return false;
    });
}

bool Ready(const SequenceEntry& e, bool endOfFrame) {
    if (e.done || !e.current) return false;
    // Comes before the frame check, so an end-of-frame wait begun earlier in this frame still
    // resumes in it.
    if (endOfFrame) return e.kind == WaitKind::EndOfFrame;
    if (e.frame >= Time::frameCount) return false;  // never resume in the frame the wait began
    switch (e.kind) {
        case WaitKind::GameTime: return Time::time + kTimeSlack >= e.until;
        case WaitKind::RealTime: return Time::unscaledTime + kTimeSlack >= e.until;
        case WaitKind::NextFrame: return true;
        // The condition is asked once per pass; a missing one counts as met.
        case WaitKind::Until: return !e.predicate || e.predicate();
        case WaitKind::None:
        case WaitKind::EndOfFrame: return false;
    }
    return false;
}

// Depth first, each parent ahead of its children.
void CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (Transform* c : go.transform().children()) CollectSubtree(c->gameObject(), out);
}

void DropScheduledWork(const Component& c) {
    StopSequencesOf(c);
    CancelInvokes(c, {}, true);
}

// Both hooks run before the scheduled work is dropped, so anything they start for this component
// goes too. The component is looked up only after the hooks, which may have changed the list, and
// erasing it frees it, so that comes last.
void DestroyComponentNow(Component& c) {
    if (EngineInternals::IsDestroyed(c)) return;
    EngineInternals::Disable(c);
    EngineInternals::Finish(c);
    DropScheduledWork(c);
    auto& comps = EngineInternals::Components(c.gameObject());
    auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == &c; });
    if (it != comps.end()) comps.erase(it);
}

}  // namespace

// --- Build scope ------------------------------------------------------------------------------

BuildScope::BuildScope() { ++buildDepth; }

// Only the outermost scope wakes anything: leaving an inner one takes the depth from 2 to 1 and
// returns.
BuildScope::~BuildScope() {
    if (--buildDepth > 0) return;
    // Wake the whole batch: every component of every object built, in creation order.
    std::vector<Ref<GameObject>> batch;
    // Swapped out first, so a scope opened by an Awake hook collects into an empty list and wakes
    // its own batch.
    batch.swap(createdWhileBuilding);
    for (auto& ref : batch) {
        GameObject* go = ref.get();
        if (!go) continue;
        // A copy of refs, since Awake may add or remove components while this object is being
        // woken.
        std::vector<Ref<Component>> comps;
        for (auto& c : go->components()) comps.emplace_back(c.get());
        for (auto& cref : comps)
            if (Component* c = cref.get()) EngineInternals::Wake(*c);
    }
}

bool IsBuilding() { return buildDepth > 0; }

void Relist(Component& c) { EngineInternals::Relist(c); }
void Unlist(Component& c) { EngineInternals::Unlist(c); }

void NoteCreated(GameObject& go) {
    if (buildDepth > 0) createdWhileBuilding.emplace_back(&go);
}

void WakeComponent(Component& c) {
    // Inside a build scope the wake is left to the end of the outermost scope, when the whole
    // batch exists.
    if (buildDepth > 0) return;
    EngineInternals::Wake(c);
}

// --- Sequences --------------------------------------------------------------------------------

SequenceHandle StartSequence(Component& owner, Sequence seq) {
    // Takes the coroutine over from `seq`; from here the entry must destroy it.
    Sequence::Handle h = seq.release();
    if (!h) return {};
    auto entry = std::make_unique<SequenceEntry>();
    entry->id = nextSequenceId++;
    entry->owner = &owner;
    entry->ownerAlive = owner.lifeToken();
    entry->root = h;
    entry->current = h;
    entry->frame = Time::frameCount;
    // Stays valid after the move below, which hands over the pointer and not the entry itself.
    SequenceEntry& e = *entry;
    sequences.push_back(std::move(entry));
    SequenceHandle handle{e.id};
    // A sequence runs at once up to its first wait; a finished one is swept by the next pass.
    Resume(e);
    return handle;
}

// Both id and owner must match, so a handle used through another component stops nothing.
void StopSequence(Component& owner, SequenceHandle handle) {
    for (auto& e : sequences)
        if (e->id == handle.id && e->owner == &owner && !e->done) {
            if (e.get() == running) {
                e->done = true;  // freed once it suspends
            } else {
                Kill(*e);
            }
        }
}

// May be called from inside one of the owner's own sequences, for instance when it destroys its
// owner. That one is only marked, because its frame is still in use.
void StopSequencesOf(const Component& owner) {
    for (auto& e : sequences)
        if (e->owner == &owner && !e->done) {
            if (e.get() == running)
                e->done = true;
            else
                Kill(*e);
        }
}

void RunSequences(bool endOfFrame) {
    // Sequences started during the pass lie beyond this count; they have already run to their
    // first wait. Entries are erased only after the loop, so the indices hold.
    size_t count = sequences.size();
    for (size_t i = 0; i < count && i < sequences.size(); ++i) {
        SequenceEntry& e = *sequences[i];
        if (!Alive(e.ownerAlive)) {
            Kill(e);
            continue;
        }
        if (Ready(e, endOfFrame)) Resume(e);
    }
    Sweep();
}

size_t SequenceCount() {
    size_t n = 0;
    for (auto& e : sequences)
        if (!e->done) ++n;
    return n;
}

// --- Delayed calls ----------------------------------------------------------------------------

void AddInvoke(Component& owner, std::function<void()> fn, float delay, float repeat, std::string name) {
    // A negative delay counts as 0. The due moment is in game time, so delayed calls stand still
    // at a time scale of 0.
    invokes.push_back({&owner, owner.lifeToken(), std::move(fn), std::move(name),
                       Time::time + std::max(0.0f, delay), repeat, false});
}

void CancelInvokes(const Component& owner, std::string_view name, bool allNames) {
    // Only marks the entries: this may be called from a delayed call, while RunInvokes() is
    // walking the vector by index.
    for (auto& i : invokes)
        if (i.owner == &owner && (allNames || i.name == name)) i.cancelled = true;
}

bool HasInvoke(const Component& owner, std::string_view name, bool anyName) {
    return std::any_of(invokes.begin(), invokes.end(), [&](const InvokeEntry& i) {
        return !i.cancelled && i.owner == &owner && Alive(i.ownerAlive) && (anyName || i.name == name);
    });
}

void RunInvokes() {
    size_t count = invokes.size();
    for (size_t i = 0; i < count && i < invokes.size(); ++i) {
        if (invokes[i].cancelled || !Alive(invokes[i].ownerAlive)) {
            invokes[i].cancelled = true;
            continue;
        }
        if (Time::time + kTimeSlack < invokes[i].due) continue;
        // Copy out: the call may add invokes and move the vector.
        std::function<void()> fn = invokes[i].fn;
        // The entry is settled before the call, so a callback that cancels itself is not
        // overruled, and the entry is not touched after the vector may have moved.
        if (invokes[i].repeat >= 0) {
            // Counts from the old due moment, not from now, so the rhythm does not drift: due at
            // 1.0 with a repeat of 0.5 and run at 1.02, the next is due at 1.5. An entry runs at
            // most once per pass, so missed calls catch up over later frames.
            invokes[i].due += std::max(invokes[i].repeat, 1e-4f);
        } else {
            invokes[i].cancelled = true;
        }
        fn();
    }
    std::erase_if(invokes, [](const InvokeEntry& i) { return i.cancelled || !Alive(i.ownerAlive); });
}

size_t InvokeCount() {
    return static_cast<size_t>(std::count_if(invokes.begin(), invokes.end(), [](const InvokeEntry& i) {
        return !i.cancelled && Alive(i.ownerAlive);
    }));
}

// --- Destroys ---------------------------------------------------------------------------------

void QueueDestroy(GameObject& go, float delay) {
    if (delay > 0.0f) {
        // Nothing is marked as pending until the delay is over.
        delayedDestroys.push_back({Ref<GameObject>(&go), {}, Time::time + delay});
        return;
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    // The whole subtree is marked at once, but only its top is queued, since DestroyNow() collects
    // the children again.
    for (GameObject* g : subtree) EngineInternals::MarkPending(*g);
    destroyQueue.emplace_back(&go);
}

void QueueDestroy(Component& c, float delay) {
    if (delay > 0.0f) {
        delayedDestroys.push_back({{}, Ref<Component>(&c), Time::time + delay});
        return;
    }
    // The component stays in place and keeps its hooks until the queue is processed.
    EngineInternals::MarkPendingRemoval(c);
    componentDestroyQueue.emplace_back(&c);
}

void DestroyNow(GameObject& go) {
    // Stops a hook from tearing down the same object a second time.
    if (EngineInternals::TornDown(go)) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    // Refs, because a hook may free objects of this subtree while the loops below still have to
    // reach them.
    std::vector<Ref<GameObject>> refs(subtree.begin(), subtree.end());
    // Marked before any hook runs, so Wake() refuses these components and the frame walks pass
    // over them.
    for (GameObject* g : subtree) EngineInternals::MarkTornDown(*g);
    // OnDisable for what was live, then OnDestroy for everything that was ever awake.
    for (auto& r : refs)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < EngineInternals::Components(*g).size(); ++i)
                EngineInternals::Disable(*EngineInternals::Components(*g)[i]);
    // A second walk, so the OnDisable calls for the whole subtree come before its first OnDestroy.
    // The sizes are read each time round because hooks may change the component lists.
    for (auto& r : refs)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < EngineInternals::Components(*g).size(); ++i) {
                Component& c = *EngineInternals::Components(*g)[i];
                EngineInternals::Finish(c);
                DropScheduledWork(c);
            }
    // Comes last, as the hooks above need the object in its scene.
    go.scene().Free(go);
}

void ProcessDestroyQueue() {
    // Delayed destroys whose time has come join the queue.
    for (auto& d : delayedDestroys) {
        if (Time::time + kTimeSlack < d.due) continue;
        // With no delay these calls add to the queues and not to the list being walked.
        if (GameObject* g = d.object.get()) QueueDestroy(*g, 0.0f);
        if (Component* c = d.component.get()) QueueDestroy(*c, 0.0f);
        // Empty refs are what the erase below looks for.
        d.object.reset();
        d.component.reset();
    }
    std::erase_if(delayedDestroys, [](const DelayedDestroy& d) { return !d.object && !d.component; });

    // OnDestroy hooks may destroy more: run until the queues are empty.
    for (int guard = 0; guard < 64 && (!destroyQueue.empty() || !componentDestroyQueue.empty()); ++guard) {
        std::vector<Ref<Component>> comps;
        // Taken out before the walk, so destroys requested by hooks land in a fresh queue for the
        // next round.
        comps.swap(componentDestroyQueue);
        for (auto& r : comps)
            if (Component* c = r.get()) DestroyComponentNow(*c);
        std::vector<Ref<GameObject>> objs;
        objs.swap(destroyQueue);
        for (auto& r : objs)
            if (GameObject* g = r.get()) DestroyNow(*g);
    }
}

void ResetAll() {
    // The entries hold bare coroutine handles, so clearing the vector alone would leave the
    // coroutines allocated. The id counter is not reset, so a handle kept from before cannot match
    // a new sequence.
    for (auto& e : sequences) Kill(*e);
    sequences.clear();
    running = nullptr;
    invokes.clear();
    delayedDestroys.clear();
    destroyQueue.clear();
    componentDestroyQueue.clear();
    createdWhileBuilding.clear();
    buildDepth = 0;
}

}  // namespace runtime

// --- Sequence plumbing ------------------------------------------------------------------------

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
    // A finished nested sequence hands control straight to the one awaiting it, within the same
    // resume. With no parent, the whole entry is done and the no-op handle returns control to
    // Resume().
    if (auto parent = h.promise().continuation) {
        if (runtime::running) runtime::running->current = parent;
        return parent;
    }
    if (runtime::running) runtime::running->done = true;
    return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() noexcept {
    // Rethrown only to read its message. The exception goes no further: the coroutine moves on to
    // its final suspend as if it had ended normally, so one failure does not stop the frame.
    try {
        throw;
    } catch (const std::exception& ex) {
        Debug::LogError(std::string("A timed sequence failed: ") + ex.what());
    } catch (...) {
        Debug::LogError("A timed sequence failed");
    }
    finished = true;
}

std::coroutine_handle<> Sequence::await_suspend(std::coroutine_handle<> parent) noexcept {
    Handle child = handle_;
    // Linked before the child runs, since a child without waits finishes at once and needs to know
    // its parent. Returning the child starts it in the same resume, so nesting costs no frame.
    child.promise().continuation = parent;
    if (runtime::running) runtime::running->current = child;
    return child;
}

void WaitAwaiter::await_suspend(std::coroutine_handle<> h) const {
    runtime::SequenceEntry* e = runtime::running;
    if (!e) return;  // awaited outside a started sequence: nothing will resume it
    // Records the innermost coroutine, so the next resume goes straight to it and not to the root.
    e->current = h;
    e->kind = kind;
    e->frame = Time::frameCount;
    e->predicate = predicate;
    // A wait of 0.5 seconds begun at 2.0 is due at 2.5, measured on the clock its kind names.
    if (kind == WaitKind::GameTime) e->until = Time::time + seconds;
    if (kind == WaitKind::RealTime) e->until = Time::unscaledTime + seconds;
}

// --- The frame ---------------------------------------------------------------------------------

namespace {

// Game time not yet consumed by fixed steps.
double accumulator = 0.0;
// Lets a step run when rounding leaves the accumulator a hair short: 0.0199999 still counts as a
// full step of 0.02.
constexpr double kFixedSlack = 1e-6;

// Visits every live component of both scenes in creation order. New objects and components
// that appear during the walk wait for the next frame.
template <class Fn>
void ForEachLiveComponent(Fn&& fn) {
    for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::PersistentScene()}) {
        const auto& objects = scene->objects();
        size_t count = objects.size();
        for (size_t i = 0; i < count && i < objects.size(); ++i) {
            GameObject* go = objects[i].get();
            if (!go || EngineInternals::TornDown(*go) || !go->activeInHierarchy()) continue;
            auto& comps = EngineInternals::Components(*go);
            size_t n = comps.size();
            for (size_t k = 1; k < n && k < comps.size(); ++k) {  // slot 0 is the Transform
                fn(*comps[k]);
                // A hook may deactivate its own object; the remaining components are then skipped.
                if (!go->activeInHierarchy()) break;
            }
        }
    }
}

// Visits the components on one frame list of both scenes, in the same order as a walk of the
// whole scene would: the active scene first, objects in the order they joined it. Objects that
// join during the walk wait for the next one.
template <class Fn>
void ForEachListed(int list, Fn&& fn) {
    // The highest object order at the start of each scene's walk is passed as its limit, which
    // keeps newcomers out.
    for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::PersistentScene()}) {
        scene->frameList(list).Walk(Scene::LastObjectOrder(), [&](Component& c) {
            GameObject& go = c.gameObject();
            if (EngineInternals::TornDown(go) || !go.activeInHierarchy()) return;
            fn(c);
        });
    }
}

// These numbers must match the bit positions of the hook mask, because Relist() puts bit i on list
// i.
constexpr int kStartList = 0, kFixedList = 1, kUpdateList = 2, kLateList = 3;

// Only components that have not started are on this list, so a frame without newcomers costs
// nothing here.
void StartPass() {
    ForEachListed(kStartList, [](Component& c) {
        if (EngineInternals::NeedsStart(c)) {
            // Marked first, which also takes it off the start list, so Start runs once even if it
            // triggers another pass.
            EngineInternals::MarkStarted(c);
            c.Start();
        }
    });
}

}  // namespace

void Engine::Tick(float unscaledDelta) {
    // Negative steps count as 0, so time never runs backwards.
    unscaledDelta = std::max(0.0f, unscaledDelta);
    // Raised before anything else: a wait begun in the last frame resumes only once this number
    // has passed the one it noted.
    ++Time::frameCount;
    Time::unscaledDeltaTime = unscaledDelta;
    Time::unscaledTime += unscaledDelta;
    // The cap comes before the scale: a delta of 0.5 with a maximum of 0.1 and a scale of 2 gives
    // 0.2. Unscaled time still gets the full 0.5.
    float scaled = std::min(unscaledDelta, Time::maximumDeltaTime) * std::max(0.0f, Time::timeScale);

    // Input.
    InputWriter::BeginFrame();
    // New input has to arrive between the begin and finish calls, ahead of all game code of this
    // frame.
    if (inputHook) inputHook();
    InputWriter::FinishFrame();

    // Gives components woken since the last frame their Start before their first FixedUpdate.
    StartPass();

    // Fixed steps: game time is cut into fixed slices, so a time scale of 0 runs none.
    accumulator += scaled;
    Time::inFixedStep = true;
    // Code that reads deltaTime during a fixed step gets the slice length; the frame's own value
    // is put back after the loop.
    Time::deltaTime = Time::fixedDeltaTime;
    // What does not fill a step is kept: 0.05 with a step of 0.02 runs two steps and carries 0.01
    // into the next frame.
    while (accumulator + kFixedSlack >= Time::fixedDeltaTime) {
        accumulator -= Time::fixedDeltaTime;
        Time::fixedTime += Time::fixedDeltaTime;
        ForEachListed(kFixedList, [](Component& c) {
            if (EngineInternals::Started(c)) c.FixedUpdate();
        });
        Scene& scene = SceneManager::GetActiveScene();
        // A copy, since a step may add or remove systems.
        std::vector<SceneSystem*> systems = scene.systems();
        for (SceneSystem* s : systems) s->FixedStep(Time::fixedDeltaTime);
        Scene& persistent = SceneManager::PersistentScene();
        std::vector<SceneSystem*> psystems = persistent.systems();
        for (SceneSystem* s : psystems) s->FixedStep(Time::fixedDeltaTime);
        if (afterFixedStepHook) afterFixedStepHook();
    }
    // The slack can leave a tiny negative rest, which would otherwise delay a later step.
    if (accumulator < 0.0) accumulator = 0.0;
    Time::inFixedStep = false;

    Time::deltaTime = scaled;
    // Moves on only after the fixed steps, so these still see the game time of the previous frame.
    Time::time += scaled;

    // Catches components that were woken during the fixed steps, so they start before their first
    // Update.
    StartPass();
    ForEachListed(kUpdateList, [](Component& c) {
        if (EngineInternals::Started(c)) c.Update();
    });
    // Sequences, delayed calls, tweens and animations run between Update and LateUpdate, so
    // LateUpdate sees what they moved.
    runtime::RunSequences(false);
    runtime::RunInvokes();
    Tweens::Update(scaled, unscaledDelta);
    // Clip animations: only those playing are visited.
    Animations::Update(scaled, unscaledDelta);
    ForEachListed(kLateList, [](Component& c) {
        if (EngineInternals::Started(c)) c.LateUpdate();
    });
    if (drawHook) drawHook();
    // End-of-frame waits resume after drawing and before the destroys, so they can still reach
    // objects that are about to go.
    runtime::RunSequences(true);
    runtime::ProcessDestroyQueue();
    SceneManager::GetActiveScene().Compact();
    SceneManager::PersistentScene().Compact();
    // Loading comes last, when no walk over the scenes is under way.
    SceneManager::ProcessPendingLoad();
}

void Engine::Reset() {
    accumulator = 0.0;
    // Scenes go before the timed work, so anything queued while they are torn down is cleared too.
    SceneManager::Reset();
    runtime::ResetAll();
    Tweens::Clear();
    Animations::Clear();
    Time::Reset();
    InputWriter::Reset();
    // Hooks do not survive a reset; whoever installed them has to set them again.
    inputHook = nullptr;
    drawHook = nullptr;
    afterFixedStepHook = nullptr;
}

void Engine::ApplicationPause(bool paused) {
    // Walks whole scenes because this hook has no frame list. It therefore also reaches disabled
    // and not yet started components on active objects.
    ForEachLiveComponent([paused](Component& c) { c.OnApplicationPause(paused); });
}

size_t Engine::RunningSequenceCount() { return runtime::SequenceCount(); }
size_t Engine::PendingInvokeCount() { return runtime::InvokeCount(); }

}  // namespace engine
