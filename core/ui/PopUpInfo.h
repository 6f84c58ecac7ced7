#pragma once
// PopUpInfo: the kit's information popup (no connection, no advert to show, ...): a body text and a
// close button. CoreUI shows it; a non-empty override text replaces the template's body text.
#include <string>

#include "core/ui/PopUpBase.h"
#include "engine/Object.h"

namespace Engine {
class Text;
}

namespace ZDCore {

/// The information popup. Ownership: owned by its GameObject; refers to its body text weakly.
class PopUpInfo : public PopUpBase {
public:
    /// The text element that shows the body (set by the template).
    void SetBodyTextField(Engine::Text* bodyText);
    /// The body text element, or nullptr.
    Engine::Text* GetBodyTextField() const;
    /// Replaces the body text (nothing without a body text element).
    void SetBodyText(const std::string& text);
    /// The body text shown ("" without a body text element).
    std::string GetBodyText() const;

private:
    Engine::WeakRef<Engine::Text> m_bodyText;
};

}  // namespace ZDCore
