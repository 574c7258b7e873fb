/*
 * Attaches the controller component, whose Awake decides whether this copy stays or goes.
 */
#include "core/BootObject.h"

#include "core/GameController.h"
#include "engine/Object.h"

engine::GameObject* BuildBootObject() {
    engine::GameObject* boot = engine::GameObject::Create("GameController");
    boot->AddComponent<GameController>();
    return boot;
}
