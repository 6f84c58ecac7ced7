#pragma once
// GDPRInterface: the scene's consent configuration — the consent texts and the popup template, found by
// its resource path when the manager asks.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "gdpr/GDPRData.h"
#include "gdpr/GDPRManager.h"

namespace ZDGDPR::GDPR {

/// The consent configuration component. Ownership: owned by its GameObject.
class GDPRInterface : public Engine::Component, public GDPRManager::IDelegate {
public:
    /// The consent texts (none: the popup never shows).
    void SetGDPRData(std::optional<GDPRData> data) { m_data = std::move(data); }
    /// Uses the popup template registered at `resourcePath`.
    void SetGDPRPopUpPath(std::string resourcePath) { m_popUpPath = std::move(resourcePath); }

    std::optional<GDPRData> GetGDPRData() const override { return m_data; }
    /// The template at the configured path, or nullptr (no path, or nothing registered there).
    const Engine::Template* GetGDPRPopUpTemplate() const override;

private:
    std::optional<GDPRData> m_data;
    std::string m_popUpPath;
};

}  // namespace ZDGDPR::GDPR
