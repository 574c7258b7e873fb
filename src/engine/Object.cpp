/*
 * Keeps the object tree, the cached world poses and the active flags consistent, and hands timers,
 * sequences and destruction to the runtime. A changed local value goes through Assign and Changed
 * to Invalidate, which marks the subtree dirty; world values are worked out again when next read.
 * Activation has two steps: RefreshActiveInHierarchy settles the flags of a whole subtree, then
 * PropagateActive runs the hooks, so that a hook sees the final flags. Scenes own the objects, so
 * changing scene means Release from one and Adopt by the other, object by object.
 */
#include "engine/Object.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace engine {

// --- Component --------------------------------------------------------------------------------

Component::~Component() {
    // The frame lists must drop their entry before the memory goes.
    if (listed_) runtime::Unlist(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::set_enabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // The flag is already stored here, so a change made while the object is inactive or not yet
    // awake is not lost: PropagateActive reads enabled_ when the object becomes active.
    if (!gameObject_ || destroyed_ || runtime::IsBuilding() || !awoken_) return;
    if (!gameObject_->activeInHierarchy()) return;
    if (value && !onEnableCalled_) {
        // Set before the hook runs: if OnEnable disables its own component, the nested call finds
        // the flag true and still runs the matching OnDisable.
        onEnableCalled_ = true;
        runtime::Relist(*this);
        OnEnable();
    } else if (!value && onEnableCalled_) {
        onEnableCalled_ = false;
        runtime::Relist(*this);
        OnDisable();
    }
}

SequenceHandle Component::StartSequence(Sequence sequence) { return runtime::StartSequence(*this, std::move(sequence)); }
void Component::StopSequence(SequenceHandle handle) { runtime::StopSequence(*this, handle); }
void Component::StopAllSequences() { runtime::StopSequencesOf(*this); }

void Component::Invoke(std::function<void()> fn, float delaySeconds, std::string name) {
    // The negative interval tells a one-shot call from a repeating one, whose interval is clamped
    // to 0 or more below.
    runtime::AddInvoke(*this, std::move(fn), delaySeconds, -1.0f, std::move(name));
}
void Component::InvokeRepeating(std::function<void()> fn, float delaySeconds, float repeatSeconds,
                                std::string name) {
    runtime::AddInvoke(*this, std::move(fn), delaySeconds, std::max(repeatSeconds, 0.0f), std::move(name));
}
// The last argument selects every call regardless of name. An empty name passed to the overload
// below is still a name to match, not a request for all.
void Component::CancelInvoke() { runtime::CancelInvokes(*this, {}, true); }
void Component::CancelInvoke(std::string_view name) { runtime::CancelInvokes(*this, name, false); }
bool Component::IsInvoking(std::string_view name) const { return runtime::HasInvoke(*this, name, false); }
bool Component::IsInvoking() const { return runtime::HasInvoke(*this, {}, true); }

// --- Transform --------------------------------------------------------------------------------

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Walks one path part per round: for "a/b" it looks for child "a" of this, then for child "b" of
// that. Among children of the same name the first wins, and inactive ones are found too. A missing
// part ends the walk with null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty() && t) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // With an empty path the loop never runs and t is still this, which counts as not found.
    return const_cast<Transform*>(t == this ? nullptr : t);
}

// A root has no sibling list here and reports 0.
int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    // Removed before the clamp, so index means the place in the finished list: moving A to 2 in
    // [A, B, C] leaves [B, C], then inserts at the end for [B, C, A]. Larger values also land at
    // the end, negative ones at the front.
    v.erase(std::find(v.begin(), v.end(), this));
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
}

