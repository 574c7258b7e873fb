/*
 * Keeps one table from path to builder function and turns an entry into a live object tree: the
 * root is created first, then the builder fills it. Lookups return pointers into that table, so
 * replacing an entry changes what they show and Clear leaves them dangling.
 */
#include "engine/Templates.h"

#include <map>

#include "engine/Runtime.h"

namespace engine {

namespace {
// The transparent comparison lets Load search with a string_view without building a string.
std::map<std::string, Template, std::less<>>& Registry() {
    static std::map<std::string, Template, std::less<>> r;
    return r;
}
}  // namespace

std::string Template::rootName() const {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Templates::Register(std::string path, TemplateBuilder builder) {
    Template t{path, std::move(builder)};
    Registry().insert_or_assign(std::move(path), std::move(t));
}

const Template* Templates::Load(std::string_view path) {
    auto it = Registry().find(path);
    return it == Registry().end() ? nullptr : &it->second;
}

bool Templates::Exists(std::string_view path) { return Load(path) != nullptr; }
void Templates::Clear() { Registry().clear(); }

GameObject* Instantiate(const Template& tpl, Transform* parent) {
    // Held until the builder returns, so components wake with the whole tree in place.
    runtime::BuildScope scope;
    GameObject* root = GameObject::Create(tpl.rootName(), parent);
    if (tpl.build) tpl.build(*root);
    return root;
}

GameObject* Instantiate(const Template& tpl, Vector3 position, Quaternion rotation, Transform* parent) {
    runtime::BuildScope scope;
    GameObject* root = GameObject::Create(tpl.rootName(), parent);
    root->transform().set_position(position);
    root->transform().set_rotation(rotation);
    if (tpl.build) tpl.build(*root);
    return root;
}

}  // namespace engine
