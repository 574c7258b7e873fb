#pragma once
// The scene object model: objects with a transform and components, weak references that
// read null once their object is gone, and the hooks the frame loop calls.

#include <cassert>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/FrameRegistry.h"
#include "engine/Math.h"
#include "engine/Sequence.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;
struct SequenceHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;
};

// Base of everything that lives in a scene. Its life token turns false when the object is
// really destroyed (at the end of the frame in which Destroy was called).
class Object {
public:
    Object() : alive_(std::make_shared<bool>(true)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { *alive_ = false; }
    const std::shared_ptr<bool>& lifeToken() const { return alive_; }

private:
    std::shared_ptr<bool> alive_;
};

// A weak handle to a scene object or component. Reads as null once the target is destroyed,
// so "if (auto lc = LevelController::Instance)" is the safe way to reach another subsystem.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), alive_(p ? p->lifeToken() : nullptr) {}
    Ref(T& p) : Ref(&p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : ptr_(other.unsafe_raw()), alive_(other.token()) {}

    T* get() const { return alive_ && *alive_ ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferenced a destroyed or empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        alive_.reset();
    }

    // For conversions between Ref types only.
    T* unsafe_raw() const { return ptr_; }
    const std::shared_ptr<bool>& token() const { return alive_; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<bool> alive_;
};

// Components carry the game's behaviour. The engine calls the hooks below; an object's
// components receive them in the order they were added.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const { return tag() == t; }
    const std::string& name() const;

    // Behaviours can be switched off; a disabled component gets no frame hooks.
    bool enabled() const { return enabled_; }
    void set_enabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Timed sequences owned by this component: they end when it is destroyed and stop when
    // its object is deactivated.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();

    // Delayed calls in game time. The name lets a caller cancel one kind of call.
    void Invoke(std::function<void()> fn, float delaySeconds, std::string name = {});
    void InvokeRepeating(std::function<void()> fn, float delaySeconds, float repeatSeconds, std::string name = {});
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnApplicationPause(bool paused) {}
    // Named messages sent by SendMessageUpwards ("NextAnimation", ...).
    virtual void OnMessage(std::string_view message) {}

    // A tag a scene system puts on its own components (the physics world on colliders and
    // bodies) to tell them apart from the others without a cast.
    const void* systemTag() const { return systemTag_; }
    const void* typeTag() const { return typeTag_; }
    bool hearsContact(ContactHook hook) const { return (contactHooks_ & hook) != 0; }
    // Destroyed, or its Destroy was called this frame: lookups no longer find it.
    bool isBeingRemoved() const { return hidden(); }

protected:
    Component() = default;
    void set_systemTag(const void* tag) { systemTag_ = tag; }

private:
    friend class GameObject;
    friend class Scene;
    friend struct EngineInternals;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;
    bool pendingRemoval_ = false;  // Destroy(component) was called; gone at the end of the frame
    // The frame hooks this component's class overrides (FrameHook bits), and the scene's frame
    // lists it is on right now. Components made outside AddComponent count as having them all.
    uint8_t frameHooks_ = kAllFrameHooks;
    uint8_t listed_ = 0;
    // The contact hooks (ContactHook bits) this component's class overrides: the physics
    // world hands a contact only to components that listen for it.
    uint8_t contactHooks_ = kAllContactHooks;
    // &detail::TypeTag<T> of the class AddComponent made it as; lets a final class be matched
    // by one comparison.
    const void* typeTag_ = nullptr;
    const void* systemTag_ = nullptr;
    uint64_t order_ = 0;  // place among all components ever added: the call order on an object
    bool hidden() const { return destroyed_ || pendingRemoval_; }
};
using Behaviour = Component;

namespace detail {
template <class T>
inline constexpr char TypeTag = 0;

// A hook counts as overridden unless &T::Hook is plainly Component's own; an override the
// engine cannot see (private or protected) counts as overridden, which only costs a visit.
template <class T, auto Pointer>
constexpr bool Overrides() {
    return !std::is_same_v<decltype(Pointer), void (Component::*)()>;
}
template <class T>
constexpr uint8_t FrameHooksOf() {
    uint8_t mask = 0;
    if constexpr (requires { &T::Start; }) {
        if constexpr (Overrides<T, &T::Start>()) mask |= kHookStart;
    } else {
        mask |= kHookStart;
    }
    if constexpr (requires { &T::FixedUpdate; }) {
        if constexpr (Overrides<T, &T::FixedUpdate>()) mask |= kHookFixedUpdate;
    } else {
        mask |= kHookFixedUpdate;
    }
    if constexpr (requires { &T::Update; }) {
        if constexpr (Overrides<T, &T::Update>()) mask |= kHookUpdate;
    } else {
        mask |= kHookUpdate;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if constexpr (Overrides<T, &T::LateUpdate>()) mask |= kHookLateUpdate;
    } else {
        mask |= kHookLateUpdate;
    }
    return mask;
}
// As for the frame hooks: a hook counts as overridden unless &T::Hook is plainly Component's.
template <class T>
constexpr uint8_t ContactHooksOf() {
    uint8_t mask = 0;
    if constexpr (requires { &T::OnTriggerEnter; }) {
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&Component::OnTriggerEnter)>)
            mask |= kHearsTriggerEnter;
    } else {
        mask |= kHearsTriggerEnter;
    }
    if constexpr (requires { &T::OnTriggerStay; }) {
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), decltype(&Component::OnTriggerStay)>)
            mask |= kHearsTriggerStay;
    } else {
        mask |= kHearsTriggerStay;
    }
    if constexpr (requires { &T::OnTriggerExit; }) {
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), decltype(&Component::OnTriggerExit)>)
            mask |= kHearsTriggerExit;
    } else {
        mask |= kHearsTriggerExit;
    }
    if constexpr (requires { &T::OnCollisionEnter; }) {
        if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), decltype(&Component::OnCollisionEnter)>)
            mask |= kHearsCollisionEnter;
    } else {
        mask |= kHearsCollisionEnter;
    }
    return mask;
}
}  // namespace detail

