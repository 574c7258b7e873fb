/*
 * Measures the screen shape once, on the first enable, and from then on writes the resulting view
 * angle to the camera at each update while autoView is set.
 */
#include "camera/CameraAspectRatioAdapter.h"

#include <algorithm>

#include "engine/Input.h"

using namespace engine;

float CameraAspectRatioAdapter::FieldOfViewFor(float aspect) const {
    // At 16:10 (1.6) t is 0.6, so the result is minimumFov + 3.6.
    float t = Mathf::InverseLerp(kNarrowAspect, kWideAspect, aspect);
    return minimumFov + kNarrowExtraFov * (1.0f - t);
}

void CameraAspectRatioAdapter::OnEnable() {
    if (measured_) return;
    measured_ = true;
    _camera = GetComponent<Camera>();
    // Without a camera the screen itself gives the shape.
    float aspect = _camera ? _camera->aspect()
                           : static_cast<float>(Input::screenWidth) / static_cast<float>(std::max(1, Input::screenHeight));
    defaultFieldOfView = FieldOfViewFor(aspect);
}

void CameraAspectRatioAdapter::Update() {
    if (autoView)
        if (Camera* cam = _camera.get()) cam->fieldOfView = defaultFieldOfView;
}
