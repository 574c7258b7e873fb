#pragma once
// Scenes own their objects. Scenes are registered builders; loading one unloads the active
// scene (objects marked DontDestroyOnLoad live on in the persistent scene).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/Object.h"

namespace engine {

// Per-scene services such as the physics world. Created on first use, stepped by the frame loop.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // Runs once per fixed step, after every FixedUpdate.
    virtual void FixedStep(float dt) {}
    // An object of this scene is about to be freed.
    virtual void OnObjectDestroyed(GameObject& object) {}
    // An object is leaving this scene for another one (DontDestroyOnLoad, a new parent).
    virtual void OnObjectLeaving(GameObject& object) {}
};

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }

    std::vector<GameObject*> GetRootGameObjects() const;
    // Live objects in creation order (includes objects waiting for their end-of-frame destroy).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    template <class T>
    T& GetSystem() {
        auto key = std::type_index(typeid(T));
        auto it = systems_.find(key);
        if (it == systems_.end()) {
            auto sys = std::make_unique<T>(*this);
            T* raw = sys.get();
            systems_.emplace(key, std::move(sys));
            systemOrder_.push_back(raw);
            return *raw;
        }
        return static_cast<T&>(*it->second);
    }
    template <class T>
    T* FindSystem() const {
        auto it = systems_.find(std::type_index(typeid(T)));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    const std::vector<SceneSystem*>& systems() const { return systemOrder_; }

    // The frame lists of this scene's live components, by FrameHook bit index (0 not yet
    // started, 1 FixedUpdate, 2 Update, 3 LateUpdate). Engine internals.
    FrameRegistry& frameList(int index) { return frameLists_[index]; }
    // Watched transforms (Transform::AddWatcher) whose world pose may have changed since the
    // last call, each once, in the order they first changed. The caller must not keep the list.
    std::vector<Transform*> TakeMovedTransforms();
    void NoteMoved(Transform& t);
    void ForgetMoved(Transform& t);

    // The place the most recent object to join any scene was given.
    static uint64_t LastObjectOrder() { return lastObjectOrder_; }

    // Engine internals: moving objects between scenes and freeing them. Game code uses
    // GameObject::Create, Destroy and DontDestroyOnLoad instead.
    GameObject& Adopt(std::unique_ptr<GameObject> go);
    // Takes the object out of this scene for another one (its scene systems hear of it).
    std::unique_ptr<GameObject> Release(GameObject& go);
    // Frees the object and its children now (hooks already run by the caller).
    void Free(GameObject& go);
    void DestroyAll();
    // Drops the empty slots that freed and moved objects leave; only between frame phases.
    void Compact();
    void set_loaded(bool v) { loaded_ = v; }

private:
    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    FrameRegistry frameLists_[4];
    std::vector<std::unique_ptr<GameObject>> objects_;
    size_t emptySlots_ = 0;
    std::vector<Transform*> moved_;
    static inline uint64_t lastObjectOrder_ = 0;
    std::map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> systemOrder_;
    void Free(GameObject& go, bool detach);
    std::unique_ptr<GameObject> TakeOut(GameObject& go);
};

using SceneBuilder = std::function<void(Scene&)>;

// Progress of an asynchronous load. The scene switches at the end of the frame after the
// request, once allowSceneActivation is true.
struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    int Add(Handler h) {
        handlers_.push_back({++next_, std::move(h)});
        return next_;
    }
    void Remove(int id) {
        std::erase_if(handlers_, [id](const auto& e) { return e.first == id; });
    }
    void Clear() { handlers_.clear(); }
    void Invoke(Args... args) {
        auto copy = handlers_;
        for (auto& [id, h] : copy) h(args...);
    }

private:
    int next_ = 0;
    std::vector<std::pair<int, Handler>> handlers_;
};

class SceneManager {
public:
    // Registers a scene under a name; the build index is its place in registration order.
    static void Register(std::string name, SceneBuilder builder);
    static void ClearRegistry();
    static int sceneCountInBuildSettings();
    static bool Exists(std::string_view name);

    // Loads at the end of the current frame (the frame finishes in the old scene).
    // An unknown name or index is logged and ignored.
    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    // Loads now. For start-up and tests, never from inside a hook.
    static bool LoadSceneImmediate(std::string_view name);

    static Scene& GetActiveScene();
    static Scene& PersistentScene();
    // Where GameObject::Create puts new objects: the scene being built, else the active one.
    static Scene& CreationScene();

    static inline Event<Scene&> sceneLoaded;
    static inline Event<Scene&> sceneUnloaded;
    // Asked each frame before a pending load switches scenes; while it answers true the load
    // waits and the old scene plays on (the window fades it out first). Unset, as in headless
    // runs and tests, a load switches at the end of the frame it was due.
    static inline std::function<bool()> holdPendingLoad;

    // Called by the frame loop at the end of a frame.
    static void ProcessPendingLoad();
    static bool HasPendingLoad();
    static void Reset();  // unloads everything, keeps the registry
};

}  // namespace engine
