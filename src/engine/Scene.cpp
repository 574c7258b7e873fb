/*
 * Owns the objects of each scene and switches from one scene to the next. A scene keeps its
 * objects in numbered slots: taking one out empties its slot, and Compact later closes the gaps
 * and renumbers. Load requests are stored in a single pending record, which ProcessPendingLoad
 * acts on at the end of a frame by destroying the active scene and running the registered builder
 * of the new one. The persistent scene sits in its own slot, which a load leaves alone.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include <optional>

namespace engine {

// --- Scene ------------------------------------------------------------------------------------

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() { DestroyAll(); }

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& go : objects_)
        if (go && !go->transform().parent()) out.push_back(go.get());
    return out;
}

// The order number comes from a counter shared by all scenes, so an object that moves here gets a
// new, higher number than any given before.
GameObject& Scene::Adopt(std::unique_ptr<GameObject> go) {
    GameObject& g = *go;
    g.scene_ = this;
    g.sceneOrder_ = ++lastObjectOrder_;
    g.slot_ = objects_.size();
    objects_.push_back(std::move(go));
    // Components that were live in the old scene keep their hooks here, behind every object
    // already in this scene.
    for (auto& c : g.components_) runtime::Relist(*c);
    return g;
}

// The systems are told while the object still sits in its slot and on the frame lists; TakeOut
// removes it from both.
std::unique_ptr<GameObject> Scene::Release(GameObject& go) {
    for (SceneSystem* s : systemOrder_) s->OnObjectLeaving(go);
    return TakeOut(go);
}

std::unique_ptr<GameObject> Scene::TakeOut(GameObject& go) {
    // The slot is left empty instead of erased: the frame loop may be walking this list.
    if (go.slot_ >= objects_.size() || objects_[go.slot_].get() != &go) return nullptr;
    for (auto& c : go.components_) runtime::Unlist(*c);
    ForgetMoved(go.transform());
    ++emptySlots_;
    return std::move(objects_[go.slot_]);
}

void Scene::Free(GameObject& go) { Free(go, true); }

// Children are freed with detach false because erasing themselves from children_ would break the
// loop walking it; the parent clears the list afterwards. Only the top object has to leave a
// parent that lives on, and it takes its watched count off that parent too.
void Scene::Free(GameObject& go, bool detach) {
    // Children first; they leave their parent all at once, so a wide tree goes in one pass.
    for (Transform* k : go.transform().children_) Free(k->gameObject(), false);
    go.transform().children_.clear();
    for (SceneSystem* s : systemOrder_) s->OnObjectDestroyed(go);
    if (Transform* p = go.transform().parent(); p && detach) {
        if (go.transform().watchedBelow_) p->AddWatchedBelow(-int64_t(go.transform().watchedBelow_));
        auto& siblings = p->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &go.transform()));
    }
    go.transform().parent_ = nullptr;
    std::unique_ptr<GameObject> owned = TakeOut(go);
    owned.reset();
}

// Does not look for an earlier entry, so call it only for a transform that is not listed yet. The
// stored slot lets ForgetMoved find the entry without a search.
void Scene::NoteMoved(Transform& t) {
    t.reportedIn_ = this;
    t.reportSlot_ = moved_.size();
    moved_.push_back(&t);
}

void Scene::ForgetMoved(Transform& t) {
    if (t.reportedIn_ != this || t.reportSlot_ >= moved_.size() || moved_[t.reportSlot_] != &t) return;
    // Nulled, not erased, so the reportSlot_ of later entries stays right; TakeMovedTransforms
    // drops the nulls.
    moved_[t.reportSlot_] = nullptr;
    t.reportedIn_ = nullptr;
}

std::vector<Transform*> Scene::TakeMovedTransforms() {
    std::vector<Transform*> out;
    out.swap(moved_);
    std::erase(out, nullptr);
    // Clearing this marks the transform as unlisted, so its old reportSlot_ is ignored by
    // ForgetMoved.
    for (Transform* t : out) t->reportedIn_ = nullptr;
    return out;
}

void Scene::Compact() {
    if (emptySlots_ == 0) return;
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& go) { return !go; });
    // With slots A, empty, C, C moves from 2 to 1. Its slot_ must follow, or TakeOut would not
    // recognise it and would return null.
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
    emptySlots_ = 0;
}

void Scene::DestroyAll() {
    // Hooks may create objects (an OnDestroy spawning an effect): repeat until nothing is left.
    for (int guard = 0; guard < 16; ++guard) {
        std::vector<GameObject*> roots = GetRootGameObjects();
        if (roots.empty()) break;
        for (GameObject* r : roots) runtime::DestroyNow(*r);
    }
    objects_.clear();
    // The systems go last because Free calls them for each object, and the raw pointers go before
    // their owners.
    systemOrder_.clear();
    systems_.clear();
}

// --- SceneManager -----------------------------------------------------------------------------

namespace {
struct Registered {
    std::string name;
    SceneBuilder builder;
};
struct PendingLoad {
    int index = -1;
    std::shared_ptr<AsyncOperation> op;
    int requestFrame = 0;
};

std::vector<Registered>& Registry() {
    static std::vector<Registered> r;
    return r;
}
std::unique_ptr<Scene>& ActiveSlot() {
    static std::unique_ptr<Scene> s;
    return s;
}
std::unique_ptr<Scene>& PersistentSlot() {
    static std::unique_ptr<Scene> s;
    return s;
}
// Set only while a builder runs, so that CreationScene sends new objects to the scene being built.
Scene* building = nullptr;
std::optional<PendingLoad> pending;

int IndexOf(std::string_view name) {
    auto& r = Registry();
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i].name == name) return static_cast<int>(i);
    return -1;
}

void LoadIndexNow(int index) {
    auto& slot = ActiveSlot();
    if (slot) {
        slot->DestroyAll();
        slot->set_loaded(false);
        // Handlers get a scene already emptied and marked unloaded, but still allocated; it is
        // freed after they return.
        SceneManager::sceneUnloaded.Invoke(*slot);
        slot.reset();
    }
    const Registered& reg = Registry()[static_cast<size_t>(index)];
    slot = std::make_unique<Scene>(reg.name, index);
    {
        Scene* previous = building;
        building = slot.get();
        // The scope ends at the closing brace, after the builder is done and before the scene is
        // marked loaded and sceneLoaded is raised.
        runtime::BuildScope scope;
        reg.builder(*slot);
        building = previous;
    }
    slot->set_loaded(true);
    SceneManager::sceneLoaded.Invoke(*slot);
}
}  // namespace

void SceneManager::Register(std::string name, SceneBuilder builder) {
    int existing = IndexOf(name);
    if (existing >= 0) {
        // Registering a name again swaps the builder and keeps the build index.
        Registry()[static_cast<size_t>(existing)].builder = std::move(builder);
        return;
    }
    Registry().push_back({std::move(name), std::move(builder)});
}

void SceneManager::ClearRegistry() { Registry().clear(); }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(Registry().size()); }
bool SceneManager::Exists(std::string_view name) { return IndexOf(name) >= 0; }

void SceneManager::LoadScene(std::string_view name) {
    int index = IndexOf(name);
    if (index < 0) {
        Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
        return;
    }
    // There is one pending load: a later valid request replaces an earlier one, whose
    // AsyncOperation then never becomes done. An unknown name returns above and leaves the earlier
    // request standing.
    pending = PendingLoad{index, nullptr, Time::frameCount};
}

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return;
    }
    pending = PendingLoad{buildIndex, nullptr, Time::frameCount};
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    int index = IndexOf(name);
    if (index < 0) {
        Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
        return nullptr;
    }
    pending = PendingLoad{index, op, Time::frameCount};
    return op;
}

bool SceneManager::LoadSceneImmediate(std::string_view name) {
    int index = IndexOf(name);
    if (index < 0) {
        Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
        return false;
    }
    LoadIndexNow(index);
    return true;
}

Scene& SceneManager::GetActiveScene() {
    auto& slot = ActiveSlot();
    if (!slot) {
        slot = std::make_unique<Scene>("Untitled", -1);
        slot->set_loaded(true);
    }
    return *slot;
}

Scene& SceneManager::PersistentScene() {
    auto& slot = PersistentSlot();
    if (!slot) {
        slot = std::make_unique<Scene>("DontDestroyOnLoad", -1);
        slot->set_loaded(true);
    }
    return *slot;
}

Scene& SceneManager::CreationScene() { return building ? *building : GetActiveScene(); }

bool SceneManager::HasPendingLoad() { return pending.has_value(); }

// A plain load asked for in frame 10 can switch at the end of frame 10. An asynchronous one only
// sets its progress then, and can switch from the end of frame 11, once allowSceneActivation is
// true.
void SceneManager::ProcessPendingLoad() {
    if (!pending) return;
    if (pending->op) {
        // An asynchronous load reports progress for a frame before it switches.
        if (pending->requestFrame == Time::frameCount) {
            pending->op->progress = 0.9f;
            return;
        }
        pending->op->progress = 0.9f;
        if (!pending->op->allowSceneActivation) return;
    }
    // Asked only once the load is due. The request stays pending on true, so the question comes
    // again at the next call.
    if (holdPendingLoad && holdPendingLoad()) return;
    PendingLoad load = *pending;
    // Cleared before loading, so a LoadScene call made by a hook, builder or handler during the
    // switch survives as the next request.
    pending.reset();
    LoadIndexNow(load.index);
    if (load.op) {
        load.op->progress = 1.0f;
        load.op->isDone = true;
    }
}

// Raises no sceneUnloaded, unlike a load, and leaves the event handlers in place.
void SceneManager::Reset() {
    pending.reset();
    if (auto& a = ActiveSlot()) {
        a->DestroyAll();
        a.reset();
    }
    if (auto& p = PersistentSlot()) {
        p->DestroyAll();
        p.reset();
    }
    building = nullptr;
}

}  // namespace engine
