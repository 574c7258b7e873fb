#pragma once
// Hazards the car meets on the road: boost pads, falling rocks and breakable crates and
// barriers. Each reacts to contacts only and keeps its state for the current level run.

#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Rendering.h"

namespace engine {
class BoxCollider;
class Collider;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

// A boost pad: anything with a body that drives onto it is shoved forward along its own axis.
class Accelerator : public engine::Behaviour {
public:
    static constexpr float kPush = 2400.0f;  // newton-seconds along the body's forward
    void OnTriggerEnter(engine::Collider& other) override;
};

// Rocks held up on the cliff above the road; the car passing under lets them fall.
class RockFall : public engine::Behaviour {
public:
    static constexpr float kMaxDelay = 0.05f;
    static constexpr float kHideAfter = 15.0f;
    std::vector<engine::Ref<engine::GameObject>> rocks;

    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Sequence Drop(engine::Ref<engine::GameObject> rock, float delay);
    engine::Sequence HideLater();
};

// A crate or barrier that bursts into its pieces when the car hits it fast enough. The
// pieces fly apart from the point between the crate and the car, stop colliding after
// about 0.75 s, fade out over 2.5 s and are gone 4 s after the hit.
class FragileObject : public engine::Behaviour {
public:
    engine::Ref<engine::BoxCollider> Shell;  // optional solid outer box
    float Durability = 5.0f;                 // impact speed (m/s) that breaks it
    // Given to the pieces when broken (optional); its alpha is driven by the fade.
    bool hasBrokenMat = false;
    engine::Material BrokenMat;
    std::vector<engine::Ref<engine::ParticleSystem>> ParticleSystems;  // entries may be absent
    std::vector<engine::Ref<engine::GameObject>> WillBeHiddenObjects;

    engine::Ref<engine::BoxCollider> mCollider;
    std::vector<engine::Ref<engine::Rigidbody>> mChildRigidBodies;
    std::vector<engine::Ref<engine::Collider>> mChildColliders;
    std::vector<engine::Ref<engine::MeshRenderer>> mChildRenderers;
    engine::Vector3 mHitVelocity;
    engine::Ref<engine::Collider> mOtherObject;
    bool mIsBroken = false;
    float mAlpha = 1.0f;

    static constexpr float kScatterForce = 500.0f;
    static constexpr float kScatterRadius = 30.0f;
    static constexpr float kHideAfter = 4.0f;
    static constexpr float kFadeRate = 0.4f;
    static constexpr float kLoosePieceMass = 15.0f;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void LoosenPieces();
    void LetPiecesDrift();
    engine::Sequence Scatter();
    bool collidersOff_ = false;
    // Pieces that no longer collide fall on their own, with the motion their bodies had.
    struct Drift {
        engine::Ref<engine::Rigidbody> body;
        engine::Vector3 velocity;
        engine::Vector3 spin;  // radians per second, world axes
    };
    std::vector<Drift> drifting_;
};
