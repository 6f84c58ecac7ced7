#pragma once
// PopUpGDPR: the consent popup. Configure fills the title, the paragraphs and the links from the consent
// texts (the first paragraph and link use the template's own texts, later ones copies added to the text
// group), shows the no-thanks choice and the footer only when the settings allow declining, and sends
// "gdpr_popup_shown". The tick enables the OK button; OK stores "agreed" for the text version (now), sends
// it to the backend, and turns the popup into its revoke view (how to revoke consent) that the player then
// closes; no-thanks stores "refused" and closes. Links open only as http(s) addresses. Main thread.
#include <string>
#include <vector>

#include "core/ui/PopUpBase.h"
#include "engine/Object.h"
#include "engine/ui/Color.h"
#include "gdpr/GDPRData.h"

namespace Engine {
class Button;
class GameObject;
class Text;
class Transform;
}  // namespace Engine

namespace ZDGDPR::GDPR {
class GDPRManager;
}

namespace ZDGDPR::UI {

/// The consent popup. Ownership: owned by its object (a root popup); refers to its widgets weakly.
class PopUpGDPR : public ZDCore::PopUpBase {
public:
    /// The template's widgets.
    struct Widgets {
        Engine::Text* title = nullptr;
        Engine::Text* body = nullptr;
        Engine::Text* linkText = nullptr;
        Engine::Button* linkButton = nullptr;
        Engine::Text* footer = nullptr;
        Engine::Transform* textGroup = nullptr;  ///< where extra paragraphs and links are added
        Engine::GameObject* tick = nullptr;
        Engine::Button* okButton = nullptr;
        Engine::Text* okText = nullptr;
        Engine::GameObject* acceptGroup = nullptr;
        Engine::GameObject* revokeGroup = nullptr;
        Engine::GameObject* noThanks = nullptr;
    };
    /// Sets the widgets (template builders).
    void SetWidgets(const Widgets& widgets);

    /// Fills the popup from `data` (see the file comment); `manager` stores and sends the answer.
    void Configure(const GDPR::GDPRData& data, GDPR::GDPRManager* manager);
    /// Toggles the tick; OK is interactable exactly while it shows.
    void OnTickPressed();
    /// OK (true) or no-thanks (false).
    void OnAgreePressed(bool agreed);
    /// A link of the texts.
    void OnLinkPressed(const std::string& link);

    /// True once the player agreed (the revoke view shows).
    bool Agreed() const { return m_agreed; }

private:
    static std::string Localised(const std::string& key);
    bool AllowNoConsent() const;
    void SetOkInteractable(bool interactable);

    Engine::WeakRef<Engine::Text> m_title, m_body, m_linkText, m_footer, m_okText;
    Engine::WeakRef<Engine::Button> m_linkButton, m_okButton;
    Engine::WeakRef<Engine::Transform> m_textGroup;
    Engine::WeakRef<Engine::GameObject> m_tick, m_acceptGroup, m_revokeGroup, m_noThanks;
    std::vector<Engine::WeakRef<Engine::GameObject>> m_copies;  // added paragraphs and links, and the first link
    GDPR::GDPRManager* m_manager = nullptr;
    GDPR::GDPRData m_data;
    Engine::Color m_okTextColour{1.f, 1.f, 1.f, 1.f};
    bool m_agreed = false;
};

}  // namespace ZDGDPR::UI
