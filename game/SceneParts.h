#pragma once
// Small builders shared by the game's scene and template code: a mesh object, a box collider object, colour
// arithmetic. Every call creates children under `parent`; sizes in metres, angles in degrees. Main thread,
// inside a template or scene build.
#include <string>

#include "engine/Math.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Color.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace GameContent {

/// One drawn primitive of a data row: shape, size (Mesh::Get's meaning), colour, local position and Euler angles.
struct MeshPart {
    Engine::PrimitiveType type = Engine::PrimitiveType::Box;  ///< shape
    Engine::Vector3 size = Engine::Vector3::One();           ///< metres, as Mesh::Get reads it
    Engine::Color color = Engine::Color::White();            ///< material colour
    Engine::Vector3 position;                                ///< local position
    Engine::Vector3 euler;                                   ///< local Euler angles, degrees
};

/// A child object `name` drawing `part`.
Engine::GameObject* AddMesh(Engine::Transform& parent, const std::string& name, const MeshPart& part);
/// A child object `name` at `position` with a box collider of `size` (and, with a colour, drawn as a box).
Engine::GameObject* AddBox(Engine::Transform& parent, const std::string& name, Engine::Vector3 position,
                           Engine::Vector3 size, const Engine::Color* color = nullptr);
/// `color` with its red, green and blue scaled by `factor` (alpha kept).
Engine::Color Shade(Engine::Color color, float factor);
/// An opaque colour from 0..255 components.
Engine::Color Rgb(int r, int g, int b);

}  // namespace GameContent
