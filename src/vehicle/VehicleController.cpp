#include "vehicle/VehicleController.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Time.h"
#include "physics/BulletMath.h"
#include "physics/Physics.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "vehicle/WheelCollider.h"

namespace engine {

using namespace physics_detail;

namespace {

// Coasting without throttle or brake slows the car by about this much (engine braking and
// rolling resistance together), m/s^2.
constexpr float kCoastDeceleration = 0.8f;
// Below this speed a held brake also cancels the pull of a slope, as tyres gripping at rest do.
constexpr float kBrakeHoldSpeed = 1.0f;
// While all four wheels are off the ground the car is eased towards landing on its wheels:
// its nose follows the flight path and it levels out (gain per radian, damping per rad/s).
constexpr float kAirAlignGain = 9.0f;
constexpr float kAirAlignDamping = 3.0f;
constexpr float kAirborneDelay = 0.15f;
// A tyre counts as skidding past this much slip.
constexpr float kSkidSlip = 0.35f;
// Shares of the top speed at which the gearbox changes up.
constexpr float kGearTops[] = {0.2f, 0.38f, 0.57f, 0.77f, 1.0f};
constexpr int kGearCount = 5;

// Pull of the engine left at a share of its top speed: full at rest, none at the top.
float TorqueCurve(float speedShare) {
    if (speedShare <= 0.0f) return 1.0f;
    return Mathf::Clamp01(1.0f - speedShare * speedShare);
}

}  // namespace

struct VehicleController::Impl {
    // Wheel rays see every solid thing except the car itself and trigger volumes. Boxes (most
    // of a track) are hit exactly, so a wheel rolling over the seam of two road pieces or along
    // a long piece never misses the road; other shapes use Bullet's own ray test.
    struct Raycaster : btVehicleRaycaster {
        btCollisionWorld* world = nullptr;
        const btCollisionObject* chassis = nullptr;

        struct Search : btBroadphaseRayCallback {
            btVector3 from, to;
            const btCollisionObject* self = nullptr;
            btScalar best = 1;
            btVector3 normal;
            const btCollisionObject* hit = nullptr;

            Search(const btVector3& f, const btVector3& t) : from(f), to(t) {
                btVector3 dir = (t - f).normalized();
                for (int i = 0; i < 3; ++i) {
                    m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
                    m_signs[i] = m_rayDirectionInverse[i] < 0;
                }
                m_lambda_max = dir.dot(t - f);
            }

            bool process(const btBroadphaseProxy* proxy) override {
                const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return true;
                // A body that only carries a trigger (the car's own road tester) has no shape to
                // stand on; its stand-in would cost a convex cast for every wheel.
                if (PhysicsWorld::Hollow(o)) return true;
                Test(o, o->getCollisionShape(), o->getWorldTransform());
                return true;
            }

            void Take(const btCollisionObject* o, btScalar fraction, const btVector3& n) {
                if (fraction < best) {
                    best = fraction;
                    normal = n;
                    hit = o;
                }
            }

            void Test(const btCollisionObject* o, const btCollisionShape* shape, const btTransform& t) {
                if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
                    TestBox(o, static_cast<const btBoxShape*>(shape), t);
                } else if (shape->isCompound()) {
                    const auto* compound = static_cast<const btCompoundShape*>(shape);
                    for (int i = 0; i < compound->getNumChildShapes(); ++i)
                        Test(o, compound->getChildShape(i), t * compound->getChildTransform(i));
                } else {
                    btCollisionWorld::ClosestRayResultCallback cb(from, to);
                    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
                    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                                    btTransform(btQuaternion::getIdentity(), to),
                                                    const_cast<btCollisionObject*>(o), shape, t, cb);
                    if (cb.hasHit()) Take(o, cb.m_closestHitFraction, cb.m_hitNormalWorld.normalized());
                }
            }

