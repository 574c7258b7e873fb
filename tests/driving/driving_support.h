#pragma once
// A small drive for the driving tests: flat ground, one real car with its light groups, and
// the HUD controls wired into a HUDInput, the way the level scene builds them.

#include <string>
#include <vector>

#include "driving/BrakeButton.h"
#include "driving/CarLights.h"
#include "driving/HUDButton.h"
#include "driving/HUDInput.h"
#include "driving/HUDSteering.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "support/TestWorld.h"
#include "vehicle/VehicleBuilder.h"
#include "vehicle/VehicleController.h"

namespace driving_test {

using namespace engine;

// Writes the next frame's touches the way an input back end does.
inline void TouchFrame(testing_support::TestWorld& world, std::vector<Touch> touches) {
    Engine::inputHook = [touches] { InputWriter::State().touches = touches; };
    world.Frame();
    Engine::inputHook = nullptr;
}

inline Touch Finger(int id, Vector2 position, TouchPhase phase) {
    Touch t;
    t.fingerId = id;
    t.position = position;
    t.phase = phase;
    return t;
}

struct LightGroups {
    GameObject* reverse = nullptr;
    GameObject* brake = nullptr;
    GameObject* front = nullptr;
};

// Groups of two lamps each under the car, all off.
inline CarLights* AddLights(GameObject& car, LightGroups& groups, bool withReverse = true) {
    auto group = [&](const char* name) {
        GameObject* g = GameObject::Create(name, &car.transform());
        GameObject::Create(std::string(name) + " lamp L", &g->transform());
        GameObject::Create(std::string(name) + " lamp R", &g->transform());
        g->SetActive(false);
        return g;
    };
    if (withReverse) groups.reverse = group("Reverse lights");
    groups.brake = group("Brake lights");
    groups.front = group("Front lights");
    auto* lights = car.AddComponent<CarLights>();
    lights->Reserve = groups.reverse;
    lights->Brake = groups.brake;
    lights->Front = groups.front;
    return lights;
}

// A touch control at the bottom of the HUD: picture, UI button, then the HUD behaviour.
template <class T = HUDButton>
T* AddControl(Transform& hud, const char* name, Vector2 anchor, Vector2 position) {
    GameObject* go = CreateUIObject(name, &hud);
    go->GetComponent<RectTransform>()->SetFixed(anchor, {200, 200}, position);
    go->AddComponent<Image>();
    go->AddComponent<Button>();
    return go->AddComponent<T>();
}

class Drive {
public:
    static constexpr Vector2 kGas{1920 - 200, 200};
    static constexpr Vector2 kBrake{1920 - 450, 200};
    static constexpr Vector2 kLeft{200, 200};
    static constexpr Vector2 kRight{450, 200};
    static constexpr Vector2 kNitro{1920 - 200, 450};
    static constexpr Vector2 kWheelCentre{960, 400};

    explicit Drive(testing_support::TestWorld& w) : world(w) {
        // The event system first, so controls see this frame's touches.
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();

        GameObject* ground = GameObject::Create("Road");
        ground->AddComponent<BoxCollider>(Vector3{400, 1, 400}, Vector3{0, -0.5f, 0});

        carObject = GameObject::Create("Car");
        car = &BuildVehicle(*carObject);
        lights = AddLights(*carObject, groups);

        GameObject* hudObject = CreateUIObject("HUD", nullptr);
        hudObject->AddComponent<Canvas>();
        Transform& hud = hudObject->transform();
        gas = AddControl(hud, "Gas", {1, 0}, {-200, 200});
        brake = AddControl<BrakeButton>(hud, "Brake", {1, 0}, {-450, 200});
        left = AddControl(hud, "Left", {0, 0}, {200, 200});
        right = AddControl(hud, "Right", {0, 0}, {450, 200});
        nitro = AddControl(hud, "Nitro", {1, 0}, {-200, 450});

        GameObject* wheelObject = CreateUIObject("Steering wheel", &hud);
        wheelObject->GetComponent<RectTransform>()->SetFixed({0.5f, 0}, {300, 300}, {0, 400});
        wheelObject->AddComponent<Image>();
        wheelObject->AddComponent<CanvasGroup>();
        wheel = wheelObject->AddComponent<HUDSteering>();

        // Created after its controls, so it reads what they decided this frame.
        input = GameObject::Create("HUD input")->AddComponent<HUDInput>();
        input->gasButton = gas;
        input->brakeButton = brake;
        input->leftButton = left;
        input->rightButton = right;
        input->NOSButton = nitro;
        input->steeringWheel = wheel;
    }

    // Lets the car come to rest on its wheels.
    void Settle() { world.Step(1.0f); }

    // Holds the car, level and heading +z, at an exact speed: game time stops, so nothing
    // moves and the speed reads back exactly (thresholds are tested at their edges).
    void Freeze(float speed) {
        Time::timeScale = 0.0f;
        car->ResetVehicle(carObject->transform().position(), {0, 0, 0});
        car->rigidbody()->set_velocity({0, 0, speed});
    }

    bool Lit(GameObject* group) const { return group && group->activeSelf(); }

    testing_support::TestWorld& world;
    GameObject* carObject = nullptr;
    VehicleController* car = nullptr;
    CarLights* lights = nullptr;
    LightGroups groups;
    HUDButton* gas = nullptr;
    BrakeButton* brake = nullptr;
    HUDButton* left = nullptr;
    HUDButton* right = nullptr;
    HUDButton* nitro = nullptr;
    HUDSteering* wheel = nullptr;
    HUDInput* input = nullptr;
};

}  // namespace driving_test
