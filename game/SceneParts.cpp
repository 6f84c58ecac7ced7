/*
 * Builds child objects under a given parent and does the colour arithmetic for them. Both object
 * builders create the child, place it in the parent's local space, attach its components and
 * return it, so a caller can go on adding to it.
 */
#include "game/SceneParts.h"

#include <algorithm>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"

namespace GameContent {

Engine::GameObject* AddMesh(Engine::Transform& parent, const std::string& name, const MeshPart& part) {
    Engine::GameObject* object = Engine::GameObject::Create(name, &parent);
    object->transform().SetLocalPosition(part.position);
    object->transform().SetLocalEulerAngles(part.euler);
    object->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Get({part.type, part.size, 16}), part.color);
    return object;
}

Engine::GameObject* AddBox(Engine::Transform& parent, const std::string& name, Engine::Vector3 position,
                           Engine::Vector3 size, const Engine::Color* color) {
    Engine::GameObject* object = Engine::GameObject::Create(name, &parent);
    object->transform().SetLocalPosition(position);
    object->AddComponent<Engine::BoxCollider>()->SetSize(size);
    // Without a colour the child is only a collider and nothing is drawn.
    if (color != nullptr) {
        object->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Get({Engine::PrimitiveType::Box, size, 16}), *color);
    }
    return object;
}

// The clamp matters for factors above 1: red 0.8 at 1.5 would be 1.2 and is held at 1.
Engine::Color Shade(Engine::Color color, float factor) {
    return {std::clamp(color.r * factor, 0.f, 1.f), std::clamp(color.g * factor, 0.f, 1.f),
            std::clamp(color.b * factor, 0.f, 1.f), color.a};
}

Engine::Color Rgb(int r, int g, int b) {
    return {static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f, static_cast<float>(b) / 255.f, 1.f};
}

}  // namespace GameContent
