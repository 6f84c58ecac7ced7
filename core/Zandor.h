#pragma once
// Zandor: the static facade the game calls. Every operation fetches the Umbrella and forwards to one
// access object; with the slot still empty it answers the same default the access object would (the
// caller's default, false, nothing). Only the reward-video request does more than forward (see ShowRewardAd).
//
//   Zandor::SetInt("num_drops", Zandor::GetInt("num_drops", 0) + 1);
//   if (Zandor::CheckCanPlay()) StartGame();
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/HapticType.h"
#include "core/Umbrella.h"
#include "core/VideoResult.h"

/// The kit's static facade (no state). Main thread.
class Zandor {
public:
    /// The localisation key of the text shown when no rewarded video can be shown.
    static constexpr const char* NO_AD_TO_SHOW_KEY = "PopupNoConnection.NoAdToShow";

    // ---- ads ----
    /// Switches the banner advert on or off.
    static void EnableBannerAds(bool enabled);
    /// Asks for a rewarded video at `location`:
    ///  - no internet: the information popup with its default text;
    ///  - internet but no video available: the information popup with the "PopupNoConnection.NoAdToShow" text;
    ///  - otherwise the video; Finished later calls `success`, FailedNoInternet shows the information popup,
    ///    Failed and Skipped do nothing.
    /// In every case `fail`, when given, is called once before this returns (callers grey their button out
    /// with it; `success` arrives later).
    static void ShowRewardAd(const std::string& location, std::function<void()> success, std::function<void()> fail = {});
    /// Shows an interstitial at `location` when one may be shown; `finished` runs when it is over.
    static void ShowInterstitialAd(const std::string& location, std::function<void()> finished = {});

    // ---- settings, connection, localisation, analytics, audio, haptics, rating, popups ----
    /// The current settings record (null before the settings service exists).
    static std::shared_ptr<ZDGameSettings::GameSettings> GetGameSettings();
    /// The play gate: true when a game may start; false shows the force-connection popup, whose close
    /// runs `closeCallback`.
    static bool CheckCanPlay(std::function<void()> closeCallback = {});
    /// True in airplane mode.
    static bool IsInAirplaneMode();
    /// The localised text of `key` ("" before the localisation service exists).
    static std::string GetLocalisedText(const std::string& key);
    /// The localised text of `key` used as a composite format: "{0}", "{1}", ... are replaced by
    /// `formatting[0]`, ...; "{{" and "}}" stand for braces; "{0,8}" pads and "{0:#,##0}" formats a
    /// numeric argument (localisation/CompositeFormat.h). A malformed format answers the text unformatted.
    static std::string GetLocalisedText(const std::string& key, const std::vector<std::string>& formatting);
    /// The thousands separator of the current language's culture ("," before the localisation service exists).
    static std::string GetNumberGroupSeparator();
    /// Sends an analytics event without parameters.
    static void SendEvent(const std::string& eventName);
    /// Plays a sound effect (see AudioAccess::PlaySFX).
    static void PlaySFX(const ZDAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = true,
                        bool looping = false, std::function<void()> callback = {}, int channel = 2, float pitch = 1.f);
    /// Plays music (see AudioAccess::PlayMusic).
    static void PlayMusic(const ZDAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = true,
                          bool looping = false, std::function<void()> callback = {}, int channel = 1, float pitch = 1.f);
    /// Plays a clip once, overlapping (see AudioAccess::PlayOneShotSFX).
    static void PlayOneShotSFX(const ZDAudio::AudioClipReference& clip, float volume = 1.f, int channel = 2, float pitch = 1.f);
    /// One haptic pulse.
    static void TriggerHaptics(ZDHaptics::HapticType type);
    /// Records a new play in the use statistics.
    static void RecordNewPlay();
    /// Shows the rating prompt when due.
    static void ShowRaaeUs();
    /// Shows the information popup.
    static void ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText = "");

    // ---- save store (value key, default or value, sub-key) ----
    /// Writes the marked buckets and flushes them to permanent storage.
    static void Save();
    /// The int under bucketKey+subKey, or `defaultValue`.
    static int GetInt(std::string_view bucketKey, int defaultValue, std::string_view subKey = {});
    /// The float under bucketKey+subKey, or `defaultValue`.
    static float GetFloat(std::string_view bucketKey, float defaultValue, std::string_view subKey = {});
    /// The bool under bucketKey+subKey, or `defaultValue`.
    static bool GetBool(std::string_view bucketKey, bool defaultValue, std::string_view subKey = {});
    /// The 64-bit value under bucketKey+subKey, or `defaultValue`.
    static int64_t GetLong(std::string_view bucketKey, int64_t defaultValue, std::string_view subKey = {});
    /// The text under bucketKey+subKey, or `defaultValue`.
    static std::string GetString(std::string_view bucketKey, std::string_view defaultValue, std::string_view subKey = {});
    /// Stores an int.
    static void SetInt(std::string_view bucketKey, int value, std::string_view subKey = {});
    /// Stores a float.
    static void SetFloat(std::string_view bucketKey, float value, std::string_view subKey = {});
    /// Stores a bool.
    static void SetBool(std::string_view bucketKey, bool value, std::string_view subKey = {});
    /// Stores a 64-bit value.
    static void SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey = {});
    /// Stores a text.
    static void SetString(std::string_view bucketKey, std::string_view value, std::string_view subKey = {});
    /// Reads the int (default 0), adds `increment`, stores and answers the sum.
    static int IncrementAndSetInt(std::string_view bucketKey, std::string_view subKey = {}, int increment = 1);
    /// The list under bucketKey+subKey.
    template <class T>
    static std::vector<T> GetList(std::string_view bucketKey, std::string_view subKey = {}) {
        auto* core = ZDCore::Umbrella::Instance().Core();
        return core ? core->GetList<T>(bucketKey, subKey) : std::vector<T>{};
    }
    /// Stores a list.
    template <class T>
    static void SetList(std::string_view bucketKey, const std::vector<T>& value, std::string_view subKey = {}) {
        if (auto* core = ZDCore::Umbrella::Instance().Core()) core->SetList(bucketKey, value, subKey);
    }
    /// The dictionary under bucketKey+subKey.
    template <class K, class V>
    static std::map<K, V> GetDictionary(std::string_view bucketKey, std::string_view subKey = {}) {
        auto* core = ZDCore::Umbrella::Instance().Core();
        return core ? core->GetDictionary<K, V>(bucketKey, subKey) : std::map<K, V>{};
    }
    /// Stores a dictionary.
    template <class Map>
    static void SetDictionary(std::string_view bucketKey, const Map& value, std::string_view subKey = {}) {
        if (auto* core = ZDCore::Umbrella::Instance().Core()) core->SetDictionary(bucketKey, value, subKey);
    }

    /// The composite formatting used by GetLocalisedText (exposed for tests). Pure.
    static std::string FormatComposite(const std::string& format, const std::vector<std::string>& arguments);
};
