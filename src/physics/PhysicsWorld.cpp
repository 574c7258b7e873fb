#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <map>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include "engine/Log.h"
#include "physics/BulletMath.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {

// What a Bullet object stands for, in its user index.
constexpr int kBodyObject = 1;      // user pointer: Rigidbody (its compound holds colliders)
constexpr int kColliderObject = 2;  // user pointer: Collider (a static collider or a trigger)
// Solid contacts count from this close, as the platform engines' contact offset does.
constexpr float kContactOffset = 0.02f;

uint64_t nextId = 1;

using PairKey = std::pair<uint64_t, uint64_t>;

struct PairState {
    Ref<Collider> a, b;  // a has the smaller id
    bool trigger = false;
    bool live = true;      // still touching as far as the last step knows
    bool entered = false;  // the enter has been delivered
};

enum class EventKind { Enter, Stay, Exit, CollisionEnter };

struct ContactEvent {
    EventKind kind;
    std::shared_ptr<PairState> pair;
    // Contact data, normals pointing towards a.
    std::vector<ContactPoint> contacts;
    Vector3 velocityA, velocityB;  // at the first contact point, at the start of the step
};

struct CurrentPair {
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    std::vector<ContactPoint> contacts;
};

Vector3 PointVelocity(const Rigidbody* rb, const btRigidBody* body, Vector3 linear, Vector3 angular, Vector3 point) {
    if (!rb || !body) return Vector3::zero();
    Vector3 r = point - FromBt(body->getCenterOfMassPosition());
    return linear + Vector3::Cross(angular, r);
}

}  // namespace

struct PhysicsWorld::Impl {
    // Decides which Bullet pairs exist at all: colliders of one body never meet, two static
    // things never meet, a trigger needs a body on one side and a solid pair a dynamic body.
    struct PairFilter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            return ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                              static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    struct Side {
        bool known = false;
        Rigidbody* body = nullptr;
        bool trigger = false;
        bool shapeless = false;
    };

    static Side Describe(const btCollisionObject* o) {
        Side s;
        if (o->getUserIndex() == kBodyObject) {
            auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
            s.known = true;
            s.body = rb;
            s.shapeless = rb->children_.empty();
        } else if (o->getUserIndex() == kColliderObject) {
            auto* c = static_cast<Collider*>(o->getUserPointer());
            s.known = true;
            s.body = c->body_;
            s.trigger = c->isTrigger_;
        }
        return s;
    }