            // Slab test in the box's own frame.
            void TestBox(const btCollisionObject* o, const btBoxShape* box, const btTransform& t) {
                btTransform inv = t.inverse();
                btVector3 f = inv * from, d = inv * to - f;
                btVector3 h = box->getHalfExtentsWithMargin();
                btScalar enter = 0, exit = 1;
                int axis = -1;
                btScalar side = 0;
                for (int i = 0; i < 3; ++i) {
                    if (btFabs(d[i]) < btScalar(1e-9)) {
                        if (f[i] < -h[i] || f[i] > h[i]) return;
                        continue;
                    }
                    btScalar a = (-h[i] - f[i]) / d[i], b = (h[i] - f[i]) / d[i];
                    btScalar s = -1;
                    if (a > b) {
                        std::swap(a, b);
                        s = 1;
                    }
                    if (a > enter) {
                        enter = a;
                        axis = i;
                        side = s;
                    }
                    exit = std::min(exit, b);
                    if (enter > exit) return;
                }
                btVector3 n;
                if (axis < 0) {
                    // The ray starts inside the box: the wheel is already in the road.
                    n = -(to - from).normalized();
                } else {
                    btVector3 local(0, 0, 0);
                    local[axis] = side;
                    n = t.getBasis() * local;
                }
                Take(o, enter, n);
            }
        };

        // What each wheel's ray hit in this step, in wheel order (the vehicle casts them in turn).
        std::vector<const btCollisionObject*> hits;

        // The broadphase leaves near the car in this step: the four rays of a step lie close
        // together, so the tree is walked once for a box around all of them, not once per ray.
        // The leaves keep the walk's order, and each ray takes those its own walk would have
        // taken, so a ray sees exactly what it saw through the whole tree.
        struct Gather : btDbvt::ICollide {
            std::vector<const btDbvtNode*>* out = nullptr;
            void Process(const btDbvtNode* leaf) override { out->push_back(leaf); }
        };
        std::vector<const btDbvtNode*> near;
        btVector3 nearLo, nearHi;
        bool nearValid = false;

        void GatherNear(const btVector3& lo, const btVector3& hi) {
            nearValid = false;
            auto* tree = dynamic_cast<btDbvtBroadphase*>(world->getBroadphase());
            if (!tree) return;
            near.clear();
            Gather gather;
            gather.out = &near;
            const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
            for (btDbvt& set : tree->m_sets) set.collideTV(set.m_root, box, gather);
            nearLo = lo;
            nearHi = hi;
            nearValid = true;
        }
        void ForgetNear() { nearValid = false; }
        bool InNear(const btVector3& p) const {
            for (int i = 0; i < 3; ++i)
                if (!(p[i] >= nearLo[i] && p[i] <= nearHi[i])) return false;
            return true;
        }

