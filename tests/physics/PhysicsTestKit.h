#pragma once
// Small scene pieces for the physics tests: a component that records every contact callback
// and helpers that make bodies and static pieces.

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "physics/Collider.h"
#include "physics/Collision.h"
#include "physics/Rigidbody.h"

namespace physics_test {

constexpr float kStep = 0.02f;

inline void Steps(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Tick(kStep);
}

// Writes "enter A", "stay A", "exit A", "hit A" for each callback, A being the other object.
struct ContactLog : engine::Component {
    std::vector<std::string> events;
    std::vector<engine::Collision> hits;
    int Count(const std::string& kind) const {
        int n = 0;
        for (const auto& e : events)
            if (e.rfind(kind + " ", 0) == 0) ++n;
        return n;
    }
    void OnTriggerEnter(engine::Collider& other) override { events.push_back("enter " + other.gameObject().name()); }
    void OnTriggerStay(engine::Collider& other) override { events.push_back("stay " + other.gameObject().name()); }
    void OnTriggerExit(engine::Collider& other) override { events.push_back("exit " + other.gameObject().name()); }
    void OnCollisionEnter(const engine::Collision& c) override {
        events.push_back("hit " + c.gameObject->name());
        hits.push_back(c);
    }
};

inline engine::GameObject& StaticBox(const std::string& name, engine::Vector3 position, engine::Vector3 size,
                                     bool trigger = false) {
    auto* go = engine::GameObject::Create(name);
    go->transform().set_position(position);
    go->AddComponent<engine::BoxCollider>(size)->set_isTrigger(trigger);
    return *go;
}

inline engine::Rigidbody& BodyBox(const std::string& name, engine::Vector3 position, engine::Vector3 size,
                                  float mass = 1.0f, bool gravity = true) {
    auto* go = engine::GameObject::Create(name);
    go->transform().set_position(position);
    auto* rb = go->AddComponent<engine::Rigidbody>();
    rb->set_mass(mass);
    rb->set_useGravity(gravity);
    go->AddComponent<engine::BoxCollider>(size);
    return *rb;
}

}  // namespace physics_test
