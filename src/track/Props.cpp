#include "track/Props.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelCollider.h"

using namespace engine;

// --- LEDNode -------------------------------------------------------------------------------------

void LEDNode::OnEnable() {
    if (!pointLight) pointLight = GetComponent<Light>();
    if (!rend) rend = GetComponent<MeshRenderer>();
    if (MeshRenderer* r = rend.get(); r && !haveBase_) {
        baseColor_ = r->material.color;
        haveBase_ = true;
    }
}

void LEDNode::Update() {
    const float dt = Time::deltaTime;
    switch (lightState) {
        case LightState::INCR:
            if (!slowProgress) nextStart = true;
            intensity = maxIntensity;
            if (isPointLightEn)
                if (Light* l = pointLight.get()) l->set_enabled(true);
            if (onTime < maxOnTime) {
                onTime += onTimerSpeed * dt;
            } else {
                onTime = 0.0f;
                lightState = LightState::DECR;
            }
            break;
        case LightState::DECR:
            intensity = minIntensity;
            if (isPointLightEn)
                if (Light* l = pointLight.get()) l->set_enabled(false);
            nextStart = slowProgress;
            lightState = LightState::IDLE;
            break;
        case LightState::IDLE:
            if (slowProgress && nextStart) nextStart = false;
            if (LEDNode* prev = prevNode.get()) {
                if (prev->nextStart) lightState = LightState::INCR;
            } else if (isFirstNode) {
                if (offTime < maxOffTime) {
                    offTime += offTimerSpeed * dt;
                } else {
                    offTime = 0.0f;
                    nextStart = true;
                    lightState = LightState::INCR;
                }
            }
            break;
    }
    // The lamp's glow: its own colour brightened by the intensity, in gamma space.
    if (MeshRenderer* r = rend.get()) {
        const float gamma = std::pow(std::max(intensity, 0.0f), 1.0f / 2.2f);
        r->material.emission = Color{baseColor_.r * gamma, baseColor_.g * gamma, baseColor_.b * gamma, 1.0f};
    }
}

// --- LEDColor ------------------------------------------------------------------------------------

void LEDColor::Awake() {
    if (!render) render = GetComponent<MeshRenderer>();
    if (MeshRenderer* r = render.get()) color = colorParam == "_EmissionColor" ? r->material.emission : r->material.color;
}

void LEDColor::Apply() {
    MeshRenderer* r = render.get();
    if (!r) return;
    if (colorParam == "_EmissionColor")
        r->material.emission = color;
    else
        r->material.color = color;
}

void LEDColor::OnEnable() {
    color = colorStart;
    Apply();
    SetColor(colorEnd, 1.0f, nullptr);
}

void LEDColor::SetColor(Color endValue, float duration, std::function<void()> onCompleted) {
    Tweens::Kill(this);
    const Color span{endValue.r - color.r, endValue.g - color.g, endValue.b - color.b, endValue.a - color.a};
    accumulator_ = Color{0, 0, 0, 0};
    Tween t = Tweens::ColorTo([this] { return accumulator_; },
                              [this](Color next) {
                                  color = Color{color.r + next.r - accumulator_.r, color.g + next.g - accumulator_.g,
                                                color.b + next.b - accumulator_.b, color.a + next.a - accumulator_.a};
                                  accumulator_ = next;
                                  Apply();
                              },
                              span, duration, this);
    t.SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    if (onCompleted) t.OnComplete(std::move(onCompleted));
}

void LEDColor::OnDestroy() { Tweens::Kill(this); }

// --- Rotate, OnHitPlay -----------------------------------------------------------------------------

void Rotate::OnEnable() { angle = transform().eulerAngles(); }

void Rotate::Update() {
    angle.y += kDegreesPerSecond * Time::deltaTime;
    transform().set_eulerAngles(angle);
}

void OnHitPlay::OnTriggerEnter(Collider&) {
    if (ParticleSystem* ps = OnHitVfx.get()) ps->Play();
}

// --- Scenery togglers ----------------------------------------------------------------------------

void DagBulutuToggler::OnEnable() {
    if (SceneManager::GetActiveScene().name() == kLevelScene) return;
    for (const Ref<GameObject>& go : DagBulutlari)
        if (GameObject* g = go.get()) g->SetActive(false);
}

void ParticleFogToggler::OnEnable() {
    if (loadedId_ != 0) return;
    // The handlers hold a weak handle: a destroyed toggler never acts, even before OnDestroy.
    Ref<ParticleFogToggler> self = this;
    loadedId_ = SceneManager::sceneLoaded.Add([self](Scene& scene) {
        if (ParticleFogToggler* t = self.get(); t && scene.name() == DagBulutuToggler::kLevelScene) t->Show(true);
    });
    unloadedId_ = SceneManager::sceneUnloaded.Add([self](Scene& scene) {
        if (ParticleFogToggler* t = self.get(); t && scene.name() == DagBulutuToggler::kLevelScene) t->Show(false);
    });
}

void ParticleFogToggler::OnDestroy() {
    if (loadedId_) SceneManager::sceneLoaded.Remove(loadedId_);
    if (unloadedId_) SceneManager::sceneUnloaded.Remove(unloadedId_);
    loadedId_ = unloadedId_ = 0;
}

void ParticleFogToggler::Show(bool visible) {
    for (const Ref<GameObject>& go : FogParticleSystems)
        if (GameObject* g = go.get()) g->SetActive(visible);
}

// --- BlobShadow ------------------------------------------------------------------------------------

