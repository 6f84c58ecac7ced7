#pragma once
// The player's consent record ("gdpr_consent_record") and the consent upload: PUT "gdpr"/"consent" with
// one consent element. The upload is saved in the cache file while queued (sent again after a restart)
// and goes out while requests are frozen. A privacy-policy consent and a GDPR consent with the same
// version, answer and time are the same request, so the second only joins the first's queue item.
//
// Ownership: records are shared (record store); the wrapper is owned by the consent service. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/BaseServer.h"
#include "server/Request.h"
#include "server/ServerObjectDocument.h"

namespace ZDServer::Requests {

/// The backend's consent record of a player.
class GDPRConsentRecord : public ServerObjectDocument {
public:
    /// One consent (all keys uploadable).
    class Element : public ServerObjectBase {
    public:
        std::string consentID;   ///< "consent_id": the consent text's version
        std::string status;      ///< "status": "consented", "refused", or as the backend set it
        int64_t deviceTime = 0;  ///< "device_time", epoch ms

    protected:
        void AddMappings() override;
    };

    static constexpr const char* OBJECT_TYPE = "gdpr_consent_record";
    static constexpr const char* CONSENTED = "consented";
    static constexpr const char* REFUSED = "refused";

    ServerArray<std::shared_ptr<Element>> consents;  ///< "consents" (not uploadable)

protected:
    void AddMappings() override;
};

/// The consent upload's arguments: the base keys plus "consent_list" (each element's uploadable table).
class GDPROptions : public BaseOptions {
public:
    explicit GDPROptions(std::vector<std::shared_ptr<GDPRConsentRecord::Element>> consentList)
        : m_consentList(std::move(consentList)) {}
    void UpdateArgs(JsonTable& args) const override;

private:
    std::vector<std::shared_ptr<GDPRConsentRecord::Element>> m_consentList;
};

/// The consent endpoint wrapper (no delegate: its own callbacks do nothing).
class GDPRServer : public BaseServer {
public:
    static constexpr const char* ENDPOINT = "gdpr";
    static constexpr const char* ACTION = "consent";

    GDPRServer() : BaseServer("ZDServer.Requests.GDPRServer") {}

    /// The upload request of one consent (PUT, retried from disk, exempt from the freeze).
    static Request MakeRequest(const std::string& version, bool agreed, int64_t time);
    /// Uploads the GDPR consent of `version` given at `time` (epoch ms). Answers the queue key.
    std::string UpdateGDPRAgreed(const std::string& version, bool agreed, int64_t time);
    /// Uploads the privacy-policy consent: the same request as UpdateGDPRAgreed.
    std::string UpdatePrivacyPolicyAgreed(const std::string& version, bool agreed, int64_t time);
};

}  // namespace ZDServer::Requests
