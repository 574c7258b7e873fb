#pragma once
// A pair of switches that move one corridor between two places with a walker on board (an
// object named "player" with a character controller). Each switch, once touched, hides itself
// and re-arms the other one.

#include "engine/Object.h"

namespace engine {
class CharacterController;
}

class SwitchMoveCorridor2;

class SwitchMoveCorridor1 : public engine::Behaviour {
public:
    static constexpr engine::Vector3 kCorridorPosition{12.4f, 111.6f, -77.9f};
    bool isTriggered = false;
    engine::Ref<engine::GameObject> corridor;
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> switch2;

    engine::Ref<engine::Transform> corridorTr;
    engine::Ref<engine::Transform> playerTr;
    engine::Ref<engine::CharacterController> charCtrl;
    engine::Ref<SwitchMoveCorridor2> switch2Ref;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

class SwitchMoveCorridor2 : public engine::Behaviour {
public:
    static constexpr engine::Vector3 kCorridorPosition{78.086f, 204.56f, -50.707f};
    static constexpr float kCorridorYaw = -90.0f;
    bool isTriggered = false;
    engine::Ref<engine::GameObject> corridor;
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> switch1;

    engine::Ref<engine::Transform> corridorTr;
    engine::Ref<engine::Transform> playerTr;
    engine::Ref<engine::CharacterController> charCtrl;
    engine::Ref<SwitchMoveCorridor1> switch1Ref;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