// Position, rotation and scale, local to the parent, and the parent/child links.
class Transform final : public Component {
public:
    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world pose (local values change); false keeps the local values.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    // Told of every change of parent, after it (the UI layout marks a moved element), or null.
    static inline void (*onParentChanged)(Transform&) = nullptr;
    Transform* root();
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    Transform* Find(std::string_view childName) const;  // direct children, or "a/b" paths
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& other) const;

    Vector3 localPosition() const { return localPosition_; }
    void set_localPosition(Vector3 p) { Assign(localPosition_, p); }
    Quaternion localRotation() const { return localRotation_; }
    void set_localRotation(Quaternion r) { Assign(localRotation_, r.normalized()); }
    Vector3 localScale() const { return localScale_; }
    void set_localScale(Vector3 s) { Assign(localScale_, s); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void set_localEulerAngles(Vector3 e) { Assign(localRotation_, Quaternion::Euler(e)); }

    Vector3 position() const;
    void set_position(Vector3 p);
    Quaternion rotation() const;
    void set_rotation(Quaternion r);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void set_eulerAngles(Vector3 e) { set_rotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }

    void Translate(Vector3 delta, bool worldSpace = false);
    void Rotate(Vector3 eulerDegrees, bool worldSpace = false);
    void RotateBy(Quaternion turn, bool worldSpace = false);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

    // Engine internals for systems that must hear when a transform's world pose may have
    // changed (the physics world). While watched, a change of this transform or of any
    // ancestor puts it on its scene's list of moved transforms (Scene::TakeMovedTransforms).
    void AddWatcher();
    void RemoveWatcher();
    bool watched() const { return watchers_ > 0; }
    // Changes whenever the world pose may have changed (this transform or an ancestor moved);
    // caches of values derived from the world pose keep it to know when to work them out again.
    uint64_t worldStamp() const {
        EnsureWorld();
        return worldVersion_;
    }

    ~Transform() override;

private:
    friend class GameObject;
    friend class Scene;
    // Stores a local value; only a real change (bit for bit) invalidates the world values.
    template <class V>
    void Assign(V& field, const V& value) {
        if (std::memcmp(&field, &value, sizeof(V)) == 0) return;
        field = value;
        Changed();
    }
    void Changed();
    void Invalidate();
    void AddWatchedBelow(int64_t delta);
    void EnsureWorld() const;

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // World values, computed on demand and kept until this transform or an ancestor changes.
    // A dirty transform has only dirty descendants.
    mutable Matrix4x4 world_;
    mutable Quaternion worldRotation_;
    mutable bool worldDirty_ = true;
    // The inverse of world_, worked out the first time it is asked for after world_ changed:
    // every world-space move of a child needs it, and most parents stand still.
    mutable Matrix4x4 worldInverse_;
    mutable bool inverseDirty_ = true;
    uint64_t worldVersion_ = 0;
    Scene* reportedIn_ = nullptr;  // the scene whose moved list holds it
    size_t reportSlot_ = 0;
    uint32_t watchers_ = 0;
    uint32_t watchedBelow_ = 0;  // watched transforms in this subtree, this one included
};