// A transform counts as a child of itself; SetParent relies on this to refuse both cases with one
// test.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // A cycle would leave the walks up the parent chain, such as root(), without an end.
    if (newParent && newParent->IsChildOf(*this)) {
        Debug::LogError("Cannot parent an object to itself or to one of its children: " + gameObject().name());
        return;
    }
    GameObject& go = gameObject();
    bool wasActive = go.activeInHierarchy();
    // The world pose has to be read while parent_ is still the old parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();

    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        // The old ancestors stop counting the watched transforms of this subtree; the new ones
        // gain the same number below. The count is widened before negation because it is unsigned.
        if (watchedBelow_) parent_->AddWatchedBelow(-int64_t(watchedBelow_));
    }
    parent_ = newParent;
    // Needed even if no local value changes afterwards: the same local pose under another parent
    // gives another world pose, and Assign skips equal values.
    Changed();
    if (newParent) {
        newParent->children_.push_back(this);
        if (watchedBelow_) newParent->AddWatchedBelow(watchedBelow_);
        // A subtree lives in one scene, so it follows its new parent there.
        Scene& target = newParent->gameObject().scene();
        if (&target != &go.scene()) {
            // Collect the subtree first: Release clears the scene's slots as it goes.
            std::vector<GameObject*> subtree;
            std::function<void(GameObject&)> collect = [&](GameObject& g) {
                subtree.push_back(&g);
                for (Transform* c : g.transform().children()) collect(c->gameObject());
            };
            collect(go);
            for (GameObject* g : subtree) target.Adopt(g->scene().Release(*g));
        }
    }
    if (worldPositionStays) {
        set_position(worldPos);
        set_rotation(worldRot);
        if (newParent) {
            Vector3 ps = newParent->lossyScale();
            // The local scale is the wanted world scale divided by the parent's: 6 under a parent
            // of 2 gives 3. An axis the parent flattens to 0 has no solution and takes the world
            // value.
            auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
            Assign(localScale_, Vector3{div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
        } else {
            Assign(localScale_, worldScale);
        }
    }
    go.RefreshActiveInHierarchy();
    // Hooks run only if the effective state flipped, and only after links, scene and pose are
    // settled.
    if (wasActive != go.activeInHierarchy()) go.PropagateActive(wasActive);
    if (onParentChanged) onParentChanged(*this);
}

// Asking the parent for its matrix brings the whole chain of ancestors up to date first. That
// keeps the rule that a clean transform has no dirty ancestor, on which Invalidate relies to stop
// early.
void Transform::EnsureWorld() const {
    if (!worldDirty_) return;
    // The same arithmetic, in the same order, as computing the chain afresh on every call.
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        world_ = parent_->localToWorldMatrix() * local;
        worldRotation_ = (parent_->rotation() * localRotation_).normalized();
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    worldDirty_ = false;
    // The inverse is only marked stale here; worldToLocalMatrix pays for it if someone asks.
    inverseDirty_ = true;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    EnsureWorld();
    if (inverseDirty_) {
        worldInverse_ = world_.inverse();
        inverseDirty_ = false;
    }
    return worldInverse_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    EnsureWorld();
    return world_;
}

// Uses the parent's matrix alone, so reading a position does not build this transform's own
// matrix.
Vector3 Transform::position() const {
    return parent_ ? parent_->localToWorldMatrix().MultiplyPoint(localPosition_) : localPosition_;
}

void Transform::set_position(Vector3 p) {
    Assign(localPosition_, parent_ ? parent_->worldToLocalMatrix().MultiplyPoint(p) : p);
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    // The same product EnsureWorld keeps, without building the matrix nobody asked for (a
    // spinning pick-up turns itself every frame and only reads its rotation back).
    if (worldDirty_) return (parent_->rotation() * localRotation_).normalized();
    return worldRotation_;
}

void Transform::set_rotation(Quaternion r) {
    // Solves parent * local = r for local, hence the inverse on the left. Normalizing keeps
    // rounding errors from building up over repeated turns.
    Assign(localRotation_, parent_ ? (Quaternion::Inverse(parent_->rotation()) * r).normalized() : r.normalized());
}

void Transform::Changed() { Invalidate(); }

void Transform::Invalidate() {
    worldDirty_ = true;
    // A dirty descendant may be skipped below without a new number. Stamps still work, because
    // worldStamp cleans the transform before returning the version, so the next change is bound to
    // reach it.
    ++worldVersion_;
    // A transform already on a moved list is not reported a second time.
    if (watchers_ > 0 && !reportedIn_) gameObject().scene().NoteMoved(*this);
    for (Transform* c : children_)
        // A dirty child without watched transforms below it has nothing left to learn.
        if (!c->worldDirty_ || c->watchedBelow_ > 0) c->Invalidate();
}

// The sum is formed in 64 bits, so a negative delta works on the unsigned count: 3 with -1 gives
// 2.
void Transform::AddWatchedBelow(int64_t delta) {
    for (Transform* t = this; t; t = t->parent_) t->watchedBelow_ = static_cast<uint32_t>(t->watchedBelow_ + delta);
}

void Transform::AddWatcher() {
    // Ancestors count watched transforms, not watchers, so only the step from 0 to 1 is passed up;
    // a second watcher changes nothing above.
    if (watchers_++ == 0) AddWatchedBelow(1);
}

void Transform::RemoveWatcher() {
    // A surplus call is ignored; otherwise the unsigned count would wrap round.
    if (watchers_ == 0) return;
    if (--watchers_ == 0) AddWatchedBelow(-1);
}

Transform::~Transform() {
    // The scene's moved list must not keep a transform that is going away.
    if (reportedIn_) reportedIn_->ForgetMoved(*this);
}

// Multiplies the scales axis by axis up the chain and ignores rotation, so it is exact only while
// no rotated parent is scaled unevenly. Local (1, 2, 1) under (2, 2, 2) gives (2, 4, 2).
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(s, t->localScale_);
    return s;
}

