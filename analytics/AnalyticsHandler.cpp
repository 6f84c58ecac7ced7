/*
 * Fans each event out to a fixed set of providers. Sends pass the global enable switch here, then
 * each provider's own allow and deny lists inside its wrapper methods. Initialize builds the
 * providers and may be called again to rebuild them; sampling lists are then read from the
 * settings, and read once more when the next settings update arrives.
 */
#include "analytics/AnalyticsHandler.h"

#include "analytics/SdkProviders.h"
#include "core/Umbrella.h"
#include "core/access/GameSettingsAccess.h"
#include "engine/Preferences.h"
#include "game_settings/GameSettings.h"
#include "game_settings/GameSettingsEvents.h"

namespace ZDAnalytics::Analytics {

using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

namespace {
std::shared_ptr<ZDGameSettings::GameSettings> CurrentSettings() {
    auto* access = ZDCore::Umbrella::Instance().GameSettings();
    return access ? access->GetGameSettings() : nullptr;
}
}  // namespace

AnalyticsHandler::~AnalyticsHandler() { ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(this); }

void AnalyticsHandler::Initialize(const std::string& userId) {
    // Flushing has to come before the clear: records still cached in the old Nimbo provider are
    // sent or paged under its old id, and would be lost with it otherwise.
    FlushSession();
    m_providersList.clear();
    m_providersList.push_back(std::make_unique<NimboProvider>());
    m_providersList.push_back(std::make_unique<TenjinProvider>());
    m_providersList.push_back(std::make_unique<GAProvider>());
    m_providersList.push_back(std::make_unique<FacebookProvider>());
    // A non-empty id also makes the new Nimbo provider send the pages left on disk, including one
    // the flush above may just have written for a player without an id.
    SetUserId(userId);
    for (auto& provider : m_providersList) provider->StartSession();
    SetSampling();
    // On a repeated Initialize the earlier subscription may still be waiting for its update;
    // removing it first leaves a single one.
    ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(this);
    ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(this, [this] { GameSettingsReceived(); });
    SetNimboMandatoryEvents(GetNimboProvider(), Engine::Preferences::GetInt(PREF_RECORDANALYTICS, 1) != 0);
}

void AnalyticsHandler::GameSettingsReceived() {
    SetSampling();
    // One update is enough: the subscription ends here until Initialize makes a new one.
    ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(this);
}

void AnalyticsHandler::SetUserId(const std::string& userId) {
    for (auto& provider : m_providersList) provider->SetUserId(userId);
}

NimboProvider* AnalyticsHandler::GetNimboProvider() const {
    for (const auto& provider : m_providersList)
        if (auto* nimbo = dynamic_cast<NimboProvider*>(provider.get())) return nimbo;
    return nullptr;
}

JsonValue AnalyticsHandler::Filter(const JsonValue& value) {
    if (!value.IsString()) return value;
    std::string text = value.AsString();
    // For example "level-1/boss fight" becomes "level_1_boss_fight". Only values pass through
    // here; event and parameter names are sent as given.
    for (char& c : text)
        if (c == '/' || c == '-' || c == ' ') c = '_';
    return JsonValue(std::move(text));
}

void AnalyticsHandler::Deliver(const std::string& eventName, const EventParameters& parameters) {
    if (!s_enabled) return;
    for (auto& provider : m_providersList) provider->LogEvent(eventName, parameters);
}

// Sends no parameters at all, which differs from the list overload with an empty list: that one
// delivers an empty table.
void AnalyticsHandler::SendEvent(const std::string& eventName) { Deliver(eventName, std::nullopt); }

void AnalyticsHandler::SendEvent(const std::string& eventName, const std::string& paramName, const JsonValue& paramVal) {
    JsonTable parameters;
    parameters.Set(paramName, Filter(paramVal));
    Deliver(eventName, parameters);
}

void AnalyticsHandler::SendEvent(const std::string& eventName, const std::vector<Param>& moreParams) {
    JsonTable parameters;
    parameters.Reserve(moreParams.size());
    for (const Param& p : moreParams) parameters.Set(p.name, Filter(p.value));
    Deliver(eventName, parameters);
}

void AnalyticsHandler::SendAdEvent(const std::string& eventName) {
    if (!s_enabled) return;
    for (auto& provider : m_providersList) provider->LogAdEvent(eventName);
}

void AnalyticsHandler::LogErrorEvent(const std::string& eventName, const std::string& description) {
    if (!s_enabled) return;
    for (auto& provider : m_providersList) provider->LogErrorEvent(eventName, description);
}

void AnalyticsHandler::StartTimeEvent(const std::string& eventName, const EventParameters& parameters) {
    if (!s_enabled) return;
    for (auto& provider : m_providersList) provider->StartTimedEvent(eventName, parameters);
}

void AnalyticsHandler::StopTimedEvent(const std::string& eventName, const EventParameters&) {
    // The enable switch is not consulted here, so a timer started before events were disabled can
    // still be stopped.
    for (auto& provider : m_providersList) provider->StopTimedEvent(eventName);
}

void AnalyticsHandler::FlushSession() {
    for (auto& provider : m_providersList) provider->FlushSession();
}

void AnalyticsHandler::SetSampling() {
    // Clearing first means a list dropped from the settings stops applying. If the settings have
    // no sampling block, the early return leaves every provider unrestricted.
    for (auto& provider : m_providersList) provider->ClearLists();
    auto settings = CurrentSettings();
    if (!settings || !settings->analitycsSamplingSettings || !settings->analitycsSamplingSettings->samplingLists) return;
    for (const auto& list : *settings->analitycsSamplingSettings->samplingLists) {
        // Lists without events or providers are skipped. An empty allow list must not be applied,
        // because it would block every event for its provider.
        if (!list || !list->events || list->events->empty() || !list->providers || list->providers->empty()) continue;
        for (auto& provider : m_providersList) {
            bool named = false;
            for (const auto& name : *list->providers) named = named || name == provider->GetName();
            if (!named) continue;
            // A later list of the same kind replaces an earlier one for that provider, while one
            // of each kind combine: allowing A and B and denying B lets only A through.
            if (list->isWhiteList)
                provider->SetWhiteList(*list->events);
            else
                provider->SetBlackList(*list->events);
        }
    }
}

void AnalyticsHandler::SetNimboMandatoryEvents(NimboProvider* provider, bool record) {
    if (!provider) return;
    provider->SetLogEvents(record);
    // Stored so that the next Initialize, which reads this preference, keeps the choice.
    Engine::Preferences::SetInt(PREF_RECORDANALYTICS, record ? 1 : 0);
    // With full recording on, the provider never consults the mandatory list, so it is left
    // untouched.
    if (record) return;
    auto settings = CurrentSettings();
    if (settings && settings->analitycsSamplingSettings)
        provider->SetMandatoryList(settings->analitycsSamplingSettings->nimboMandatoryEvents);
}

void AnalyticsHandler::SetPlayerRecordNimboAnalytics(bool record) {
    for (auto& provider : m_providersList)
        if (auto* nimbo = dynamic_cast<NimboProvider*>(provider.get())) SetNimboMandatoryEvents(nimbo, record);
}

}  // namespace ZDAnalytics::Analytics
