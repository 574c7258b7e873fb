#pragma once
// Templates are the game's prefabricated objects ("GameItem/Coin", "Car/Taxi"), registered by
// name as builder functions. Instantiating one builds a fresh tree; its components wake up
// (Awake, OnEnable) once the whole tree exists.

#include <functional>
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace engine {

using TemplateBuilder = std::function<void(GameObject& root)>;

struct Template {
    std::string path;
    TemplateBuilder build;
    // The name of the root object: the last part of the path.
    std::string rootName() const;
};

class Templates {
public:
    static void Register(std::string path, TemplateBuilder builder);
    // Null when nothing is registered under that path; callers log their own message.
    static const Template* Load(std::string_view path);
    static bool Exists(std::string_view path);
    static void Clear();
};

GameObject* Instantiate(const Template& tpl, Transform* parent = nullptr);
// Places the new root at a world position and rotation.
GameObject* Instantiate(const Template& tpl, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

}  // namespace engine
