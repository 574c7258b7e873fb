/*
 * Moves the camera each frame on a circle around the target, from an angle and a height that glide
 * towards targets set by the first finger. FocusObject suspends that orbit by clearing
 * standartMode and flies the camera with tweens; CameraRelease flies it back and restores the flag
 * on arrival. The orbit writes the transform every frame, so the two must not run together.
 */
#include "garage/GarageCameraController.h"

#include <cmath>

#include "camera/CameraAspectRatioAdapter.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Tween.h"

using namespace engine;

float GarageCameraController::DefaultFieldOfView() const {
    if (auto* adapter = GetComponent<CameraAspectRatioAdapter>()) return adapter->defaultFieldOfView;
    return 60.0f;
}

void GarageCameraController::OnEnable() {
    if (!garageCamera) garageCamera = GetComponent<Camera>();
    xPhase = xPhaseTarget = kStartPhase;
    yPhase = yPhaseTarget = kStartHeight;
    if (Camera* cam = garageCamera.get()) cam->fieldOfView = DefaultFieldOfView() + kOpeningExtraFov;
    Input::multiTouchEnabled = false;
    StartSequence(OpeningZoom());
}

// Multi-touch is only off for the orbit; the level's controls take several fingers at once.
void GarageCameraController::OnDisable() { Input::multiTouchEnabled = true; }

Sequence GarageCameraController::OpeningZoom() {
    co_await Wait(0.01f);
    Camera* cam = garageCamera.get();
    if (!cam) co_return;
    // This is where the zoom ends: with the fallback of 60 the view opens at 105 degrees and
    // narrows to 60.
    const float wide = DefaultFieldOfView();
    cam->fieldOfView = wide + kOpeningExtraFov;
    co_await Wait(2.0f);
    Ref<Camera> camRef = cam;
    Tweens::Float([camRef] { return camRef ? camRef->fieldOfView : 0.0f; },
                  [camRef](float v) {
                      if (camRef) camRef->fieldOfView = v;
                  },
                  wide, 1.0f, cam);
}

void GarageCameraController::LateUpdate() {
    if (locked || !standartMode) return;
    Transform* t = target.get();
    if (!t) return;
    if (Input::touchCount() > 0) {
        const Touch& touch = Input::GetTouch(0);
        const Vector3 at(touch.position.x, touch.position.y, 0);
        // A new touch only sets the reference point, so the camera doesn't jump by the distance
        // from the last one.
        if (touch.phase == TouchPhase::Began) lastPos = at;
        if (touch.phase == TouchPhase::Moved) {
            delta = at - lastPos;
            lastPos = at;
        }
    }
    xPhaseTarget += delta.x * xSensitivity;
    // Height is bounded, while the angle may grow freely because sine and cosine wrap it.
    yPhaseTarget = Mathf::Clamp(yPhaseTarget - delta.y * ySensitivity, 0.2f, 2.0f);
    // At 60 frames a second this closes about 3% of the remaining gap per frame.
    const float blend = Mathf::Clamp01(2.0f * Time::deltaTime);
    xPhase = Mathf::Lerp(xPhase, xPhaseTarget, blend);
    yPhase = Mathf::Lerp(yPhase, yPhaseTarget, blend);

    Transform& me = transform();
    me.set_position(t->position() + Vector3(std::sin(xPhase) * radius, yPhase, std::cos(xPhase) * radius));
    me.LookAt(*t);
    // Shifting sideways after LookAt keeps the viewing direction, so the car moves off the centre
    // of the picture.
    me.set_position(me.position() - me.right() * xShift);
    // Used up here, otherwise a resting finger would keep turning the camera.
    delta = Vector3();
}

void GarageCameraController::MoveToTarget(float x) {
    if (!standartMode) return;
    Ref<GarageCameraController> self = this;
    Tweens::Float([self] { return self ? self->xShift : 0.0f; },
                  [self](float v) {
                      if (self) self->xShift = v;
                  },
                  x, 1.0f, this);
}

void GarageCameraController::FocusObject(GameObject& go) {
    Tweens::Kill(&transform());
    // Stops LateUpdate from overwriting the flight; the pose saved next is what CameraRelease
    // returns to.
    standartMode = false;
    lastCameraPosition = transform().position();
    lastCameraRotation = transform().rotation();
    Transform* view = go.transform().Find("View");
    const Vector3 to = view ? view->position() : go.transform().position() + Vector3(0, 2, 4);
    Ref<Transform> me = &transform();
    Ref<GameObject> focus = &go;
    Tweens::Move(transform(), to, 1.0f).OnUpdate([me, focus] {
        if (me && focus) Tweens::LookAt(*me, focus->transform().position(), 0.5f);
    });
}

void GarageCameraController::CameraRelease() {
    Tweens::Kill(&transform());
    Ref<GarageCameraController> self = this;
    Tweens::Rotate(transform(), lastCameraRotation, 0.9f);
    // The orbit resumes only once the move is complete, by which time the shorter rotation has
    // ended too.
    Tweens::Move(transform(), lastCameraPosition, 1.0f).OnComplete([self] {
        if (self) self->standartMode = true;
    });
}