    static bool ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) {
        Side a = Describe(o0), b = Describe(o1);
        if (!a.known || !b.known) return true;
        if (a.shapeless || b.shapeless) return false;
        if (a.body && a.body == b.body) return false;
        if (a.trigger || b.trigger) return a.body || b.body;
        return (a.body && !a.body->isKinematic_) || (b.body && !b.body->isKinematic_);
    }

    // Bullet's default pools hold 4,096 contact manifolds and 4,096 pair algorithms, laid out
    // when the world is made; a level keeps a few dozen of each alive (the car's pairs, the
    // bodies near it), and more come from the heap.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration configuration{PoolSizes()};
    btCollisionDispatcher dispatcher{&configuration};
    // A ball on a box (a rock on the road, on a crate's pieces) is met by the closed-form
    // sphere-box test: the general convex one (GJK, then EPA for the depth) costs some twenty
    // times as much for every resting contact, every step.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox;
    btSphereBoxCollisionAlgorithm::CreateFunc boxSphere;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;
    // Stands in for the shape of a body without colliders (it meets nothing).
    btSphereShape placeholder{0.01f};
    Vector3 gravity{0, -9.81f, 0};

    std::vector<Collider*> colliders;  // in no particular order; each knows its slot
    std::vector<Rigidbody*> bodies;    // in the order they joined
    // Colliders to place or re-check at the next sync. While a sync runs, colliders queued
    // behind the one being handled (by id, the order they joined) are handled in the same pass,
    // the others at the next sync.
    struct Queued {
        uint64_t id;  // the collider's id when it was queued: a stale entry no longer matches
        Ref<Collider> collider;
    };
    std::vector<Queued> queue;
    std::vector<Queued> inPass;  // a min-heap by id while a sync runs
    bool syncing = false;
    uint64_t syncingId = 0;
    // Static and trigger objects placed during a sync, added to Bullet together at its end.
    static constexpr size_t kBatchSize = 32;
    static constexpr int kTopDownLeaves = 8;
    bool batching = false;
    std::vector<btCollisionObject*> batch;
    // Components of objects that left for another scene; they follow at the next sync.
    std::vector<Ref<Component>> leaving;
    std::map<PairKey, std::shared_ptr<PairState>> pairs;
    std::vector<ContactEvent> pendingExits;

    Impl() {
        boxSphere.m_swapped = true;
        dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Static pieces are updated by hand when game code moves them.
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_numIterations = 10;
        world.getSolverInfo().m_splitImpulse = 1;
        gravity = Physics::gravity();
        world.setGravity(ToBt(gravity));
    }

    ~Impl() {
        // Components normally leave on their own; whatever is left is taken out so Bullet
        // never points at freed objects.
        for (Rigidbody* rb : bodies)
            if (rb->body_ && rb->inBulletWorld_) world.removeRigidBody(rb->body_.get());
        for (Collider* c : colliders)
            if (c->object_) RemoveObject(*c->object_);
        for (Rigidbody* rb : bodies) {
            rb->inBulletWorld_ = false;
            rb->world_ = nullptr;
        }
        for (Collider* c : colliders) c->world_ = nullptr;
    }

    // A kinematic body that game code left where it was for a whole step (so Bullet has worked
    // its speed out as zero) is put to sleep: the step then spends nothing on it, and Bullet
    // files it with the fixed things. The sync wakes it as soon as it is moved again.
    static void RestIfStill(Rigidbody& rb) {
        btRigidBody* body = rb.body_.get();
        if (!body || !rb.inBulletWorld_ || !rb.canSleep_ || body->getActivationState() != ACTIVE_TAG) return;
        if (++rb.kinematicIdleSteps_ < 2) return;
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setActivationState(ISLAND_SLEEPING);
    }

    // --- Placement ----------------------------------------------------------------------------

    Rigidbody* FindBody(Collider& c, PhysicsWorld* self) {
        for (Transform* t = &c.transform(); t; t = t->parent()) {
            if (auto* rb = t->gameObject().GetComponent<Rigidbody>()) return rb->world_ == self ? rb : nullptr;
        }
        return nullptr;
    }

    void EnsureShape(Collider& c, Vector3 scale) {
        if (c.shape_ && !c.shapeDirty_ && c.shapeScale_ == scale) return;
        BulletPtr<btCollisionShape> fresh = c.BuildShape(scale);
        if (c.object_) {
            c.object_->setCollisionShape(fresh.get());
            if (c.object_->getBroadphaseHandle()) {
                world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(c.object_->getBroadphaseHandle(),
                                                                                     &dispatcher);
            }
        }
        c.shape_ = std::move(fresh);
        c.shapeScale_ = scale;
        c.shapeDirty_ = false;
        c.MarkPlacementDirty();
        if (c.body_) c.body_->compoundDirty_ = true;
    }

    // A collider without a body (a track piece, a trigger) lives in the broadphase only, not in
    // Bullet's list of collision objects: every step walks that list (AABB updates, islands,
    // activation), so a level's static pieces would cost per step however still they stand.
    // Everything Bullet does with them goes through the broadphase: pairs, rays, contact tests.
    // Their AABBs are refreshed by hand when game code moves them (PushOwnPose).
    void AddObject(btCollisionObject& o) {
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        o.setBroadphaseHandle(broadphase.createProxy(lo, hi, o.getCollisionShape()->getShapeType(), &o,
                                                     btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter,
                                                     &dispatcher));
    }

    void RemoveObject(btCollisionObject& o) {
        btBroadphaseProxy* proxy = o.getBroadphaseHandle();
        if (!proxy) return;
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
        broadphase.destroyProxy(proxy, &dispatcher);
        o.setBroadphaseHandle(nullptr);
    }

    void Unplace(Collider& c) {
        if (c.object_) RemoveObject(*c.object_);
        if (c.body_ && c.childIndex_ >= 0) {
            Rigidbody& rb = *c.body_;
            std::erase(rb.children_, &c);
            c.childIndex_ = -1;
            // The compound must stop pointing at this shape now: it may be freed next.
            RebuildCompound(rb);
        }
        c.body_ = nullptr;
        c.childIndex_ = -1;
    }

    void Place(Collider& c, PhysicsWorld* self) {
        Rigidbody* target = FindBody(c, self);
        Unplace(c);
        Pose pose = WorldPose(c.transform());
        EnsureShape(c, pose.scale);
        c.placementDirty_ = false;
        c.queued_ = false;  // the shape it just built asked again; the entry goes stale
        if (target && !c.isTrigger_) {
            c.body_ = target;
            target->children_.push_back(&c);
            target->compoundDirty_ = true;
            c.childIndex_ = static_cast<int>(target->children_.size()) - 1;
            return;
        }
        c.body_ = target;  // a trigger moves with its body but is not part of its shape
        if (!c.object_) c.object_ = BulletPtr<btCollisionObject>(std::make_unique<btCollisionObject>().release());
        btCollisionObject& o = *c.object_;
        o.setCollisionShape(c.shape_.get());
        o.setUserIndex(kColliderObject);
        o.setUserPointer(&c);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o.setCollisionFlags(flags);
        o.setFriction(c.friction_);
        o.setRestitution(c.bounciness_);
        // A trigger riding on a body must look for overlaps even next to sleeping statics.
        o.forceActivationState(c.isTrigger_ && target ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        PushOwnPose(c, pose, true);
        if (batching) {
            batch.push_back(&o);
            return;
        }
        AddObject(o);
        world.updateSingleAabb(&o);
    }

    // Adds the objects placed in one sync. Inserted one by one in the order a map lists its
    // pieces (often along the road), Bullet's tree would grow as deep as the track is long and
    // every insert would walk all of it; so a big batch goes in from the middle out, each half
    // before the quarters, which keeps the tree shallow, and is then rebuilt from the top.
    void AddBatch() {
        if (batch.empty()) return;
        std::vector<btCollisionObject*> objects;
        objects.swap(batch);
        if (objects.size() < kBatchSize) {
            for (btCollisionObject* o : objects) {
                AddObject(*o);
                world.updateSingleAabb(o);
            }
            return;
        }
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
        for (btCollisionObject* o : objects) {
            lo.setMin(o->getWorldTransform().getOrigin());
            hi.setMax(o->getWorldTransform().getOrigin());
        }
        btVector3 extent = hi - lo;
        int axis = extent.maxAxis();
        int second = (axis + 1) % 3, third = (axis + 2) % 3;
        if (extent[third] > extent[second]) std::swap(second, third);
        // Sorted along the longest side; ties (a grid's rows) by the next side, so the order is
        // the same on every run.
        std::stable_sort(objects.begin(), objects.end(), [&](btCollisionObject* a, btCollisionObject* b) {
            const btVector3& pa = a->getWorldTransform().getOrigin();
            const btVector3& pb = b->getWorldTransform().getOrigin();
            if (pa[axis] != pb[axis]) return pa[axis] < pb[axis];
            if (pa[second] != pb[second]) return pa[second] < pb[second];
            return pa[third] < pb[third];
        });
        std::vector<btCollisionObject*> order;
        order.reserve(objects.size());
        std::vector<std::pair<size_t, size_t>> ranges{{0, objects.size()}};
        for (size_t next = 0; next < ranges.size(); ++next) {
            auto [from, to] = ranges[next];
            if (from >= to) continue;
            size_t mid = from + (to - from) / 2;
            order.push_back(objects[mid]);
            ranges.emplace_back(from, mid);
            ranges.emplace_back(mid + 1, to);
        }
        for (btCollisionObject* o : order) {
            AddObject(*o);
            world.updateSingleAabb(o);
        }
        SettleIntoFixedSet(order);
        // Rebuilt from the top down to small groups: Bullet's default merges groups of up to
        // 128 leaves pair by pair, which costs the cube of the group size and was most of the
        // time a level took to load.
        broadphase.m_sets[0].optimizeTopDown(kTopDownLeaves);
        broadphase.m_sets[1].optimizeTopDown(kTopDownLeaves);
        // The fixed tree was just rebuilt from the top: Bullet's own gradual rebalancing of it
        // over the next hundred steps would only redo that work.
        broadphase.m_fixedleft = 0;
    }

    // Bullet moves a proxy that has not moved for a while from its tree of moving things to
    // its tree of fixed things, one insert at a time, newest first: for a batch that is the
    // reverse of the order above, which would build the fixed tree as deep as the track again.
    // Static objects are moved there now, in the balanced order, exactly as Bullet does it.
    void SettleIntoFixedSet(const std::vector<btCollisionObject*>& order) {
        auto unlink = [](btDbvtProxy* item, btDbvtProxy*& list) {
            if (item->links[0])
                item->links[0]->links[1] = item->links[1];
            else
                list = item->links[1];
            if (item->links[1]) item->links[1]->links[0] = item->links[0];
        };
        auto link = [](btDbvtProxy* item, btDbvtProxy*& list) {
            item->links[0] = nullptr;
            item->links[1] = list;
            if (list) list->links[0] = item;
            list = item;
        };
        constexpr int kFixed = btDbvtBroadphase::STAGECOUNT;
        bool moved = false;
        for (btCollisionObject* o : order) {
            if (!(o->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT)) continue;
            if (o->getActivationState() == DISABLE_DEACTIVATION) continue;  // a trigger riding a body
            auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
            if (!proxy || proxy->stage == kFixed) continue;
            unlink(proxy, broadphase.m_stageRoots[proxy->stage]);
            link(proxy, broadphase.m_stageRoots[kFixed]);
            broadphase.m_sets[0].remove(proxy->leaf);
            btDbvtVolume volume = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
            proxy->leaf = broadphase.m_sets[1].insert(volume, proxy);
            proxy->stage = kFixed;
            moved = true;
        }
        if (moved) {
            broadphase.m_fixedleft = broadphase.m_sets[1].m_leaves;
            broadphase.m_needcleanup = true;
        }
    }

    void PushOwnPose(Collider& c, const Pose& pose, bool force) {
        if (!force && pose.position == c.pushedPosition_ && pose.rotation == c.pushedRotation_) return;
        Vector3 center = pose.position + pose.rotation * Vector3::Scale(pose.scale, c.center_);
        c.object_->setWorldTransform(ToBt(center, pose.rotation));
        c.object_->setInterpolationWorldTransform(c.object_->getWorldTransform());
        c.pushedPosition_ = pose.position;
        c.pushedRotation_ = pose.rotation;
        if (c.object_->getBroadphaseHandle()) world.updateSingleAabb(c.object_.get());
    }

    // Pose of a child collider's shape centre relative to its body's object.
    static Pose RelativePose(const Pose& bodyPose, const Collider& c, const Pose& colliderPose) {
        Vector3 center = colliderPose.position + colliderPose.rotation * Vector3::Scale(colliderPose.scale, c.center_);
        Quaternion inv = Quaternion::Inverse(bodyPose.rotation);
        return {inv * (center - bodyPose.position), (inv * colliderPose.rotation).normalized(), colliderPose.scale};
    }

    void RebuildCompound(Rigidbody& rb) {
        if (!rb.compound_) return;
        btCompoundShape& compound = *rb.compound_;
        while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
        Pose bodyPose = WorldPose(rb.transform());
        std::vector<Pose> rel;
        rel.reserve(rb.children_.size());
        Vector3 weighted;
        float volume = 0.0f;
        for (Collider* c : rb.children_) {
            Pose cp = &c->gameObject() == &rb.gameObject() ? bodyPose : WorldPose(c->transform());
            EnsureShape(*c, cp.scale);
            Pose r = RelativePose(bodyPose, *c, cp);
            c->pushedPosition_ = r.position;
            c->pushedRotation_ = r.rotation;
            rel.push_back(r);
            btVector3 lo, hi;
            c->shape_->getAabb(ToBt(r.position, r.rotation), lo, hi);
            btVector3 size = hi - lo;
            float v = std::max(float(size.x() * size.y() * size.z()), 1e-6f);
            weighted += FromBt((lo + hi) * 0.5f) * v;
            volume += v;
        }
        rb.autoCenterOfMass_ = volume > 0.0f ? weighted / volume : Vector3::zero();
        Vector3 com = rb.EffectiveCenterOfMass();
        float friction = 0.0f, bounce = 0.0f;
        for (size_t i = 0; i < rb.children_.size(); ++i) {
            Collider& c = *rb.children_[i];
            compound.addChildShape(ToBt(rel[i].position - com, rel[i].rotation), c.shape_.get());
            c.childIndex_ = static_cast<int>(i);
            friction = std::max(friction, c.friction_);
            bounce = std::max(bounce, c.bounciness_);
        }
        if (rb.children_.empty()) compound.addChildShape(btTransform::getIdentity(), &placeholder);
        compound.recalculateLocalAabb();
        btRigidBody& body = *rb.body_;
        body.setCollisionShape(&compound);
        body.setFriction(rb.children_.empty() ? 0.6f : friction);
        body.setRestitution(bounce);
        btTransform t = ToBt(bodyPose.position + bodyPose.rotation * com, bodyPose.rotation);
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        rb.syncedPosition_ = bodyPose.position;
        rb.syncedRotation_ = bodyPose.rotation;
        rb.ApplyMassProperties();
        // Fast, small bodies sweep a sphere between steps so they cannot pass through thin roads.
        btVector3 lo, hi;
        compound.getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = (hi - lo) * 0.5f;
        float smallest = float(std::min({ext.x(), ext.y(), ext.z()}));
        body.setCcdMotionThreshold(std::max(smallest, 0.01f));
        body.setCcdSweptSphereRadius(std::max(smallest * 0.8f, 0.01f));
        rb.compoundDirty_ = false;
        if (rb.inBulletWorld_) {
            // Re-adding makes Bullet rebuild the body's pairs with the new shape and filter.
            world.removeRigidBody(&body);
            world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            rb.ApplyFlags();
        }
    }

    void AddBodyToBullet(Rigidbody& rb) {
        if (!rb.compound_) rb.compound_ = BulletPtr<btCompoundShape>(std::make_unique<btCompoundShape>(false, 0).release());
        if (!rb.body_) {
            btRigidBody::btRigidBodyConstructionInfo info(btScalar(rb.mass_), nullptr, rb.compound_.get());
            rb.body_ = BulletPtr<btRigidBody>(std::make_unique<btRigidBody>(info).release());
            rb.body_->setUserIndex(kBodyObject);
            rb.body_->setUserPointer(&rb);
        }
        rb.inBulletWorld_ = false;
        RebuildCompound(rb);
        rb.ApplyFlags();
        world.addRigidBody(rb.body_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        rb.inBulletWorld_ = true;
        rb.ApplyFlags();
        if (!rb.isKinematic_) {
            rb.body_->setLinearVelocity(ToBt(rb.heldVelocity_));
            rb.body_->setAngularVelocity(ToBt(rb.heldAngularVelocity_));
            rb.heldVelocity_ = rb.heldAngularVelocity_ = Vector3::zero();
            if (rb.heldForce_ != Vector3::zero()) rb.body_->applyCentralForce(ToBt(rb.heldForce_));
        }
        rb.heldForce_ = Vector3::zero();
    }

    // --- Pairs ----------------------------------------------------------------------------------

    void EndPairs(const Collider& c) {
        for (auto it = pairs.begin(); it != pairs.end();) {
            PairState& st = *it->second;
            if (st.a.unsafe_raw() == &c || st.b.unsafe_raw() == &c) {
                st.live = false;
                if (st.trigger && st.entered) pendingExits.push_back({EventKind::Exit, it->second, {}, {}, {}});
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The colliders riding on a body, in the order they joined the world.
    std::vector<Collider*> CollidersOf(const Rigidbody& rb) const {
        std::vector<Collider*> out;
        for (Collider* c : colliders)
            if (c->body_ == &rb) out.push_back(c);
        std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->id_ < b->id_; });
        return out;
    }

    void EndPairsOfBody(const Rigidbody& rb) {
        for (Collider* c : CollidersOf(rb)) EndPairs(*c);
    }

    static bool LaterId(const Queued& a, const Queued& b) { return a.id > b.id; }

    void Queue(Collider& c) {
        if (c.queued_) return;
        c.queued_ = true;
        if (syncing && c.id_ > syncingId) {
            inPass.push_back({c.id_, Ref<Collider>(&c)});
            std::push_heap(inPass.begin(), inPass.end(), LaterId);
        } else {
            queue.push_back({c.id_, Ref<Collider>(&c)});
        }
    }

    // --- Delivery -------------------------------------------------------------------------------

    template <class Fn>
    static void ToObject(GameObject& go, ContactHook hook, Fn&& fn) {
        // An object whose destroy is pending still lives until the end of the frame and hears
        // the rest of this step's contacts; an inactive one hears nothing.
        if (!go.activeInHierarchy()) return;
        // Only the components that listen; most objects a car touches (road, rails) have none,
        // and a trigger the car sits in reports every step.
        std::vector<Ref<Component>> comps;
        for (const auto& c : go.components())
            if (!c->isBeingRemoved() && c->hearsContact(hook)) comps.emplace_back(c.get());
        for (auto& ref : comps) {
            if (!go.activeInHierarchy()) return;
            if (Component* c = ref.get()) fn(*c);
        }
    }

    // Calls the hook on the side of `self`: its object, and its body's object when that differs.
    template <class Fn>
    static void ToSide(Collider& self, ContactHook hook, Fn&& fn) {
        GameObject& own = self.gameObject();
        Rigidbody* rb = self.body_ ? self.body_ : nullptr;
        GameObject* bodyObject = rb ? &rb->gameObject() : nullptr;
        ToObject(own, hook, fn);
        if (bodyObject && bodyObject != &own) ToObject(*bodyObject, hook, fn);
    }

    static Collision MakeCollision(Collider& other, const std::vector<ContactPoint>& contacts, bool flip,
                                   Vector3 selfVelocity, Vector3 otherVelocity) {
        Collision col;
        col.collider = &other;
        col.gameObject = &other.gameObject();
        col.rigidbody = other.body_;
        col.transform = &other.transform();
        for (const ContactPoint& p : contacts)
            col.contacts.push_back({p.point, flip ? -p.normal : p.normal, p.separation});
        if (!col.contacts.empty()) {
            col.point = col.contacts.front().point;
            col.normal = col.contacts.front().normal;
        }
        col.relativeVelocity = otherVelocity - selfVelocity;
        return col;
    }

    static void Deliver(ContactEvent& ev, bool onlyB = false, bool onlyA = false) {
        PairState& st = *ev.pair;
        Collider* a = st.a.get();
        Collider* b = st.b.get();
        if (!a || !b) return;
        switch (ev.kind) {
            case EventKind::Enter:
                if (!st.live) return;
                st.entered = true;
                if (!onlyB) ToSide(*a, kHearsTriggerEnter, [&](Component& c) { if (Collider* o = st.b.get()) c.OnTriggerEnter(*o); });
                if (!onlyA) ToSide(*b, kHearsTriggerEnter, [&](Component& c) { if (Collider* o = st.a.get()) c.OnTriggerEnter(*o); });
                break;
            case EventKind::Stay:
                if (!st.live || !st.entered) return;
                if (!onlyB) ToSide(*a, kHearsTriggerStay, [&](Component& c) { if (Collider* o = st.b.get()) c.OnTriggerStay(*o); });
                if (!onlyA) ToSide(*b, kHearsTriggerStay, [&](Component& c) { if (Collider* o = st.a.get()) c.OnTriggerStay(*o); });
                break;
            case EventKind::Exit:
                if (!st.entered) return;
                if (!onlyB) ToSide(*a, kHearsTriggerExit, [&](Component& c) { if (Collider* o = st.b.get()) c.OnTriggerExit(*o); });
                if (!onlyA) ToSide(*b, kHearsTriggerExit, [&](Component& c) { if (Collider* o = st.a.get()) c.OnTriggerExit(*o); });
                break;
            case EventKind::CollisionEnter: {
                if (!st.live) return;
                st.entered = true;
                Collision forA = MakeCollision(*b, ev.contacts, false, ev.velocityA, ev.velocityB);
                Collision forB = MakeCollision(*a, ev.contacts, true, ev.velocityB, ev.velocityA);
                if (!onlyB) ToSide(*a, kHearsCollisionEnter, [&](Component& c) { if (st.b.get()) c.OnCollisionEnter(forA); });
                if (!onlyA) ToSide(*b, kHearsCollisionEnter, [&](Component& c) { if (st.a.get()) c.OnCollisionEnter(forB); });
                break;
            }
        }
    }
};

// --- PhysicsWorld ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::For(const GameObject& object) { return object.scene().GetSystem<PhysicsWorld>(); }

btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return impl_->world; }

void PhysicsWorld::AddAction(btActionInterface& action) { impl_->world.addAction(&action); }
void PhysicsWorld::RemoveAction(btActionInterface& action) { impl_->world.removeAction(&action); }

void PhysicsWorld::Add(Collider& c) {
    if (c.world_ == this) return;
    if (c.world_) c.world_->Remove(c);
    c.world_ = this;
    c.id_ = nextId++;
    c.worldSlot_ = impl_->colliders.size();
    impl_->colliders.push_back(&c);
    c.transform().AddWatcher();
    c.MarkPlacementDirty();
}

void PhysicsWorld::Remove(Collider& c) {
    if (c.world_ != this) return;
    impl_->EndPairs(c);
    impl_->Unplace(c);
    c.queued_ = false;  // its entry, if any, goes stale
    c.poseSuspect_ = false;
    // Swapped out of its slot: removing a whole track costs one step per collider.
    auto& list = impl_->colliders;
    if (c.worldSlot_ < list.size() && list[c.worldSlot_] == &c) {
        list[c.worldSlot_] = list.back();
        list[c.worldSlot_]->worldSlot_ = c.worldSlot_;
        list.pop_back();
    }
    c.transform().RemoveWatcher();
    c.world_ = nullptr;
}

void PhysicsWorld::Queue(Collider& c) {
    if (c.world_ == this) impl_->Queue(c);
}

void PhysicsWorld::Add(Rigidbody& rb) {
    if (rb.world_ == this) return;
    if (rb.world_) rb.world_->Remove(rb);
    rb.world_ = this;
    rb.id_ = nextId++;
    rb.compoundDirty_ = true;
    rb.poseSuspect_ = true;
    impl_->bodies.push_back(&rb);
    rb.transform().AddWatcher();
    // Colliders already in place under this body join it.
    for (Collider* c : impl_->colliders)
        if (c->transform().IsChildOf(rb.transform())) c->MarkPlacementDirty();
}

void PhysicsWorld::Remove(Rigidbody& rb) {
    if (rb.world_ != this) return;
    impl_->EndPairsOfBody(rb);
    if (rb.body_ && rb.inBulletWorld_) {
        if (!rb.isKinematic_) {
            rb.heldVelocity_ = FromBt(rb.body_->getLinearVelocity());
            rb.heldAngularVelocity_ = FromBt(rb.body_->getAngularVelocity());
        }
        impl_->world.removeRigidBody(rb.body_.get());
    }
    rb.inBulletWorld_ = false;
    for (Collider* c : impl_->CollidersOf(rb)) {
        if (c->object_) impl_->RemoveObject(*c->object_);
        c->body_ = nullptr;
        c->childIndex_ = -1;
        c->MarkPlacementDirty();
    }
    rb.children_.clear();
    if (rb.compound_)
        while (rb.compound_->getNumChildShapes() > 0)
            rb.compound_->removeChildShapeByIndex(rb.compound_->getNumChildShapes() - 1);
    std::erase(impl_->bodies, &rb);
    rb.transform().RemoveWatcher();
    rb.world_ = nullptr;
}

void PhysicsWorld::Refilter(Rigidbody& rb) {
    if (rb.world_ != this || !rb.inBulletWorld_) return;
    impl_->world.removeRigidBody(rb.body_.get());
    impl_->world.addRigidBody(rb.body_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    rb.ApplyFlags();
}

void PhysicsWorld::Refilter(Collider& c) {
    if (c.world_ != this) return;
    // A collider that turns into a trigger (or back) starts over: exits now, enters anew.
    impl_->EndPairs(c);
    impl_->Unplace(c);
    c.MarkPlacementDirty();
}

void PhysicsWorld::FlushExits(Collider& c) {
    std::vector<ContactEvent> mine;
    auto& pending = impl_->pendingExits;
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->pair->a.unsafe_raw() == &c || it->pair->b.unsafe_raw() == &c) {
            mine.push_back(std::move(*it));
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    // Only the other side hears about it: this collider's own side is going away.
    for (ContactEvent& ev : mine) {
        bool cIsA = ev.pair->a.unsafe_raw() == &c;
        Impl::Deliver(ev, cIsA, !cIsA);
    }
}

void PhysicsWorld::OnObjectDestroyed(GameObject& object) {
    // Colliders and bodies leave through their own hooks; a component that never woke up was
    // never added. Drop anything of this object still registered, for safety.
    for (const auto& comp : object.components()) {
        if (comp->systemTag() == &physics_tags::collider) {
            if (auto* c = static_cast<Collider*>(comp.get()); c->world_ == this) Remove(*c);
        } else if (comp->systemTag() == &physics_tags::body) {
            if (auto* rb = static_cast<Rigidbody*>(comp.get()); rb->world_ == this) Remove(*rb);
        }
    }
}

void PhysicsWorld::OnObjectLeaving(GameObject& object) {
    for (const auto& comp : object.components()) {
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->world_ == this) impl_->leaving.emplace_back(c);
        if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->world_ == this) impl_->leaving.emplace_back(rb);
    }
}