Vector3 Transform::TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
Vector3 Transform::InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }

void Transform::Translate(Vector3 delta, bool worldSpace) {
    // TransformDirection only rotates, so a local step covers its full length in world units
    // whatever the scale.
    set_position(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(Vector3 euler, bool worldSpace) { RotateBy(Quaternion::Euler(euler), worldSpace); }

// The side of the product picks the axes: q on the left turns about the world's, q on the right
// about the transform's own, which needs no parent values.
void Transform::RotateBy(Quaternion q, bool worldSpace) {
    if (worldSpace)
        set_rotation(q * rotation());
    else
        Assign(localRotation_, (localRotation_ * q).normalized());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // Swings the offset from the point, then turns the object by the same q so it keeps facing the
    // point the same way. Half a turn about the y axis through the origin takes (1, 0, 0) to (-1,
    // 0, 0).
    set_position(point + q * (position() - point));
    set_rotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    Vector3 dir = worldPoint - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    set_rotation(Quaternion::LookRotation(dir, worldUp));
}

// --- GameObject -------------------------------------------------------------------------------

GameObject::GameObject(std::string name, Scene& scene) : name_(std::move(name)), scene_(&scene) {}

GameObject::~GameObject() {
    // Components go in reverse order, the Transform (always first) last.
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    // A child starts in its parent's scene, which keeps each tree within one scene.
    Scene& scene = parent ? parent->gameObject().scene() : SceneManager::CreationScene();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject& go = scene.Adopt(std::move(owned));
    auto t = std::unique_ptr<Transform>(new Transform());
    t->gameObject_ = &go;
    // The Transform bypasses AttachComponent; marked as awake and started, with no hooks, it asks
    // nothing of the frame loop.
    t->awoken_ = t->started_ = true;
    t->frameHooks_ = 0;
    t->contactHooks_ = 0;
    t->typeTag_ = &detail::TypeTag<Transform>;
    go.transform_ = t.get();
    go.components_.push_back(std::move(t));
    if (parent) {
        // Linked directly instead of through SetParent: the new transform is dirty, unwatched and
        // in the right scene already, so there is nothing to convert or report.
        go.transform_->parent_ = parent;
        parent->children_.push_back(go.transform_);
    }
    // Has to follow the link, since the flag depends on the parent's.
    go.RefreshActiveInHierarchy();
    runtime::NoteCreated(go);
    return &go;
}

// Reads the parent's stored flag rather than climbing the chain, so the parent must be right
// first; the recursion goes from the top down for that reason.
void GameObject::RefreshActiveInHierarchy() {
    Transform* p = transform_->parent();
    activeInHierarchy_ = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    for (Transform* c : transform_->children_) c->gameObject().RefreshActiveInHierarchy();
}

// Under an inactive ancestor only the object's own flag changes. No hook runs until the ancestor
// is activated, when the stored flag decides whether this branch joins in.
void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    bool wasActive = activeInHierarchy();
    activeSelf_ = value;
    RefreshActiveInHierarchy();
    if (wasActive != activeInHierarchy()) PropagateActive(wasActive);
}

void GameObject::PropagateActive(bool wasActive) {
    if (runtime::IsBuilding()) return;  // the build's wake-up pass looks at the final state
    bool nowActive = !wasActive;
    // Snapshot the components: hooks may add components or children.
    std::vector<Ref<Component>> comps;
    // Each Ref reads null if an earlier hook destroyed its component.
    for (auto& c : components_) comps.emplace_back(c.get());
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || c->destroyed_ || c == transform_) continue;
        if (nowActive) {
            // Awake runs once in a component's life, at its first activation, even if the
            // component is disabled.
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            // Asked again because Awake may have deactivated the object or disabled the component.
            if (c->enabled_ && !c->onEnableCalled_ && activeInHierarchy()) {
                c->onEnableCalled_ = true;
                runtime::Relist(*c);
                c->OnEnable();
            }
        } else {
            // A component that never got OnEnable gets no OnDisable, but its sequences are stopped
            // below all the same.
            if (c->onEnableCalled_) {
                c->onEnableCalled_ = false;
                runtime::Relist(*c);
                c->OnDisable();
            }
            // Deactivating an object stops its sequences.
            runtime::StopSequencesOf(*c);
        }
    }
    // Children that are switched off themselves were inactive before and remain so, and their
    // whole branch is passed over.
    std::vector<Ref<Transform>> kids(transform_->children_.begin(), transform_->children_.end());
    for (auto& k : kids)
        if (Transform* t = k.get())
            if (t->gameObject().activeSelf_) t->gameObject().PropagateActive(wasActive);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    static uint64_t lastOrder = 0;
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->order_ = ++lastOrder;
    components_.push_back(std::move(c));
    // Comes last, so that code run by the wake-up finds its object, its order and itself in the
    // component list.
    runtime::WakeComponent(*raw);
    return raw;
}

