/*
 * Replaces the single droppable: destroys the old object, creates the new one and announces it.
 */
#include "gameplay/DroppableContainer.h"

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "gameplay/GameplayEvents.h"

Engine::GameObject* DroppableContainer::SetDroppableTemplate(const Engine::Template* droppableTemplate) {
    if (Engine::GameObject* old = m_droppable.Get()) Engine::Destroy(old);
    m_droppable.Reset();
    if (droppableTemplate == nullptr) return nullptr;
    Engine::GameObject* droppable = Engine::Instantiate(droppableTemplate, &transform());
    // Stored before the event, so a listener that asks GetDroppable gets the new object.
    m_droppable = droppable;
    GameplayEvents::SendDropableCreatedEvent(droppable);
    return droppable;
}
