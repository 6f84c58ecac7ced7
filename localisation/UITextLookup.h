#pragma once
// UITextLookup: put it on an object with a Text element and the element shows the localised string of its
// key. The lookup runs when the component comes alive and on every SetText; a key equal to the one looked
// up last time is not looked up again (so setting the same key twice updates the text once).
//
//   auto* label = object->AddComponent<Engine::Text>();
//   object->AddComponent<ZDLocalisation::UITextLookup>("ClapperBoard.Bonus");
//
// Without a localisation service the element keeps its built-in text (and the key counts as not looked
// up, so a later SetText tries again).
//
// Ownership: owned by its object; refers to the Text on the same object and to a delegate it does not own
// (the delegate must outlive the component or be unset). Main thread.
#include <string>

#include "engine/Component.h"

namespace Engine {
class Text;
}

namespace ZDLocalisation {

/// Localises the Text element of its object.
class UITextLookup : public Engine::Component {
public:
    /// Told after the element's text was replaced by a localised string.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        /// The text element now shows the localised string. Main thread.
        virtual void OnTextLocalised() = 0;
    };

    /// A lookup without a key yet.
    UITextLookup() = default;
    /// A lookup of `stringKey` (done when the component comes alive).
    explicit UITextLookup(std::string stringKey) : m_stringKey(std::move(stringKey)) {}

    /// Finds the Text on this object and looks the key up.
    void Awake() override;
    /// Stores `key` and looks it up.
    void SetText(const std::string& key);
    /// Sets (or, with nullptr, clears) the delegate.
    void SetDelegate(IDelegate* iDelegate) { m_delegate = iDelegate; }
    /// The key set on the element.
    const std::string& GetStringKey() const { return m_stringKey; }

private:
    void Lookup();

    std::string m_stringKey;
    std::string m_lastLookedUpKey;
    bool m_lookedUp = false;
    Engine::Text* m_text = nullptr;
    IDelegate* m_delegate = nullptr;
};

}  // namespace ZDLocalisation
