/*
 * Connects three third-party SDKs to the analytics provider interface. The start-only base gives
 * each operation an empty body, and the Facebook provider overrides just the two event calls.
 * Every SDK is started from its provider's constructor, so creating a provider is what triggers
 * the start. Facebook events reach the SDK once it reports itself initialized; earlier ones are
 * dropped, not queued.
 */
#include "analytics/SdkProviders.h"

#include <cctype>
#include <cstdlib>

#include "core/Debugger.h"
#include "core/JsonSerializer.h"
#include "platform/AttributionSdk.h"
#include "platform/GameAnalyticsSdk.h"
#include "platform/SocialSdk.h"

namespace ZDAnalytics::Analytics {

FacebookProvider::FacebookProvider() : StartOnlyProvider(NAME) {
    // The lambda holds a raw `this`, so the provider must still exist when the SDK calls back.
    Platform::SocialSdk::Init([this] { FBInitCallback(); });
}

void FacebookProvider::FBInitCallback() {
    // Being called back is not taken as proof of success, hence the second check.
    if (Platform::SocialSdk::IsInitialized()) Platform::SocialSdk::ActivateApp();
}

void FacebookProvider::LogAdEventInternal(const std::string& eventName) {
    if (Platform::SocialSdk::IsInitialized()) Platform::SocialSdk::LogAppEvent(eventName, std::nullopt, std::nullopt);
}

// Values are encoded one by one before anything is sent, so an event goes out once: if the third
// of three values fails, the two already encoded are discarded with it. Parameters that are
// present but empty send an empty list instead of nullopt.
void FacebookProvider::LogEventInternal(const std::string& eventName, const EventParameters& parameters) {
    if (!Platform::SocialSdk::IsInitialized()) return;
    if (!parameters) {
        Platform::SocialSdk::LogAppEvent(eventName, std::nullopt, std::nullopt);
        return;
    }
    std::vector<std::pair<std::string, std::string>> map;
    map.reserve(parameters->size());
    for (const auto& [key, value] : *parameters) {
        std::optional<std::string> text = ZDCore::Utils::JsonSerializer::JsonEncode(value);
        if (!text) {  // a value the SDK could not take: the event goes without parameters
            Platform::SocialSdk::LogAppEvent(eventName, std::nullopt, std::nullopt);
            return;
        }
        map.emplace_back(key, std::move(*text));
    }
    Platform::SocialSdk::LogAppEvent(eventName, std::nullopt, map);
}

GAProvider::GAProvider() : StartOnlyProvider(NAME) { Platform::GameAnalyticsSdk::Initialize(); }

TenjinProvider::TenjinProvider() : StartOnlyProvider(NAME) {
    const char* key = std::getenv(API_KEY_SETTING);
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    // The empty text then fails the length test, so unset and malformed keys take the same path.
    const std::string apiKey = key ? key : "";
    bool valid = apiKey.size() == 32;
    // The cast is needed because the character functions are undefined for negative char values.
    // One lower-case letter among 32 characters is enough to turn `valid` false.
    for (char c : apiKey) valid = valid && (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)));
    if (!valid) {
        ZDCore::Debugger::Log(std::string("analytics: no attribution API key in ") + API_KEY_SETTING +
                              " (32 upper-case letters and digits); attribution is not started");
        return;
    }
    Platform::AttributionSdk::GetInstance(apiKey).Connect();
}

}  // namespace ZDAnalytics::Analytics