        void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
            Search search(from, to);
            search.self = chassis;
            if (nearValid && InNear(from) && InNear(to)) {
                // The same test as the broadphase's own ray walk, on the same leaves in the same order.
                btVector3 bounds[2];
                for (const btDbvtNode* leaf : near) {
                    bounds[0] = leaf->volume.Mins();
                    bounds[1] = leaf->volume.Maxs();
                    btScalar tmin = 1;
                    if (btRayAabb2(from, search.m_rayDirectionInverse, search.m_signs, bounds, tmin, 0, search.m_lambda_max))
                        search.process(static_cast<const btBroadphaseProxy*>(leaf->data));
                }
            } else {
                world->getBroadphase()->rayTest(from, to, search);
            }
            hits.push_back(search.hit);
            if (!search.hit) return nullptr;
            result.m_hitPointInWorld = from.lerp(to, search.best);
            result.m_hitNormalInWorld = search.normal;
            result.m_distFraction = search.best;
            return const_cast<btCollisionObject*>(search.hit);
        }
    };

    struct Vehicle : btRaycastVehicle {
        Vehicle(const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* raycaster,
                VehicleController& owner)
            : btRaycastVehicle(tuning, chassis, raycaster), rays(*static_cast<Raycaster*>(raycaster)), owner(owner) {}
        void updateAction(btCollisionWorld* world, btScalar step) override {
            btRaycastVehicle::updateAction(world, step);
            owner.ReadWheels();
        }
        void updateVehicle(btScalar step) override {
            raycaster().hits.clear();
            GatherNearWheels();
            btRaycastVehicle::updateVehicle(step);
            raycaster().ForgetNear();
        }
        // A box around where this step's wheel rays will lie (from each spring's top to a wheel
        // radius below its rest length, as Bullet casts them), with room to spare; a ray that
        // still falls outside it walks the whole tree.
        void GatherNearWheels() {
            if (getNumWheels() == 0) return;
            const btTransform& chassisPose = getChassisWorldTransform();
            btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
            for (int i = 0; i < getNumWheels(); ++i) {
                const btWheelInfo& wheel = getWheelInfo(i);
                const btVector3 top = chassisPose * wheel.m_chassisConnectionPointCS;
                const btVector3 bottom = top + (chassisPose.getBasis() * wheel.m_wheelDirectionCS) *
                                                   (wheel.getSuspensionRestLength() + wheel.m_wheelsRadius);
                lo.setMin(top);
                lo.setMin(bottom);
                hi.setMax(top);
                hi.setMax(bottom);
            }
            const btVector3 room(kNearRoom, kNearRoom, kNearRoom);
            raycaster().GatherNear(lo - room, hi + room);
        }
        static constexpr btScalar kNearRoom = 0.5f;
        // Bullet's vehicle grips every surface as if it stood still. A wheel on a moving body
        // (an elevator platform, a loose crate) grips that body instead, so a car parked on a
        // platform travels with it.
        void updateFriction(btScalar step) override {
            const auto& hits = raycaster().hits;
            for (int i = 0; i < getNumWheels() && i < static_cast<int>(hits.size()); ++i) {
                btWheelInfo& wheel = getWheelInfo(i);
                if (!wheel.m_raycastInfo.m_isInContact) continue;
                if (btRigidBody* ground = MovingGround(hits[static_cast<size_t>(i)])) {
                    wheel.m_raycastInfo.m_groundObject = ground;
                    DampAgainstGround(wheel, *ground, step);
                    // A parked car may have fallen asleep; only its rays touch the platform,
                    // so nothing else would wake it when the platform sets off.
                    if (!ground->getLinearVelocity().fuzzyZero() || !ground->getAngularVelocity().fuzzyZero())
                        getRigidBody()->activate(true);
                }
            }
            btRaycastVehicle::updateFriction(step);
        }
        // Bullet's spring damper has already pushed with the chassis' own speed along the
        // spring; on a rising or sinking platform only the speed relative to the platform
        // counts, so the difference is handed back here (before friction reads the load).
        void DampAgainstGround(btWheelInfo& wheel, const btRigidBody& ground, btScalar step) {
            // Bullet's stand-in for a spring lying almost flat: it damps nothing then.
            if (wheel.m_clippedInvContactDotSuspension >= btScalar(9.99)) return;
            const btVector3& point = wheel.m_raycastInfo.m_contactPointWS;
            const btVector3& normal = wheel.m_raycastInfo.m_contactNormalWS;
            const btVector3 groundVelocity = ground.getVelocityInLocalPoint(point - ground.getCenterOfMassPosition());
            const btScalar mass = btScalar(1) / getRigidBody()->getInvMass();
            auto load = [&](btScalar relative) {
                btScalar spring = wheel.m_suspensionStiffness *
                                  (wheel.m_suspensionRestLength1 - wheel.m_raycastInfo.m_suspensionLength) *
                                  wheel.m_clippedInvContactDotSuspension;
                btScalar damping = relative < 0 ? wheel.m_wheelsDampingCompression : wheel.m_wheelsDampingRelaxation;
                return btMax(btScalar(0), (spring - damping * relative) * mass);
            };
            const btScalar relative =
                wheel.m_suspensionRelativeVelocity - normal.dot(groundVelocity) * wheel.m_clippedInvContactDotSuspension;
            const btScalar applied = btMin(wheel.m_wheelsSuspensionForce, wheel.m_maxSuspensionForce);
            const btScalar wanted = load(relative);
            wheel.m_wheelsSuspensionForce = wanted;
            const btScalar change = btMin(wanted, wheel.m_maxSuspensionForce) - applied;
            if (change != btScalar(0))
                getRigidBody()->applyImpulse(normal * change * step, point - getRigidBody()->getCenterOfMassPosition());
        }
        btRigidBody* MovingGround(const btCollisionObject* hit) const {
            auto* body = const_cast<btRigidBody*>(btRigidBody::upcast(hit));
            if (!body || body == getRigidBody()) return nullptr;
            // Kinematic bodies carry the static flag too (they have no mass).
            if (body->isStaticObject() && !body->isKinematicObject()) return nullptr;
            // A car that rides as a child of the platform is carried by its transform; gripping
            // the platform's motion as well would carry it twice.
            if (auto* rb = static_cast<Rigidbody*>(body->getUserPointer());
                rb && body->getUserIndex() == 1 && owner.transform().IsChildOf(rb->transform()))
                return nullptr;
            return body;
        }
        Raycaster& raycaster() { return rays; }
        Raycaster& rays;
        VehicleController& owner;
    };

    Raycaster raycaster;
    std::unique_ptr<Vehicle> vehicle;
    PhysicsWorld* world = nullptr;
    btRigidBody* chassis = nullptr;
    bool actionAdded = false;
    Ref<Rigidbody> rb;
    float airborneTime = 0.0f;
    bool missingBodyLogged = false;

    void AddAction() {
        if (vehicle && world && !actionAdded) {
            world->AddAction(*vehicle);
            actionAdded = true;
        }
    }
    void RemoveAction() {
        if (vehicle && world && actionAdded) world->RemoveAction(*vehicle);
        actionAdded = false;
    }
};