// Disabled components and inactive objects are passed over, but the climb goes on. The next parent
// is read after the handlers ran, so one that moves the object also changes the path.
void GameObject::SendMessageUpwards(std::string_view message) {
    for (Transform* t = transform_; t; t = t->parent()) {
        GameObject& go = t->gameObject();
        std::vector<Ref<Component>> comps;
        for (auto& c : go.components_) comps.emplace_back(c.get());
        for (auto& ref : comps)
            if (Component* c = ref.get(); c && c->isActiveAndEnabled()) c->OnMessage(message);
    }
}

// Goes depth first, an object's components before its children. An inactive object ends its
// branch. Children are copied after this object's handlers ran, so those they add are reached too.
void GameObject::BroadcastMessage(std::string_view message) {
    if (!activeInHierarchy()) return;
    std::vector<Ref<Component>> comps;
    for (auto& c : components_) comps.emplace_back(c.get());
    for (auto& ref : comps)
        if (Component* c = ref.get(); c && c->isActiveAndEnabled()) c->OnMessage(message);
    std::vector<Ref<Transform>> kids(transform_->children_.begin(), transform_->children_.end());
    for (auto& k : kids)
        if (Transform* t = k.get()) t->gameObject().BroadcastMessage(message);
}

// --- Free functions ---------------------------------------------------------------------------

void Destroy(GameObject* object, float delaySeconds) {
    if (object) runtime::QueueDestroy(*object, delaySeconds);
}

void Destroy(Component* component, float delaySeconds) {
    if (!component) return;
    // transform() dereferences its pointer unchecked, so the Transform has to live as long as its
    // object.
    if (dynamic_cast<Transform*>(component)) {
        Debug::LogError("A Transform cannot be destroyed on its own; destroy its object instead");
        return;
    }
    runtime::QueueDestroy(*component, delaySeconds);
}

void DestroyImmediate(GameObject* object) {
    if (object) runtime::DestroyNow(*object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // A child moved alone would end up in a different scene from its parent.
    if (object->transform().parent()) {
        Debug::LogWarning("DontDestroyOnLoad only works for root objects: " + object->name());
        return;
    }
    Scene& persistent = SceneManager::PersistentScene();
    if (&object->scene() == &persistent) return;
    std::vector<GameObject*> subtree;
    std::function<void(GameObject&)> collect = [&](GameObject& g) {
        subtree.push_back(&g);
        for (Transform* c : g.transform().children()) collect(c->gameObject());
    };
    collect(*object);
    // Each object is owned separately by its scene, so moving the root alone would leave its
    // children behind.
    for (GameObject* g : subtree) persistent.Adopt(g->scene().Release(*g));
}

std::vector<GameObject*> AllGameObjects() {
    std::vector<GameObject*> out;
    // Lists the active scene first, then the persistent one, and skips slots that Release has
    // emptied. The result is a copy, so callers can create objects while walking it.
    for (Scene* s : {&SceneManager::GetActiveScene(), &SceneManager::PersistentScene()})
        for (auto& go : s->objects())
            if (go) out.push_back(go.get());
    return out;
}

// Builds the full object list on each call, so a caller in a frame hook does better to keep the
// result. With several matches the active scene's objects win over persistent ones.
GameObject* FindGameObjectWithTag(std::string_view tag) {
    for (GameObject* go : AllGameObjects())
        if (!go->isDestroyPending() && go->activeInHierarchy() && go->CompareTag(tag)) return go;
    return nullptr;
}

// Names need not be unique; the first active match is returned, in the same order as for tags, and
// null if there is none.
GameObject* FindGameObject(std::string_view name) {
    for (GameObject* go : AllGameObjects())
        if (!go->isDestroyPending() && go->activeInHierarchy() && go->name() == name) return go;
    return nullptr;
}

}  // namespace engine
