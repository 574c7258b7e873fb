/*
 * Three hazards that act on trigger contact. The pad pushes at once, while the rocks are released
 * and later hidden by timed sequences. The breakable object has stages: Awake gathers its parts, a
 * hard enough hit frees them, Scatter blows them apart at the end of the frame and hides the whole
 * after a wait, and Update meanwhile fades them and takes over their motion from the physics. The
 * list of bodies links these stages, so pieces given a body late must join it before the others
 * use it.
 */
#include "track/Hazards.h"

#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "level/PlayerContact.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "track/HazardLinks.h"

using namespace engine;

// --- Accelerator ---------------------------------------------------------------------------------

void Accelerator::OnTriggerEnter(Collider& other) {
    // Any body at all: a rock or a crate piece rolling onto the pad is shoved as well.
    Transform* root = other.transform().root();
    if (!root) return;
    // Only a body on the topmost object is pushed. As an impulse, the gain depends on mass: 2400
    // on a 1200 kg car adds 2 m/s.
    if (auto* rb = root->gameObject().GetComponent<Rigidbody>()) rb->AddRelativeForce({0, 0, kPush}, ForceMode::Impulse);
}

// --- RockFall ------------------------------------------------------------------------------------

void RockFall::OnTriggerEnter(Collider& other) {
    if (!IsPlayer(other)) return;
    for (const Ref<GameObject>& rock : rocks) {
        if (!rock) continue;
        // Each rock draws its own delay, so they do not all let go at the same moment.
        StartSequence(Drop(rock, Random::Range(0.0f, kMaxDelay)));
    }
    StartSequence(HideLater());
}

// The reference is taken by value because the sequence outlives the loop that started it, and it
// is tested after the wait since the rock may be gone.
Sequence RockFall::Drop(Ref<GameObject> rock, float delay) {
    co_await Wait(delay);
    GameObject* go = rock.get();
    if (!go) co_return;
    if (auto* rb = go->GetComponent<Rigidbody>()) {
        rb->set_isKinematic(false);
        rb->WakeUp();
    } else {
        Debug::LogWarning("RockFall on " + name() + ": the rock " + go->name() + " has no rigid body and cannot fall");
    }
}

Sequence RockFall::HideLater() {
    co_await Wait(kHideAfter);
    for (const Ref<GameObject>& rock : rocks)
        if (GameObject* go = rock.get()) go->SetActive(false);
}

// --- FragileObject -------------------------------------------------------------------------------

void FragileObject::Awake() {
    // The object's own box and the shell stay out of the piece list: they are switched off at the
    // moment of breaking, the pieces' colliders only later in the fade.
    mCollider = GetComponent<BoxCollider>();
    for (Rigidbody* rb : GetComponentsInChildren<Rigidbody>(true)) mChildRigidBodies.push_back(rb);
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        if (c != mCollider.get() && c != Shell.get()) mChildColliders.push_back(c);
    for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>(true)) mChildRenderers.push_back(r);
}

void FragileObject::OnTriggerEnter(Collider& other) {
    // A second collider of the same car arriving in the same step finds the crate broken.
    if (mIsBroken || !IsPlayer(other)) return;
    Rigidbody* body = nullptr;
    // The touching collider may sit deep inside the car, so the search climbs to the nearest
    // object with a body.
    for (Transform* t = &other.transform(); t && !body; t = t->parent()) body = t->gameObject().GetComponent<Rigidbody>();
    if (!body) return;
    mHitVelocity = body->velocity();
    // At the default of 5, a touch at 4.9 m/s leaves the crate whole and a later, faster one can
    // still break it.
    if (mHitVelocity.magnitude() < Durability) return;

    HazardAudio::Breakbox();
    if (BoxCollider* shell = Shell.get()) shell->set_enabled(false);
    if (BoxCollider* own = mCollider.get()) own->set_enabled(false);
    mOtherObject = &other;
    // Must run before the loop below, so that the bodies it adds are freed with the rest.
    LoosenPieces();
    for (const Ref<Rigidbody>& rb : mChildRigidBodies)
        if (Rigidbody* piece = rb.get()) {
            piece->set_isKinematic(false);
            piece->set_useGravity(true);
            piece->WakeUp();
        }
    for (const Ref<MeshRenderer>& r : mChildRenderers)
        if (MeshRenderer* piece = r.get()) {
            if (hasBrokenMat) piece->material = BrokenMat;
            // The pieces fade out: their material blends from here on.
            piece->material.transparent = true;
        }
    for (const Ref<ParticleSystem>& ps : ParticleSystems)
        if (ParticleSystem* p = ps.get()) p->Play();
    for (const Ref<GameObject>& go : WillBeHiddenObjects)
        if (GameObject* g = go.get()) g->SetActive(false);
    StartSequence(Scatter());
    mIsBroken = true;
}

