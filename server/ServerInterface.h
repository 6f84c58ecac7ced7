#pragma once
// The backend client's scene configuration: the component the game places to answer the backend
// client's hooks (its own record types, the force-upgrade popup's template).
//
// Ownership: owned by its scene object; start-up keeps a pointer for the life of the scene.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Resources.h"
#include "server/Server.h"

namespace ZDServer::Server {

/// Backend configuration component.
class ServerInterface : public Engine::Component, public Server::IDelegate {
public:
    /// Resource path of the force-upgrade popup's template ("" = none).
    std::string forceUpgradePopUpPath;
    /// Registers the game's own record types (none in this game).
    std::function<void()> registerServerObjects;

    void RegisterServerObjects() override {
        if (registerServerObjects) registerServerObjects();
    }
    const Engine::Template* GetForceUpgradePopUp() override {
        return forceUpgradePopUpPath.empty() ? nullptr : Engine::Resources::Load(forceUpgradePopUpPath);
    }
};

}  // namespace ZDServer::Server
