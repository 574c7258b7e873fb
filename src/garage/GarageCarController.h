#pragma once
// The turntable under the garage car: it turns slowly by itself, follows a drag with the
// finger (or the mouse) and, let go, keeps spinning the way it was dragged, slowing down to
// its idle speed. A pointer over the menu's buttons leaves it alone.

#include "engine/Math.h"
#include "engine/Object.h"

class GarageCarController : public engine::Behaviour {
public:
    float MinSpeed = 0.5f;   // degrees per frame
    float MaxSpeed = 10.0f;  // degrees per frame
    float Friction = 0.08f;  // speed lost per frame
    bool AutoRotate = true;

    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

    float speed() const { return _speed; }
    int direction() const { return _direction; }

private:
    void Turn(float degrees);

    engine::Vector3 _downPoint;
    bool _rotate = true;
    float _speed = 0.5f;
    int _direction = 1;
};
