/*
 * Passes a droppable to the action replay when one of its colliders enters the trigger, and
 * ignores other colliders or a missing replay.
 */
#include "gameplay/staging/RecordTrigger.h"

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "gameplay/Droppable.h"
#include "gameplay/staging/ActionReplay.h"

void RecordTrigger::OnTriggerEnter(Engine::Collider& other) {
    ActionReplay* replay = m_actionReplay.Get();
    if (replay == nullptr) return;
    Droppable* droppable = other.GetComponentInParent<Droppable>();
    if (droppable != nullptr) replay->StartRecording(droppable);
}
