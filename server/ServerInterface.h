#pragma once
// The backend client's scene configuration: the component the game places to answer the backend
// client's hooks (its own record types, the force-upgrade popup's template, the client A/B tests).
//
// Ownership: owned by its scene object; start-up keeps a pointer for the life of the scene.
#include <functional>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Resources.h"
#include "server/ClientABTest.h"
#include "server/Server.h"

namespace ZDServer::Server {

/// Backend configuration component.
class ServerInterface : public Engine::Component, public Server::IDelegate {
public:
    /// Resource path of the force-upgrade popup's template ("" = none).
    std::string forceUpgradePopUpPath;
    /// Registers the game's own record types (none in this game).
    std::function<void()> registerServerObjects;
    /// Resource path of the client A/B test definitions ("" = none).
    std::string clientABTestsPath;

    void RegisterServerObjects() override {
        if (registerServerObjects) registerServerObjects();
    }
    const Engine::Template* GetForceUpgradePopUp() override {
        return forceUpgradePopUpPath.empty() ? nullptr : Engine::Resources::Load(forceUpgradePopUpPath);
    }
    /// The client A/B test definitions, read from clientABTestsPath on first use (null when there are none).
    const ClientAB::ClientABTestScriptable* GetClientAB() {
        if (!m_clientABLoaded) {
            m_clientABLoaded = true;
            if (!clientABTestsPath.empty()) m_clientAB = ClientAB::ClientABTestScriptable::Load(clientABTestsPath);
        }
        return m_clientAB ? &*m_clientAB : nullptr;
    }

private:
    std::optional<ClientAB::ClientABTestScriptable> m_clientAB;
    bool m_clientABLoaded = false;
};

}  // namespace ZDServer::Server
