/*
 * Both records look their template up by path on each call and cache nothing.
 */
#include "gameplay/ObjectData.h"

#include "engine/Resources.h"

const Engine::Template* DroppableData::Template() const { return Engine::Resources::Load(objectTemplate); }

const Engine::Template* SmashableData::Template() const { return Engine::Resources::Load(objectTemplate); }
