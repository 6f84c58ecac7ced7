#pragma once
// CoreUIInterface: the scene's core UI configuration — the information and force-connection popup
// templates (by resource path; the kit's default popups unless the game names its own) and the canvas
// the UI lives in. Placed on the start-up object and handed to Bootstrap:
//
//   auto* coreUI = bootstrapObject->AddComponent<ZDCore::CoreUIInterface>();
//   coreUI->SetCanvas(contentCanvas);
//   config.coreUIInterface = coreUI;
//
// When it comes alive it registers the kit's default popup templates at the paths that hold none yet,
// so a game that registers its own template at a default path keeps it.
#include <string>

#include "core/CoreUI.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace ZDCore {

/// The core UI configuration component. Ownership: owned by its GameObject; refers to the canvas weakly.
class CoreUIInterface : public Engine::Component, public CoreUI::IDelegate {
public:
    /// Uses the kit's default popup paths.
    CoreUIInterface();

    /// The template at the information popup's path, or nullptr.
    const Engine::Template* GetInfoPopUp() const override;
    /// The template at the force-connection popup's path, or nullptr.
    const Engine::Template* GetForceConnectionPopUp() const override;
    /// The canvas set here, or nullptr.
    Engine::Canvas* GetCanvas() const override;

    /// The information popup's resource path ("" = none).
    void SetInfoPopUpPath(std::string path) { m_infoPopUpPath = std::move(path); }
    /// The force-connection popup's resource path ("" = none: the play gate never blocks).
    void SetForceConnectionPopUpPath(std::string path) { m_forceConnectionPopUpPath = std::move(path); }
    /// The canvas the UI lives in.
    void SetCanvas(Engine::Canvas* canvas);
    /// The information popup's resource path.
    const std::string& GetInfoPopUpPath() const { return m_infoPopUpPath; }
    /// The force-connection popup's resource path.
    const std::string& GetForceConnectionPopUpPath() const { return m_forceConnectionPopUpPath; }

    /// Registers the kit's default popups where nothing is registered yet.
    void Awake() override;

private:
    std::string m_infoPopUpPath;
    std::string m_forceConnectionPopUpPath;
    Engine::WeakRef<Engine::Canvas> m_canvas;
};

}  // namespace ZDCore