void BlobShadow::Awake() {
    if (!shadow) {
        GameObject* go = GameObject::Create("ShadowDecal", &transform());
        Material m;
        m.color = Color{0.0f, 0.0f, 0.0f, 0.55f};
        m.transparent = true;
        m.unlit = true;
        auto* r = go->AddComponent<MeshRenderer>(Mesh::Plane(1.0f, 1.0f), m);
        r->castShadows = false;
        shadow = go;
    }
    decal_ = shadow->GetComponent<MeshRenderer>();
    // Two smaller copies inside the patch darken it towards the middle: a soft edge in three
    // steps instead of a dark mat with a hard rim.
    if (MeshRenderer* outer = decal_.get(); outer && cores_.empty()) {
        for (float scale : {0.75f, 0.5f}) {
            GameObject* core = GameObject::Create("ShadowCore", &shadow->transform());
            core->transform().set_localScale({scale, 1.0f, scale});
            auto* r = core->AddComponent<MeshRenderer>(outer->mesh, outer->material);
            r->castShadows = false;
            cores_.emplace_back(r);
        }
    }
}

void BlobShadow::Start() { body_ = GetComponentInParent<Rigidbody>(); }

bool BlobShadow::GroundUnderWheels(Vector3 from, RaycastHit& hit) const {
    // With every wheel on the ground, the ground under the car is the plane their contacts
    // span: the wheels have just looked for it, so the shadow needs no ray of its own.
    const VehicleController* car = car_.get();
    if (!car || car->wheels().empty()) return false;
    Vector3 point, normal;
    for (const WheelCollider* w : car->wheels()) {
        if (!w || !w->isGrounded()) return false;
        point += w->contactPoint();
        normal += w->contactNormal();
    }
    point = point / static_cast<float>(car->wheels().size());
    normal = normal.normalized();
    // On a wall or upside down the ray knows better.
    if (normal.y < 0.5f) return false;
    const float distance = Vector3::Dot(from - point, normal) / normal.y;
    if (distance < 0.0f || distance > maxHeight) return false;
    hit = RaycastHit{};
    hit.point = from + Vector3::down() * distance;
    hit.normal = normal;
    hit.distance = distance;
    return true;
}

void BlobShadow::QualityChanged(int quality) {
    // HIGH draws the car's shadow from the sun's shadow map; the patch would darken it twice.
    quality_ = quality;
    if (GameObject* s = shadow.get()) s->SetActive(quality < 3);
}

void BlobShadow::LateUpdate() {
    if (engine::RenderSettings::qualityLevel != quality_) QualityChanged(engine::RenderSettings::qualityLevel);
    GameObject* s = shadow.get();
    // Only the picture shows the patch; a headless run saves the ray.
    if (!s || !s->activeSelf() || !Engine::Drawing()) return;
    Transform& owner = transform().parent() ? *transform().parent() : transform();
    // From just above the wheels' feet, below the body, so the car's own colliders are not hit.
    const Vector3 from = owner.position() + owner.up() * 0.1f;
    if (!carLooked_) {
        car_ = owner.gameObject().GetComponent<VehicleController>();
        carLooked_ = true;
    }
    RaycastHit hit;
    const bool found =
        GroundUnderWheels(from, hit) || Physics::RaycastPast(body_.get(), from, Vector3::down(), hit, maxHeight);
    if (MeshRenderer* r = decal_.get()) r->set_enabled(found);
    for (const Ref<MeshRenderer>& core : cores_)
        if (MeshRenderer* r = core.get()) r->set_enabled(found);
    if (!found) return;
    const float height = hit.distance - 0.1f;
    // Fading fast over the first metres of a jump and then slowly, so a high jump still shows
    // where the car will come down.
    float fade = Mathf::Clamp01(1.0f - height / maxHeight);
    fade *= fade;
    Transform& t = s->transform();
    // Flat on the surface, turned with the car, a hair above it so it never flickers into it.
    const Vector3 forward = owner.forward() - hit.normal * Vector3::Dot(owner.forward(), hit.normal);
    t.set_position(hit.point + hit.normal * 0.04f);
    t.set_rotation(Quaternion::LookRotation(forward.sqrMagnitude() > 1e-6f ? forward.normalized() : Vector3::forward(),
                                            hit.normal));
    const float grow = 1.0f + 0.4f * (1.0f - fade);
    t.set_localScale({size.x * grow, 1.0f, size.y * grow});
    // Each layer's share: about 0.3 at the rim and 0.66 in the middle on the ground.
    const float alpha = 0.3f * fade;
    if (MeshRenderer* r = decal_.get()) r->material.color.a = alpha;
    for (const Ref<MeshRenderer>& core : cores_)
        if (MeshRenderer* r = core.get()) r->material.color.a = alpha;
}

// --- FixMissingTag, TriggerNextAnimation -----------------------------------------------------------

void FixMissingTag::OnEnable() {
    if (GameObject* body = BodyTag.get(); body && !body->CompareTag("Player")) body->set_tag("Player");
}

void TriggerNextAnimation::PlayNext() { gameObject().SendMessageUpwards("NextAnimation"); }

// --- Test, FairyMeteorAddForceDemo ---------------------------------------------------------------

void Test::Update() {
    if (!testObject || !Input::GetKeyDown(KeyCode::Space)) return;
    const Vector3 at{static_cast<float>(Random::Range(-20, 20)), static_cast<float>(Random::Range(-15, 15)),
                     static_cast<float>(Random::Range(0, 30))};
    if (GameObject* go = Instantiate(*testObject, at, Quaternion::identity())) Destroy(go, 5.0f);
}

void FairyMeteorAddForceDemo::Awake() {
    if (!rgbd) rgbd = GetComponent<Rigidbody>();
}

void FairyMeteorAddForceDemo::OnEnable() {
    if (pushed_) return;
    pushed_ = true;
    if (Rigidbody* rb = rgbd.get()) rb->AddForce(direction * static_cast<float>(strength));
}
