#pragma once
// Widens the view on squarer screens: 16:9 and wider use minimumFov, 4:3 and narrower nine
// degrees more, shapes in between in proportion. The garage camera reads defaultFieldOfView.

#include "engine/Object.h"
#include "engine/Rendering.h"

class CameraAspectRatioAdapter : public engine::Behaviour {
public:
    static constexpr float kNarrowAspect = 1.3333334f;  // 4:3
    static constexpr float kWideAspect = 1.7777778f;    // 16:9
    static constexpr float kNarrowExtraFov = 9.0f;

    engine::Ref<engine::Camera> _camera;
    float minimumFov = 60.0f;
    float defaultFieldOfView = 60.0f;
    bool autoView = true;

    // The field of view for a screen aspect (width / height).
    float FieldOfViewFor(float aspect) const;

    void OnEnable() override;
    void Update() override;

private:
    bool measured_ = false;
};