class GameObject final : public Object {
public:
    // Creates an object in the scene that is being built or, outside of building, the active
    // scene. The scene owns it; the pointer stays valid until the object is destroyed.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer = 0;
    // Marks scenery that never moves (track pieces); the renderer may batch it.
    bool isStatic = false;

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    // This object and every ancestor are active. Kept up to date on activation and parenting,
    // because the frame loop asks it of every object several times a frame.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    template <class T, class... Args> T* AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls OnMessage(message) on every component of this object and then of each ancestor.
    void SendMessageUpwards(std::string_view message);
    void BroadcastMessage(std::string_view message);

    bool isDestroyPending() const { return destroyPending_; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend struct EngineInternals;
    GameObject(std::string name, Scene& scene);
    Component* AttachComponent(std::unique_ptr<Component> c);
    // Runs OnEnable/OnDisable across the subtree after an activation change.
    void PropagateActive(bool wasActive);
    // Recomputes activeInHierarchy for this object and its subtree.
    void RefreshActiveInHierarchy();

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool tornDown_ = false;
    uint64_t sceneOrder_ = 0;  // place in its scene's object order, renewed when it changes scene
    size_t slot_ = 0;          // index in its scene's object list
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// --- Object-wide operations -------------------------------------------------------------------

// Destroys the object (and its children) at the end of the frame, or after `delaySeconds` of
// game time. A component passed here is removed from its object.
void Destroy(GameObject* object, float delaySeconds = 0.0f);
void Destroy(Component* component, float delaySeconds = 0.0f);
// Destroys at once; only for tests and teardown, never from inside a hook.
void DestroyImmediate(GameObject* object);
// Moves a root object into the scene that survives scene loads.
void DontDestroyOnLoad(GameObject* object);

template <class T> T* FindObjectOfType(bool includeInactive = false);
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false);
GameObject* FindGameObjectWithTag(std::string_view tag);
GameObject* FindGameObject(std::string_view name);

// --- Template implementations -----------------------------------------------------------------

inline Transform& Component::transform() const { return gameObject_->transform(); }
inline const std::string& Component::tag() const { return gameObject_->tag(); }
inline const std::string& Component::name() const { return gameObject_->name(); }

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    static constexpr uint8_t hooks = detail::FrameHooksOf<T>();
    static constexpr uint8_t contactHooks = detail::ContactHooksOf<T>();
    static_cast<Component*>(raw)->frameHooks_ = hooks;
    static_cast<Component*>(raw)->contactHooks_ = contactHooks;
    static_cast<Component*>(raw)->typeTag_ = &detail::TypeTag<T>;
    AttachComponent(std::move(c));
    return raw;
}

namespace detail {
// A final class is matched by its exact type, which is far cheaper than a dynamic cast; the
// frame loop and the UI layout look up such components many times a frame.
template <class T>
T* As(Component* c) {
    if constexpr (std::is_final_v<T>) {
        if (const void* tag = c->typeTag()) return tag == &TypeTag<T> ? static_cast<T*>(c) : nullptr;
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}
}  // namespace detail

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (!c->hidden())
            if (auto* t = detail::As<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->hidden())
            if (auto* t = detail::As<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        if (!includeInactive && !go.activeInHierarchy()) continue;
        if (auto* c = go.GetComponent<T>()) return c;
    }
    return nullptr;
}

namespace detail {
template <class T>
void CollectInChildren(const GameObject& go, bool includeInactive, std::vector<T*>& out, bool firstOnly) {
    if (!includeInactive && !go.activeInHierarchy()) return;
    for (auto* c : go.GetComponents<T>()) {
        out.push_back(c);
        if (firstOnly) return;
    }
    for (Transform* child : go.transform().children()) {
        if (firstOnly && !out.empty()) return;
        CollectInChildren(child->gameObject(), includeInactive, out, firstOnly);
    }
}
}  // namespace detail

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    detail::CollectInChildren(*this, includeInactive, out, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    detail::CollectInChildren(*this, includeInactive, out, false);
    return out;
}

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

// Every live object of every loaded scene (the active one and the persistent one), in creation order.
std::vector<GameObject*> AllGameObjects();

template <class T>
T* FindObjectOfType(bool includeInactive) {
    for (GameObject* go : AllGameObjects()) {
        if (go->isDestroyPending()) continue;
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (auto* c = go->GetComponent<T>()) {
            if (!includeInactive && !c->enabled()) continue;
            return c;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* go : AllGameObjects()) {
        if (go->isDestroyPending()) continue;
        if (!includeInactive && !go->activeInHierarchy()) continue;
        for (auto* c : go->GetComponents<T>()) out.push_back(c);
    }
    return out;
}

}  // namespace engine
