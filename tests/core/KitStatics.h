#pragma once
// The process-wide state the kit keeps between scenes (the locator, the static event hubs, the platform
// stand-ins), emptied as on a fresh process. The start-up fixtures call these between cases; the fuzz
// target that plays the game calls them between executions. No test framework here.
#include "ads/AdEvents.h"
#include "ads/AdsCheckCanShow.h"
#include "ads/AdsProviderBase.h"
#include "core/AppDelegateLoudspeaker.h"
#include "core/CoreEvents.h"
#include "core/DeviceSettings.h"
#include "core/UIEvents.h"
#include "core/Umbrella.h"
#include "platform/AdMediation.h"
#include "platform/DeviceLocation.h"
#include "platform/LocalNotifications.h"
#include "platform/NetworkSettings.h"
#include "platform/Permissions.h"

namespace BonkTest {

/// Empties the locator and the static event hubs.
inline void ResetKitStatics() {
    ZDCore::Umbrella::Instance().Clear();
    ZDCore::CoreEvents::ClearAllForTests();
    ZDCore::UIEvents::ClearAllForTests();
    ZDCore::AppDelegateLoudspeaker::ReceivedMemoryWarning.Clear();
    ZDCore::DeviceSettings::RecievedCountryCode.Clear();
    ZDAds::Ads::AdEvents::ClearAllForTests();
    ZDAds::Ads::AdsProviderBase::ClearAllEventsForTests();
    ZDAds::Ads::AdsCheckCanShow::ResetForTests();
}

/// The platform stand-ins as on a fresh install (British English, online, nothing granted).
inline void ResetPlatform() {
    Platform::Permissions::Reset();
    Platform::LocalNotifications::SetShowOnDesktop(false);
    Platform::LocalNotifications::Reset();
    Platform::NetworkSettings::SetAirplaneModeOn(false);
    Platform::DeviceLocation::SetLocaleOverride("en_GB.UTF-8");
    Platform::DeviceLocation::SetCountryOverride("");
    Platform::AdMediation::Agent().ResetForTests();
}

}  // namespace BonkTest
