#include "content/Primitives.h"

#include "physics/Collider.h"

using namespace engine;

namespace content {

Material Paint(Color color) {
    Material m;
    m.color = color;
    return m;
}

Material Glow(Color color, float strength) {
    Material m;
    m.color = color;
    m.emission = Color{color.r * strength, color.g * strength, color.b * strength, 1.0f};
    m.unlit = true;
    return m;
}

GameObject& AddGroup(GameObject& parent, std::string name, Vector3 localPosition, Quaternion localRotation) {
    GameObject* go = GameObject::Create(std::move(name), &parent.transform());
    go->transform().set_localPosition(localPosition);
    go->transform().set_localRotation(localRotation);
    return *go;
}

GameObject& AddMesh(GameObject& parent, std::string name, std::shared_ptr<const Mesh> mesh, Material material,
                    Vector3 localPosition, Quaternion localRotation) {
    GameObject& go = AddGroup(parent, std::move(name), localPosition, localRotation);
    go.AddComponent<MeshRenderer>(std::move(mesh), material);
    return go;
}

GameObject& AddBlock(GameObject& parent, std::string name, Vector3 size, Vector3 center, Material material,
                     bool solid) {
    GameObject& go = AddMesh(parent, std::move(name), Mesh::Box(size), material, center);
    if (solid) go.AddComponent<BoxCollider>(size);
    return go;
}

}  // namespace content