VehicleController::VehicleController() : impl_(std::make_unique<Impl>()) {}

VehicleController::~VehicleController() { ReleaseVehicle(); }

Rigidbody* VehicleController::rigidbody() const {
    if (Rigidbody* rb = impl_->rb.get()) return rb;
    return GetComponent<Rigidbody>();
}

float VehicleController::speed() const {
    Rigidbody* rb = rigidbody();
    if (!rb) return 0.0f;
    return Vector3::Dot(rb->velocity(), rb->rotation() * Vector3::forward());
}

int VehicleController::groundedWheelCount() const {
    return static_cast<int>(std::count_if(wheels_.begin(), wheels_.end(),
                                          [](const WheelCollider* w) { return w->isGrounded(); }));
}

bool VehicleController::allWheelsGrounded() const {
    return !wheels_.empty() && groundedWheelCount() == static_cast<int>(wheels_.size());
}

void VehicleController::Awake() { impl_->rb = GetComponent<Rigidbody>(); }

void VehicleController::OnEnable() {
    driveDirection = 0;
    if (!paused_) impl_->AddAction();
}

void VehicleController::OnDisable() {
    // The wheels stay on the car (springs and tyres keep working); only the driving stops.
    if (Impl::Vehicle* v = impl_->vehicle.get()) {
        for (int i = 0; i < v->getNumWheels(); ++i) {
            v->applyEngineForce(0, i);
            v->setBrake(0, i);
        }
    }
    skidInProgress = false;
    if (!gameObject().activeInHierarchy()) impl_->RemoveAction();
}

void VehicleController::OnDestroy() { ReleaseVehicle(); }

void VehicleController::ReleaseVehicle() {
    impl_->RemoveAction();
    impl_->vehicle.reset();
    impl_->chassis = nullptr;
    impl_->world = nullptr;
}

void VehicleController::RebuildWheels() {
    ReleaseVehicle();
    EnsureVehicle();
}

void VehicleController::EnsureVehicle() {
    Impl& m = *impl_;
    if (!m.rb) m.rb = GetComponent<Rigidbody>();
    Rigidbody* rb = m.rb.get();
    if (!rb) {
        if (!m.missingBodyLogged) Debug::LogError("VehicleController needs a Rigidbody on " + gameObject().name());
        m.missingBodyLogged = true;
        return;
    }
    PhysicsWorld* world = rb->world();
    if (!world) return;
    world->Sync();
    btRigidBody* body = rb->bulletBody();
    if (!body) return;
    if (m.vehicle && m.chassis == body && m.world == world) {
        if (!paused_ && isActiveAndEnabled()) m.AddAction();
        return;
    }
    ReleaseVehicle();
    m.world = world;
    m.chassis = body;
    m.raycaster.world = &world->bullet();
    m.raycaster.chassis = body;
    btRaycastVehicle::btVehicleTuning tuning;
    m.vehicle = std::make_unique<Impl::Vehicle>(tuning, body, &m.raycaster, *this);
    m.vehicle->setCoordinateSystem(0, 1, 2);
    // A car must feel its wheels even when it has stood still for a while.
    rb->set_canSleep(false);

    wheels_ = GetComponentsInChildren<WheelCollider>();
    Vector3 com = rb->centerOfMass();
    const btVector3 down(0, -1, 0);
    // With this axle Bullet's forward is +Z and a positive steering value turns right.
    const btVector3 axle(-1, 0, 0);
    for (WheelCollider* w : wheels_) {
        Vector3 local = transform().InverseTransformPoint(w->transform().position());
        float rest = std::max(w->suspensionDistance, 0.01f);
        Vector3 connection = local + Vector3::up() * rest - com;
        btWheelInfo& info = m.vehicle->addWheel(ToBt(connection), down, axle, rest, std::max(w->radius, 0.05f),
                                                tuning, w->steer);
        // Travel is in centimetres: the full spring length.
        info.m_maxSuspensionTravelCm = rest * 100.0f;
        info.m_maxSuspensionForce = rb->mass() * 9.81f * 8.0f;
        w->grounded_ = false;
    }
    m.vehicle->resetSuspension();
    if (!paused_ && isActiveAndEnabled()) m.AddAction();
}

