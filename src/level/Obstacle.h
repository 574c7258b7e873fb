#pragma once
// Something on the track that wrecks the car on contact.

#include "engine/Object.h"

namespace engine {
struct Template;
}

class Obstacle : public engine::Behaviour {
public:
    // Set by the scene author: the crash effect, a template carrying a particle system.
    const engine::Template* crashCar = nullptr;

    void OnCollisionEnter(const engine::Collision& collision) override;
};
