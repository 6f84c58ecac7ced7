/*
 * Builds the haptics service at start-up: the registered step creates a lasting object, attaches
 * the manager and initialises it, and only then publishes it through the Umbrella.
 */
#include "haptics/HapticsStartUp.h"

#include "core/Bootstrap.h"
#include "core/Umbrella.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "haptics/HapticsManager.h"

namespace ZDHaptics {

void HapticsStartUp::Run(ZDCore::Bootstrap& bootstrap) {
    Engine::GameObject* object = Engine::GameObject::Create(OBJECT_NAME, bootstrap.Level());
    Engine::DontDestroyOnLoad(object);
    HapticsManager* manager = object->AddComponent<HapticsManager>();
    manager->Initialise();
    m_hapticsManager = manager;
    ZDCore::Umbrella::Instance().InitialiseHapticsUmbrella(manager);
}

void AddStartUpSteps(ZDCore::StartUpTable& table) {
    // The table receives a factory, so no step object exists until the lambda is called.
    table.Add({HapticsStartUp::NAME, ZDCore::StartUpPlace::HAPTICS, ZDCore::PausePlace::NONE,
               [] { return std::make_unique<HapticsStartUp>(); }});
}

}  // namespace ZDHaptics
