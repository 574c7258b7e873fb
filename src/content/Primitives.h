#pragma once
// Small helpers the templates are built with: a child object showing a mesh in a colour,
// optionally solid.

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Rendering.h"

namespace content {

engine::Material Paint(engine::Color color);
// A lamp or a glowing marker: lit by itself, not by the sun.
engine::Material Glow(engine::Color color, float strength = 1.0f);

// A child object at a local pose, drawing `mesh`.
engine::GameObject& AddMesh(engine::GameObject& parent, std::string name, std::shared_ptr<const engine::Mesh> mesh,
                            engine::Material material, engine::Vector3 localPosition = {},
                            engine::Quaternion localRotation = engine::Quaternion::identity());

// A box child centred at `center`. With `solid` it also gets a box collider of its size.
engine::GameObject& AddBlock(engine::GameObject& parent, std::string name, engine::Vector3 size,
                             engine::Vector3 center, engine::Material material, bool solid = false);

// A plain child object to group others under.
engine::GameObject& AddGroup(engine::GameObject& parent, std::string name, engine::Vector3 localPosition = {},
                             engine::Quaternion localRotation = engine::Quaternion::identity());

}  // namespace content
