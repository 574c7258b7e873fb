#pragma once
// Scenery behaviours without any effect on the game: chasing LED strings, colour-pulsing lamps,
// spinning props, hit effects, scenery shown only in the level scene, the blob shadow under a
// car, a tag fixer for car templates and a relay for animation events.
//
// The renderer has one sun and no point lights, so a lamp's light is its own glow: LEDNode
// drives the emission of its material and a point light only when the lamp has one.

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Templates.h"

namespace engine {
class Light;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
class Scene;
class VehicleController;
struct RaycastHit;
}  // namespace engine

enum class LightState : int { INCR = 0, DECR = 1, IDLE = 2 };

// One lamp of an LED chain: a head lights by its own timer, every other lamp follows the
// lamp before it.
class LEDNode : public engine::Behaviour {
public:
    engine::Ref<LEDNode> prevNode;
    bool nextStart = false;
    bool isFirstNode = false;
    bool isPointLightEn = false;
    bool slowProgress = false;
    engine::Ref<engine::Light> pointLight;
    engine::Ref<engine::MeshRenderer> rend;
    float intensity = 0.0f;
    float minIntensity = 0.0f;
    float maxIntensity = 1.0f;
    float onTime = 0.0f;
    float maxOnTime = 1.0f;
    float onTimerSpeed = 2.0f;
    float offTime = 0.0f;
    float maxOffTime = 20.0f;
    float offTimerSpeed = 20.0f;
    LightState lightState = LightState::IDLE;

    void OnEnable() override;
    void Update() override;

private:
    engine::Color baseColor_;
    bool haveBase_ = false;
};

// A lamp whose colour swings between two colours, a second each way.
class LEDColor : public engine::Behaviour {
public:
    engine::Ref<engine::MeshRenderer> render;
    std::string colorParam = "_DiffuseColor";
    engine::Color colorStart = engine::Color::white();
    engine::Color colorEnd = engine::Color::white();
    engine::Color color;
    int colorId = 0;

    void SetColor(engine::Color endValue, float duration, std::function<void()> onCompleted);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Apply();
    engine::Color accumulator_;
};

class Rotate : public engine::Behaviour {
public:
    static constexpr float kDegreesPerSecond = 100.0f;
    engine::Vector3 angle;
    void OnEnable() override;
    void Update() override;
};

class OnHitPlay : public engine::Behaviour {
public:
    engine::Ref<engine::ParticleSystem> OnHitVfx;
    void OnTriggerEnter(engine::Collider& other) override;
};

// Mountain clouds ("dağ bulutları") kept only in the level scene.
class DagBulutuToggler : public engine::Behaviour {
public:
    static constexpr const char* kLevelScene = "LevelScene";
    std::vector<engine::Ref<engine::GameObject>> DagBulutlari;
    void OnEnable() override;
};

class ParticleFogToggler : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> FogParticleSystems;  // entries may be absent
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Show(bool visible);
    int loadedId_ = 0;
    int unloadedId_ = 0;
};

class DecorationBaseSelector : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> DecorationPicker;
};

// A dark patch under the car on whatever it stands over; it grows fainter as the car rises.
class BlobShadow : public engine::Behaviour {
public:
    // The decal object (a flat dark patch); made when the shadow wakes if not given.
    engine::Ref<engine::GameObject> shadow;
    engine::Vector2 size{2.2f, 4.6f};
    float maxHeight = 28.0f;  // beyond this far above the ground the shadow is gone

    void QualityChanged(int quality);
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    bool GroundUnderWheels(engine::Vector3 from, engine::RaycastHit& hit) const;
    engine::Ref<engine::MeshRenderer> decal_;
    std::vector<engine::Ref<engine::MeshRenderer>> cores_;  // the darker middle of the patch
    // The car's own body: the ray looks past it for the ground.
    engine::Ref<engine::Rigidbody> body_;
    engine::Ref<engine::VehicleController> car_;
    bool carLooked_ = false;
    int quality_ = -1;
};

class FixMissingTag : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> BodyTag;
    void OnEnable() override;
};

class TriggerNextAnimation : public engine::Behaviour {
public:
    // An animation event of the level complete popup.
    void PlayNext();
};

// A developer's prop: Space drops a test object somewhere in front of the camera.
class Test : public engine::Behaviour {
public:
    const engine::Template* testObject = nullptr;
    void Update() override;
};

class FairyMeteorAddForceDemo : public engine::Behaviour {
public:
    int strength = 0;
    engine::Vector3 direction;
    engine::Ref<engine::Rigidbody> rgbd;
    void Awake() override;
    void OnEnable() override;

private:
    bool pushed_ = false;
};