bool PhysicsWorld::Hollow(const btCollisionObject* o) {
    return o && o->getUserIndex() == kBodyObject && static_cast<const Rigidbody*>(o->getUserPointer())->children_.empty();
}

Collider* PhysicsWorld::ColliderFor(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderObject) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObject) {
        const auto* rb = static_cast<const Rigidbody*>(o->getUserPointer());
        if (childIndex >= 0 && childIndex < static_cast<int>(rb->children_.size()))
            return rb->children_[static_cast<size_t>(childIndex)];
        if (rb->children_.size() == 1) return rb->children_.front();
    }
    return nullptr;
}

void PhysicsWorld::Sync() {
    Impl& m = *impl_;
    if (m.syncing) return;
    // Objects that moved to another scene take their colliders and bodies along, bodies first.
    if (!m.leaving.empty()) {
        std::vector<Rigidbody*> bodies;
        std::vector<Collider*> colliders;
        for (auto& ref : m.leaving) {
            Component* comp = ref.get();
            if (auto* rb = dynamic_cast<Rigidbody*>(comp); rb && rb->world_ == this) bodies.push_back(rb);
            if (auto* c = dynamic_cast<Collider*>(comp); c && c->world_ == this) colliders.push_back(c);
        }
        m.leaving.clear();
        std::sort(bodies.begin(), bodies.end(), [](auto* a, auto* b) { return a->id_ < b->id_; });
        std::sort(colliders.begin(), colliders.end(), [](auto* a, auto* b) { return a->id_ < b->id_; });
        for (Rigidbody* rb : bodies)
            if (&rb->gameObject().scene() != &scene_) {
                Remove(*rb);
                PhysicsWorld::For(rb->gameObject()).Add(*rb);
            }
        for (Collider* c : colliders)
            if (&c->gameObject().scene() != &scene_) {
                Remove(*c);
                PhysicsWorld::For(c->gameObject()).Add(*c);
            }
    }

    for (Rigidbody* rb : m.bodies)
        if (!rb->inBulletWorld_) m.AddBodyToBullet(*rb);

    // What game code moved since the last sync: static and trigger colliders get their pose
    // compared, bodies and the bodies of compound colliders are looked at below.
    for (Transform* t : scene_.TakeMovedTransforms()) {
        for (const auto& comp : t->gameObject().components()) {
            const void* tag = comp->systemTag();
            if (tag == &physics_tags::collider) {
                auto* c = static_cast<Collider*>(comp.get());
                if (c->world_ != this) continue;
                if (c->childIndex_ >= 0 && c->body_) {
                    c->body_->poseSuspect_ = true;
                } else {
                    c->poseSuspect_ = true;
                    m.Queue(*c);
                }
            } else if (tag == &physics_tags::body) {
                auto* rb = static_cast<Rigidbody*>(comp.get());
                if (rb->world_ == this) rb->poseSuspect_ = true;
            }
        }
    }

    // Colliders are handled in the order they joined the world, as a scan of them all would.
    m.syncing = true;
    m.batching = true;
    m.inPass.swap(m.queue);
    std::make_heap(m.inPass.begin(), m.inPass.end(), Impl::LaterId);
    while (!m.inPass.empty()) {
        std::pop_heap(m.inPass.begin(), m.inPass.end(), Impl::LaterId);
        Impl::Queued entry = std::move(m.inPass.back());
        m.inPass.pop_back();
        Collider* live = entry.collider.get();
        if (!live || live->world_ != this || live->id_ != entry.id || !live->queued_) continue;
        Collider& c = *live;
        c.queued_ = false;
        m.syncingId = c.id_;
        bool suspect = c.poseSuspect_;
        c.poseSuspect_ = false;
        if (c.placementDirty_) {
            m.Place(c, this);
            continue;
        }
        if (!suspect || c.childIndex_ >= 0 || !c.object_) continue;  // a compound part is checked with its body
        Pose pose = WorldPose(c.transform());
        if (pose.scale != c.shapeScale_) {
            m.EnsureShape(c, pose.scale);
            m.PushOwnPose(c, pose, true);
        } else {
            m.PushOwnPose(c, pose, false);
        }
    }
    m.syncing = false;
    m.batching = false;
    // A freshly built track arrives in one batch and goes into the broadphase at once.
    m.AddBatch();

    for (Rigidbody* rb : m.bodies) {
        if (!rb->poseSuspect_ && !rb->compoundDirty_ && !rb->hasMoveTarget_ && !rb->teleportPending_) continue;
        rb->poseSuspect_ = false;
        Pose pose = WorldPose(rb->transform());
        // Children on other objects that game code moved, or scaled colliders, reshape the body.
        if (!rb->compoundDirty_) {
            for (Collider* c : rb->children_) {
                Pose cp = &c->gameObject() == &rb->gameObject() ? pose : WorldPose(c->transform());
                if (cp.scale != c->shapeScale_) {
                    rb->compoundDirty_ = true;
                    break;
                }
                if (&c->gameObject() == &rb->gameObject()) continue;
                Pose r = Impl::RelativePose(pose, *c, cp);
                if (r.position != c->pushedPosition_ || r.rotation != c->pushedRotation_) {
                    rb->compoundDirty_ = true;
                    break;
                }
            }
        }
        if (rb->compoundDirty_) {
            Vector3 keepVelocity = FromBt(rb->body_->getLinearVelocity());
            Vector3 keepAngular = FromBt(rb->body_->getAngularVelocity());
            m.RebuildCompound(*rb);
            if (!rb->isKinematic_) {
                rb->body_->setLinearVelocity(ToBt(keepVelocity));
                rb->body_->setAngularVelocity(ToBt(keepAngular));
            }
        }
        btRigidBody& body = *rb->body_;
        Vector3 com = rb->EffectiveCenterOfMass();
        if (rb->hasMoveTarget_) {
            rb->transform().set_position(rb->movePosition_);
            rb->transform().set_rotation(rb->moveRotation_);
            rb->hasMoveTarget_ = false;
            pose = WorldPose(rb->transform());
        }
        bool moved = pose.position != rb->syncedPosition_ || pose.rotation != rb->syncedRotation_;
        if (!moved && !rb->teleportPending_) continue;
        btTransform t = ToBt(pose.position + pose.rotation * com, pose.rotation);
        body.setWorldTransform(t);
        // Kinematic bodies get the speed of their move from Bullet (the last pose is kept in the
        // interpolation transform); a teleport or a dynamic body jumps.
        if (!rb->isKinematic_ || rb->teleportPending_) body.setInterpolationWorldTransform(t);
        if (rb->isKinematic_ && rb->teleportPending_) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        rb->teleportPending_ = false;
        rb->syncedPosition_ = pose.position;
        rb->syncedRotation_ = pose.rotation;
        rb->kinematicIdleSteps_ = 0;
        body.activate(true);
        if (body.getBroadphaseHandle()) m.world.updateSingleAabb(&body);
    }
}

