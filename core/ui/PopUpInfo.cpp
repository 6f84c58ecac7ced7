/*
 * Gives access to the popup's body text through a weak reference, so a destroyed text element
 * turns writes into no-ops and reads into an empty string.
 */
#include "core/ui/PopUpInfo.h"

#include "engine/ui/Text.h"

namespace ZDCore {

void PopUpInfo::SetBodyTextField(Engine::Text* bodyText) { m_bodyText = bodyText; }

Engine::Text* PopUpInfo::GetBodyTextField() const { return m_bodyText.Get(); }

void PopUpInfo::SetBodyText(const std::string& text) {
    if (Engine::Text* body = m_bodyText.Get()) body->SetText(text);
}

std::string PopUpInfo::GetBodyText() const {
    const Engine::Text* body = m_bodyText.Get();
    return body ? body->text() : std::string();
}

}  // namespace ZDCore
