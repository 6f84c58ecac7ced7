#pragma once
// The base of the analytics providers: a name, the server-configured allow and deny lists, and the
// gate-then-forward wrappers. An event passes when the allow list is none or holds its name and the deny
// list is none or does not hold it (exact, case-sensitive).
//
// Ownership: providers are owned by the AnalyticsHandler's registry. Main thread.
#include <optional>
#include <string>
#include <vector>

#include "core/Json.h"

namespace ZDAnalytics::Analytics {

/// An event's parameters: name → value, in the order they were given; none = no parameters at all.
using EventParameters = std::optional<ZDCore::Utils::JsonTable>;

/// One analytics destination.
class Provider {
public:
    explicit Provider(std::string name) : m_name(std::move(name)) {}
    virtual ~Provider() = default;
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    virtual void StartSession() = 0;
    virtual void FlushSession() = 0;
    virtual void LogAdEventInternal(const std::string& eventName) = 0;
    virtual void LogEventInternal(const std::string& eventName, const EventParameters& parameters) = 0;
    virtual void LogErrorEventInternal(const std::string& eventName, const std::string& errorDescription) = 0;
    virtual void StartTimedEventInternal(const std::string& eventName, const EventParameters& parameters) = 0;
    virtual void StopTimedEventInternal(const std::string& eventName) = 0;
    /// Keeps the player id this provider reports ("" = none yet).
    virtual void SetUserId(const std::string& userId) { m_userId = userId; }

    const std::string& GetName() const { return m_name; }
    void SetWhiteList(std::optional<std::vector<std::string>> list) { m_whiteList = std::move(list); }
    void SetBlackList(std::optional<std::vector<std::string>> list) { m_blackList = std::move(list); }
    /// Both lists to none.
    void ClearLists() {
        m_whiteList.reset();
        m_blackList.reset();
    }
    bool IsEventOnWhiteList(const std::string& eventName) const { return Holds(m_whiteList, eventName); }
    bool IsEventOnBlackList(const std::string& eventName) const { return Holds(m_blackList, eventName); }
    /// The lists' verdict (see the file comment).
    bool CanSendEvent(const std::string& eventName) const {
        return (!m_whiteList || IsEventOnWhiteList(eventName)) && (!m_blackList || !IsEventOnBlackList(eventName));
    }

    void LogAdEvent(const std::string& eventName) {
        if (CanSendEvent(eventName)) LogAdEventInternal(eventName);
    }
    void LogEvent(const std::string& eventName, const EventParameters& parameters) {
        if (CanSendEvent(eventName)) LogEventInternal(eventName, parameters);
    }
    void LogErrorEvent(const std::string& eventName, const std::string& description) {
        if (CanSendEvent(eventName)) LogErrorEventInternal(eventName, description);
    }
    void StartTimedEvent(const std::string& eventName, const EventParameters& parameters) {
        if (CanSendEvent(eventName)) StartTimedEventInternal(eventName, parameters);
    }
    void StopTimedEvent(const std::string& eventName) {
        if (CanSendEvent(eventName)) StopTimedEventInternal(eventName);
    }

protected:
    std::string m_userId;

private:
    static bool Holds(const std::optional<std::vector<std::string>>& list, const std::string& name) {
        if (!list) return false;
        for (const auto& entry : *list)
            if (entry == name) return true;
        return false;
    }

    std::string m_name;
    std::optional<std::vector<std::string>> m_whiteList;
    std::optional<std::vector<std::string>> m_blackList;
};

}  // namespace ZDAnalytics::Analytics