void PhysicsWorld::FixedStep(float dt) {
    Impl& m = *impl_;
    if (Physics::gravity() != m.gravity) {
        m.gravity = Physics::gravity();
        m.world.setGravity(ToBt(m.gravity));
        for (Rigidbody* rb : m.bodies) rb->ApplyFlags();
    }
    Sync();
    for (Rigidbody* rb : m.bodies) {
        rb->stepStartVelocity_ = FromBt(rb->body_->getLinearVelocity());
        rb->stepStartAngularVelocity_ = FromBt(rb->body_->getAngularVelocity());
    }

    // One step of exactly dt, no sub-steps and no interpolation: the same input gives the same run.
    m.world.stepSimulation(btScalar(dt), 0, btScalar(dt));
    ++steps_;

    for (Rigidbody* rb : m.bodies) {
        if (rb->isKinematic_) {
            Impl::RestIfStill(*rb);
            continue;
        }
        if (!rb->inBulletWorld_ || !rb->body_->isActive()) continue;
        const btTransform& t = rb->body_->getWorldTransform();
        Quaternion q = FromBt(t.getRotation()).normalized();
        Vector3 p = FromBt(t.getOrigin()) - q * rb->EffectiveCenterOfMass();
        Transform& tr = rb->transform();
        tr.set_position(p);
        tr.set_rotation(q);
        Pose back = WorldPose(tr);
        rb->syncedPosition_ = back.position;
        rb->syncedRotation_ = back.rotation;
    }

    // Who touches whom after this step.
    std::map<PairKey, CurrentPair> current;
    int manifolds = m.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* man = m.dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        for (int j = 0; j < man->getNumContacts(); ++j) {
            const btManifoldPoint& pt = man->getContactPoint(j);
            Collider* c0 = ColliderFor(o0, pt.m_index0);
            Collider* c1 = ColliderFor(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->isTrigger_ || c1->isTrigger_;
            float dist = float(pt.getDistance());
            if (trigger ? dist > 0.0f : dist > kContactOffset) continue;
            Vector3 normal = FromBt(pt.m_normalWorldOnB);  // points towards c0
            if (c0->id_ > c1->id_) {
                std::swap(c0, c1);
                normal = -normal;
            }
            CurrentPair& cp = current[{c0->id_, c1->id_}];
            cp.a = c0;
            cp.b = c1;
            cp.trigger = trigger;
            cp.contacts.push_back({FromBt(pt.getPositionWorldOnB()), normal, dist});
        }
    }

    std::vector<ContactEvent> events;
    events.swap(m.pendingExits);
    std::map<PairKey, std::shared_ptr<PairState>> next;
    for (auto& [key, cp] : current) {
        auto it = m.pairs.find(key);
        if (it != m.pairs.end() && it->second->trigger == cp.trigger) {
            next.emplace(key, it->second);
            if (cp.trigger) events.push_back({EventKind::Stay, it->second, {}, {}, {}});
            m.pairs.erase(it);
            continue;
        }
        auto st = std::make_shared<PairState>();
        st->a = Ref<Collider>(cp.a);
        st->b = Ref<Collider>(cp.b);
        st->trigger = cp.trigger;
        next.emplace(key, st);
        ContactEvent ev{cp.trigger ? EventKind::Enter : EventKind::CollisionEnter, st, {}, {}, {}};
        if (!cp.trigger) {
            Vector3 point = cp.contacts.front().point;
            auto vel = [&](Collider* c) {
                Rigidbody* rb = c->body_;
                if (!rb || !rb->body_) return Vector3::zero();
                return PointVelocity(rb, rb->body_.get(), rb->stepStartVelocity_, rb->stepStartAngularVelocity_, point);
            };
            ev.velocityA = vel(cp.a);
            ev.velocityB = vel(cp.b);
            ev.contacts = std::move(cp.contacts);
        }
        events.push_back(std::move(ev));
    }
    for (auto& [key, st] : m.pairs) {
        st->live = false;
        if (st->trigger) events.push_back({EventKind::Exit, st, {}, {}, {}});
    }
    m.pairs.swap(next);

    // Delivered from the snapshot: callbacks may destroy or disable anything.
    for (ContactEvent& ev : events) Impl::Deliver(ev);
}