void VehicleController::FixedUpdate() {
    EnsureVehicle();
    if (!impl_->vehicle || paused_) return;
    float dt = Time::fixedDeltaTime;
    ApplyInputs(dt);
    ApplyNitro();
    UpdateEngineModel(dt);
}

void VehicleController::ApplyInputs(float dt) {
    Impl& m = *impl_;
    Impl::Vehicle& veh = *m.vehicle;
    Rigidbody& rb = *m.rb;
    float t = Mathf::Clamp(throttleInput, -1.0f, 1.0f);
    float b = Mathf::Clamp01(brakeInput);
    float s = Mathf::Clamp(steerInput, -1.0f, 1.0f);
    float h = Mathf::Clamp01(handbrakeInput);
    float v = speed();
    float absV = std::fabs(v);

    steerState_ = Mathf::MoveTowards(steerState_, s, steerSpeed * dt);
    float lock = Mathf::Lerp(maxSteerAngle, highSpeedSteerAngle, absV / std::max(maxSpeed, 1.0f));
    steerAngleDeg_ = steerState_ * lock;

    // Pedals: the brake always wins; a pedal against the direction of travel brakes first and
    // only drives the other way once the car has (nearly) stopped.
    float motorForce = 0.0f;
    float brakeForce = b * maxBrakeForce;
    if (b <= 0.01f) {
        if (t > 0.01f) {
            if (v < -0.5f)
                brakeForce += t * maxBrakeForce;
            else
                motorForce = t * maxMotorForce * TorqueCurve(v / std::max(maxSpeed, 1.0f));
        } else if (t < -0.01f) {
            if (v > 0.5f)
                brakeForce += -t * maxBrakeForce;
            else
                motorForce = t * maxMotorForce * reverseForceRatio * TorqueCurve(-v / std::max(maxReverseSpeed, 1.0f));
        } else {
            brakeForce += rb.mass() * kCoastDeceleration;
        }
    }

    int motors = 0, brakes = 0, handbrakes = 0;
    for (WheelCollider* w : wheels_) {
        motors += w->motor;
        brakes += w->brake;
        handbrakes += w->handbrake;
    }
    for (int i = 0; i < veh.getNumWheels() && i < static_cast<int>(wheels_.size()); ++i) {
        WheelCollider& w = *wheels_[static_cast<size_t>(i)];
        btWheelInfo& info = veh.getWheelInfo(i);
        info.m_suspensionStiffness = w.suspensionStiffness;
        info.m_wheelsDampingCompression = w.dampingCompression;
        info.m_wheelsDampingRelaxation = w.dampingRelaxation;
        info.m_rollInfluence = w.rollInfluence;
        float friction = w.friction;
        // Brakes act as a stopping impulse per step, shared by the braked wheels.
        float impulse = 0.0f;
        if (w.brake && brakes > 0) impulse += brakeForce * dt / float(brakes);
        if (w.handbrake && handbrakes > 0 && h > 0.0f) {
            impulse += h * handbrakeForce * dt / float(handbrakes);
            friction *= Mathf::Lerp(1.0f, 0.6f, h);
        }
        info.m_frictionSlip = friction;
        float engine = (w.motor && motors > 0) ? motorForce / float(motors) : 0.0f;
        // Bullet ignores the brake of a wheel that is being driven.
        if (impulse > 0.0f) engine = 0.0f;
        veh.applyEngineForce(engine, i);
        veh.setBrake(impulse, i);
        veh.setSteeringValue(w.steer ? steerAngleDeg_ * Mathf::Deg2Rad : 0.0f, i);
    }

    int grounded = groundedWheelCount();
    Quaternion rot = rb.rotation();
    Vector3 up = rot * Vector3::up();
    if (grounded > 0) {
        m.airborneTime = 0.0f;
        rb.AddForce(-up * (downforce * v * v));
    } else {
        m.airborneTime += dt;
    }

    float holding = brakeForce + h * handbrakeForce;
    bool pedalHold = b > 0.1f || h > 0.1f;
    if (pedalHold && absV < kBrakeHoldSpeed && grounded >= 2) ApplyBrakeHold(holding);

    if (m.airborneTime > kAirborneDelay && !wheels_.empty()) {
        Vector3 vel = rb.velocity();
        Vector3 desiredUp = Vector3::up();
        if (vel.magnitude() > 3.0f) {
            Vector3 f = vel.normalized();
            Vector3 u = Vector3::up() - f * Vector3::Dot(f, Vector3::up());
            if (u.magnitude() > 0.2f) desiredUp = u.normalized();
        }
        Vector3 error = Vector3::Cross(up, desiredUp);
        Vector3 w = rb.angularVelocity();
        Vector3 alpha = error * kAirAlignGain - w * kAirAlignDamping;
        rb.set_angularVelocity(w + alpha * dt);
    }
}

