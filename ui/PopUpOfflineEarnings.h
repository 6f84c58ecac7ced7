#pragma once
// PopUpOfflineEarnings: the welcome-back popup that pays the money earned while the game was closed
// (shown by the upgrade manager at "Prefabs/Popups/PopUpOfflineEarnings"). Configure raises
// OfflineEarningsOpened, marks the popup as showing and starts its earnings buttons; when they finish,
// OnClose clears the mark, raises OfflineEarningsClosed and closes the popup. Main thread.
#include <cstdint>

#include "core/ui/PopUpBase.h"
#include "engine/Object.h"
#include "gameplay/UpgradeManager.h"

namespace Engine {
class Text;
}
class OfflineEarningsEarningsButtons;

/// The offline-earnings popup. Ownership: owned by its object (a root popup); refers to its widgets weakly.
class PopUpOfflineEarnings : public ZDCore::PopUpBase, public IOfflineEarningsPopUp {
public:
    /// Back collects, as the popup's collect button does (once it shows); it never closes the popup
    /// without paying and continuing.
    void OnBackButtonPress() override;
    /// Sets the widgets (template builders).
    void SetWidgets(OfflineEarningsEarningsButtons* earningsButtons, Engine::Text* amountText);
    /// Shows `amount` and starts the buttons (see the file comment).
    void Configure(int64_t amount) override;
    /// The buttons finished; `adSeen` when a reward video was watched.
    void OnClose(bool adSeen);
    /// True from Configure until the popup closes.
    static bool IsShowing() { return s_isShowing; }
    /// The earnings buttons, or nullptr.
    OfflineEarningsEarningsButtons* GetEarningsButtons() const { return m_earningsButtons.Get(); }
    /// Clears the showing mark if the popup goes without closing, then the base steps.
    void OnDestroy() override;

private:
    Engine::WeakRef<OfflineEarningsEarningsButtons> m_earningsButtons;
    Engine::WeakRef<Engine::Text> m_amountText;
    bool m_configured = false;
    static inline bool s_isShowing = false;
};
