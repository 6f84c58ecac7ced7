#pragma once
// PopupClearInterstitial: the blocking popup shown while an interstitial is up for longer than half a second
// (InterstitialManager). It has no behaviour of its own; its look is its template
// ("Prefabs/PopUps/PopupClearInterstitial"). One live instance at a time is known process-wide.
// Main thread.
#include "core/ui/PopUpBase.h"

/// The blocking popup. Ownership: owned by its object; the process-wide reference is weak.
class PopupClearInterstitial final : public ZDCore::PopUpBase {
public:
    /// Its template's resource path.
    static constexpr const char* PATH = "Prefabs/PopUps/PopupClearInterstitial";

    /// Closes the live instance, if any, through OnClosePressed.
    static void ClosePopUp();
    /// Forgets the live instance and closes this popup.
    void OnClosePressed();
    /// The live instance, or nullptr.
    static PopupClearInterstitial* Live() { return s_thisPopup.Get(); }

    /// Records itself as the live instance.
    void Awake() override;
    /// Forgets itself.
    void OnDestroy() override;

private:
    static inline Engine::WeakRef<PopupClearInterstitial> s_thisPopup;
};
