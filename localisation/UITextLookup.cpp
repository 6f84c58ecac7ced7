/*
 * Puts the localised string of a key on a Text element; Awake and SetText both end in Lookup,
 * which does nothing until Awake has found the element.
 */
#include "localisation/UITextLookup.h"

#include "core/Umbrella.h"
#include "engine/ui/Text.h"

namespace ZDLocalisation {

void UITextLookup::Awake() {
    m_text = GetComponent<Engine::Text>();
    Lookup();
}

void UITextLookup::SetText(const std::string& key) {
    m_stringKey = key;
    Lookup();
}

void UITextLookup::Lookup() {
    if (m_text == nullptr) return;
    // The flag is needed because both keys start empty: without it, a first lookup of an empty key
    // would pass as already done.
    if (m_lookedUp && m_stringKey == m_lastLookedUpKey) return;
    auto* localisation = ZDCore::Umbrella::Instance().Localisation();
    if (localisation == nullptr || localisation->GetTextManager() == nullptr) return;
    m_text->SetText(localisation->GetLocalisedString(m_stringKey));
    m_lastLookedUpKey = m_stringKey;
    m_lookedUp = true;
    if (m_delegate) m_delegate->OnTextLocalised();
}

}  // namespace ZDLocalisation
