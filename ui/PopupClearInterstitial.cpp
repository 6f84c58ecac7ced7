/*
 * Keeps a weak static reference to the latest popup to awake, so ClosePopUp can close it without a
 * pointer.
 */
#include "ui/PopupClearInterstitial.h"

void PopupClearInterstitial::ClosePopUp() {
    if (PopupClearInterstitial* popup = s_thisPopup.Get()) popup->OnClosePressed();
}

void PopupClearInterstitial::OnClosePressed() {
    // An older popup must not clear a newer one's reference.
    if (s_thisPopup.Get() == this) s_thisPopup.Reset();
    Close();
}

void PopupClearInterstitial::Awake() {
    PopUpBase::Awake();
    s_thisPopup = this;
}

void PopupClearInterstitial::OnDestroy() {
    if (s_thisPopup.Get() == this) s_thisPopup.Reset();
    PopUpBase::OnDestroy();
}