// --- Queries -----------------------------------------------------------------------------------

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const PhysicsWorld& w, uint32_t mask, bool triggers,
                const btCollisionObject* ignore)
        : ClosestRayResultCallback(from, to), world(w), layerMask(mask), hitTriggers(triggers), ignored(ignore) {
        // The default ray test against boxes loses precision on big road pieces.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == ignored) return false;
        if (!hitTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        // A body without colliders of its own (one that only carries a trigger) has nothing to
        // hit; its stand-in shape would still cost a convex cast.
        if (PhysicsWorld::Hollow(o)) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world.ColliderFor(r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        if (!(layerMask & (1u << (c->gameObject().layer & 31)))) return m_closestHitFraction;
        hitChild = child;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    const PhysicsWorld& world;
    uint32_t layerMask;
    bool hitTriggers;
    const btCollisionObject* ignored;
    int hitChild = -1;
};
}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask,
                           bool hitTriggers, const btCollisionObject* ignore) {
    Vector3 dir = direction.normalized();
    if (dir == Vector3::zero() || !(maxDistance > 0.0f)) return false;
    Sync();
    // An endless ray is cut at a distance far beyond any track.
    float length = std::isfinite(maxDistance) ? maxDistance : 1e5f;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayCallback cb(from, to, *this, layerMask, hitTriggers, ignore);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    hit.collider = ColliderFor(cb.m_collisionObject, cb.hitChild);
    hit.rigidbody = hit.collider ? hit.collider->body_ : nullptr;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    hit.distance = float(cb.m_closestHitFraction) * length;
    return hit.collider != nullptr;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, uint32_t layerMask, bool hitTriggers) {
    Sync();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(ToBt(center, Quaternion::identity()));
    struct Callback : btCollisionWorld::ContactResultCallback {
        const PhysicsWorld* world = nullptr;
        const btCollisionObject* probe = nullptr;
        std::vector<Collider*> found;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
            int index = other == w1 ? index1 : index0;
            (void)cp;
            if (Collider* c = world->ColliderFor(other->getCollisionObject(), index))
                if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
            return 0;
        }
    } cb;
    cb.world = this;
    cb.probe = &probe;
    impl_->world.contactTest(&probe, cb);
    std::vector<Collider*> out;
    for (Collider* c : cb.found) {
        if (c->isTrigger_ && !hitTriggers) continue;
        if (!(layerMask & (1u << (c->gameObject().layer & 31)))) continue;
        out.push_back(c);
    }
    return out;
}

}  // namespace engine
