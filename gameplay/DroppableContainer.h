#pragma once
// DroppableContainer: owns the one droppable in the scene, created from the current template as its child.
#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class GameObject;
struct Template;
}  // namespace Engine

/// The droppable's parent. Ownership: owned by its object; the droppable is a child object.
class DroppableContainer : public Engine::Component {
public:
    /// Destroys the current droppable's object (if any), creates `droppableTemplate` as a child, keeps it and
    /// raises DropableCreated with it. Answers the new object (nullptr for a null template).
    Engine::GameObject* SetDroppableTemplate(const Engine::Template* droppableTemplate);
    /// The current droppable's object, or nullptr.
    Engine::GameObject* GetDroppable() const { return m_droppable.Get(); }

private:
    Engine::WeakRef<Engine::GameObject> m_droppable;
};