void VehicleController::ApplyBrakeHold(float brakeShare) {
    Rigidbody& rb = *impl_->rb;
    Vector3 normal;
    for (WheelCollider* w : wheels_)
        if (w->isGrounded()) normal += w->contactNormal();
    normal = normal.normalized();
    if (normal == Vector3::zero()) return;
    Vector3 g = Physics::gravity();
    Vector3 along = g - normal * Vector3::Dot(g, normal);
    Vector3 hold = -along * rb.mass();
    float m = hold.magnitude();
    if (m > brakeShare && m > 0.0f) hold = hold * (brakeShare / m);
    rb.AddForce(hold);
}

void VehicleController::ApplyNitro() {
    if (nitroInput <= 0.0f) return;
    Rigidbody& rb = *impl_->rb;
    Vector3 forward = rb.rotation() * Vector3::forward();
    // A standing car gets a kick first, then every step adds forward speed up to 20 m/s.
    if (rb.velocity().magnitude() < 1.0f) rb.set_velocity(rb.velocity() + forward * 0.35f);
    if (rb.velocity().magnitude() < 20.0f) rb.AddForce(forward * 0.25f, ForceMode::VelocityChange);
}

void VehicleController::UpdateEngineModel(float dt) {
    float v = speed();
    float absV = std::fabs(v);
    float top = std::max(maxSpeed, 1.0f);
    if (v < -0.5f && throttleInput < 0.0f) {
        gear_ = -1;
    } else {
        if (gear_ < 1) gear_ = 1;
        while (gear_ < kGearCount && absV > kGearTops[gear_ - 1] * top * 0.95f) ++gear_;
        while (gear_ > 1 && absV < kGearTops[gear_ - 2] * top * 0.8f) --gear_;
    }
    float bandTop = gear_ < 0 ? std::max(maxReverseSpeed, 1.0f) : kGearTops[gear_ - 1] * top;
    float bandLow = gear_ > 1 ? kGearTops[gear_ - 2] * top * 0.5f : 0.0f;
    float share = Mathf::InverseLerp(bandLow, bandTop, absV);
    float target = kIdleRpm + (kMaxRpm - kIdleRpm) * share;
    // Throttle on a standing or flying car revs the engine freely.
    float pedal = std::fabs(Mathf::Clamp(throttleInput, -1.0f, 1.0f));
    if (absV < 1.0f || groundedWheelCount() == 0) target = std::max(target, kIdleRpm + (kMaxRpm - kIdleRpm) * 0.4f * pedal);
    engineRpm_ = Mathf::MoveTowards(engineRpm_, Mathf::Clamp(target, kIdleRpm, kMaxRpm), 12000.0f * dt);
}