void FragileObject::LoosenPieces() {
    // Pieces built without a body of their own stand as plain scenery until now, which costs
    // the physics nothing; breaking gives each one a body.
    for (const Ref<Collider>& c : mChildColliders) {
        Collider* piece = c.get();
        if (!piece || piece->attachedRigidbody() || piece->isTrigger()) continue;
        if (&piece->gameObject() == &gameObject()) continue;
        auto* body = piece->gameObject().AddComponent<Rigidbody>();
        body->set_mass(kLoosePieceMass);
        mChildRigidBodies.push_back(body);
    }
}

void FragileObject::LetPiecesDrift() {
    // A piece without colliders meets nothing, so the physics world has nothing left to do for
    // it: its body steps out and the piece falls on as it fades, as the body would have carried it.
    for (const Ref<Rigidbody>& rb : mChildRigidBodies) {
        Rigidbody* body = rb.get();
        // Bodies already switched off or still kinematic are not moved by the physics, so there is
        // no motion to take over.
        if (!body || !body->enabled() || body->isKinematic()) continue;
        const Vector3 velocity = body->velocity();
        const Vector3 spin = body->angularVelocity();
        body->set_enabled(false);
        drifting_.push_back({body, velocity, spin});
    }
}

Sequence FragileObject::Scatter() {
    co_await EndOfFrame();
    // If the other collider has gone, the crate's own position stands in. With the crate at x = 10
    // and the car at x = 6, the blast starts at x = 8.
    Vector3 hitter = mOtherObject ? mOtherObject->transform().position() : transform().position();
    const Vector3 centre = (transform().position() + hitter) * 0.5f;
    for (const Ref<Rigidbody>& rb : mChildRigidBodies)
        if (Rigidbody* piece = rb.get())
            piece->AddExplosionForce(Random::Range(0.9f, 1.2f) * kScatterForce, centre, kScatterRadius);
    co_await Wait(kHideAfter);
    gameObject().SetActive(false);
}

void FragileObject::Update() {
    if (!mIsBroken) return;
    // At 0.4 per second, alpha reaches 0.7 after 0.75 s and 0 after 2.5 s, then runs negative
    // until the object is hidden, hence the clamp below.
    mAlpha -= Time::deltaTime * kFadeRate;
    if (!collidersOff_ && mAlpha > 0.6f && mAlpha < 0.7f) {
        collidersOff_ = true;
        for (const Ref<Collider>& c : mChildColliders)
            if (Collider* piece = c.get()) piece->set_enabled(false);
        LetPiecesDrift();
    }
    const float dt = Time::deltaTime;
    const Vector3 g = Physics::gravity();
    for (Drift& d : drifting_) {
        Rigidbody* body = d.body.get();
        // A body switched on again belongs to the physics; moving it here too would count its
        // motion twice.
        if (!body || body->enabled()) continue;
        d.velocity += g * dt;
        body->set_velocity(d.velocity);
        Transform& t = body->transform();
        t.set_position(t.position() + d.velocity * dt);
        // Radians to degrees: 2 rad/s over 0.02 s is about 2.3 degrees. A piece without spin is
        // skipped, as a zero vector has no axis to turn about.
        const float turn = d.spin.magnitude() * dt * Mathf::Rad2Deg;
        if (turn > 0.0f) t.set_rotation(Quaternion::AngleAxis(turn, d.spin.normalized()) * t.rotation());
    }
    const float alpha = Mathf::Clamp01(mAlpha);
    for (const Ref<MeshRenderer>& r : mChildRenderers)
        if (MeshRenderer* piece = r.get()) piece->material.color.a = alpha;
}
