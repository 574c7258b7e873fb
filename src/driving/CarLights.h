#pragma once
// The car's three light groups: reversing, brake and front lights. A group is an object of the
// car template whose children are the lamps; lit means active.

#include <cstdint>

#include "engine/Object.h"

enum class LIGHTTYPE : std::int32_t { Reserve = 0, Brake = 1, Front = 2 };

class CarLights : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Reserve;
    engine::Ref<engine::GameObject> Brake;
    engine::Ref<engine::GameObject> Front;

    // Every group off, then the chosen group and each of its lamps on or off.
    void Switch(LIGHTTYPE light, bool on);
    // Every group on or off; the lamps keep their own state.
    void SwitchAll(bool enabled);
};