void VehicleController::ReadWheels() {
    Impl& m = *impl_;
    if (!m.vehicle || !m.rb) return;
    Impl::Vehicle& veh = *m.vehicle;
    const btRigidBody* body = m.chassis;
    Quaternion chassisRot = FromBt(body->getWorldTransform().getRotation());
    float dt = Time::fixedDeltaTime;
    bool sliding = false;
    for (int i = 0; i < veh.getNumWheels() && i < static_cast<int>(wheels_.size()); ++i) {
        WheelCollider& w = *wheels_[static_cast<size_t>(i)];
        const btWheelInfo& info = veh.getWheelInfo(i);
        const auto& ray = info.m_raycastInfo;
        w.grounded_ = ray.m_isInContact;
        float rest = info.getSuspensionRestLength();
        w.compression_ = rest > 0 ? Mathf::Clamp01((rest - float(ray.m_suspensionLength)) / rest) : 0.0f;
        w.steerAngleDeg_ = float(info.m_steering) * Mathf::Rad2Deg;
        float spin = std::fmod(float(info.m_rotation) * Mathf::Rad2Deg, 360.0f);
        w.rotationDeg_ = spin < 0 ? spin + 360.0f : spin;
        w.rpm_ = float(info.m_deltaRotation) / dt * 60.0f / (2.0f * Mathf::PI);
        w.contactPoint_ = FromBt(ray.m_contactPointWS);
        w.contactNormal_ = w.grounded_ ? FromBt(ray.m_contactNormalWS) : Vector3::up();
        if (w.grounded_) {
            Vector3 rel = w.contactPoint_ - FromBt(body->getCenterOfMassPosition());
            Vector3 pv = FromBt(body->getLinearVelocity()) + Vector3::Cross(FromBt(body->getAngularVelocity()), rel);
            Vector3 side = chassisRot * Quaternion::Euler(0, w.steerAngleDeg_, 0) * Vector3::right();
            float lateral = std::fabs(Vector3::Dot(pv, side));
            w.slip_ = std::max(1.0f - float(info.m_skidInfo), Mathf::Clamp01((lateral - 1.0f) / 4.0f));
            if (w.slip_ > kSkidSlip) sliding = true;
        } else {
            w.slip_ = 0.0f;
        }
        // Where the ray of this step put the wheel (Bullet's own wheel transform is a step behind).
        w.worldPosition_ = FromBt(ray.m_hardPointWS + ray.m_wheelDirectionWS * ray.m_suspensionLength);
        w.worldRotation_ = (chassisRot * Quaternion::Euler(w.rotationDeg_, w.steerAngleDeg_, 0)).normalized();
        w.hasPose_ = true;
    }
    skidInProgress = skidEnabled && sliding;
}

void VehicleController::LateUpdate() { PoseVisuals(); }

void VehicleController::PoseVisuals() {
    for (WheelCollider* w : wheels_) {
        Transform* visual = w->visual.get();
        if (!visual || !w->hasPose_) continue;
        visual->set_position(w->worldPosition_);
        visual->set_rotation(w->worldRotation_);
    }
}

void VehicleController::set_paused(bool pause) {
    if (paused_ == pause) return;
    paused_ = pause;
    Rigidbody* rb = rigidbody();
    if (pause) {
        // Frozen in place: the body holds still (keeping its motion for later) and the wheels
        // stop turning.
        if (rb && !rb->isKinematic()) {
            rb->set_isKinematic(true);
            pauseMadeKinematic_ = true;
        }
        impl_->RemoveAction();
    } else {
        if (rb && pauseMadeKinematic_) rb->set_isKinematic(false);
        pauseMadeKinematic_ = false;
        if (isActiveAndEnabled()) impl_->AddAction();
    }
}

void VehicleController::ResetVehicle(Vector3 position, Vector3 eulerAngles) {
    Rigidbody* rb = rigidbody();
    if (!rb) {
        transform().set_position(position);
        transform().set_eulerAngles(eulerAngles);
        return;
    }
    rb->Teleport(position, Quaternion::Euler(eulerAngles));
    rb->ClearMotion();
    steerState_ = 0.0f;
    steerAngleDeg_ = 0.0f;
    gear_ = 1;
    engineRpm_ = kIdleRpm;
    skidInProgress = false;
    impl_->airborneTime = 0.0f;
    if (Impl::Vehicle* veh = impl_->vehicle.get()) {
        veh->resetSuspension();
        for (int i = 0; i < veh->getNumWheels(); ++i) {
            btWheelInfo& info = veh->getWheelInfo(i);
            info.m_rotation = 0;
            info.m_deltaRotation = 0;
            info.m_engineForce = 0;
            info.m_brake = 0;
            info.m_steering = 0;
            info.m_raycastInfo.m_isInContact = false;
        }
        for (WheelCollider* w : wheels_) {
            w->grounded_ = false;
            w->compression_ = 0.0f;
            w->rotationDeg_ = 0.0f;
            w->steerAngleDeg_ = 0.0f;
            w->rpm_ = 0.0f;
            w->slip_ = 0.0f;
        }
        for (int i = 0; i < veh->getNumWheels(); ++i) veh->updateWheelTransform(i, false);
        ReadWheels();
    }
}

}  // namespace engine
