/*
 * Opens the settings popup from its template on a press.
 */
#include "ui/SettingsButton.h"

#include "ui/PopUpSettings.h"

void SettingsButton::OnPress() { ZDCore::PopUpBase::ShowPopup<PopUpSettings>(PopUpSettings::PATH); }
