/*
 * Builds the consent upload and queues it. MakeRequest fills one consent element and wraps it in
 * GDPROptions, whose UpdateArgs writes it out as "consent_list"; both update methods end in the
 * same request.
 */
#include "server/GDPRServer.h"

namespace ZDServer::Requests {

void GDPRConsentRecord::Element::AddMappings() {
    // The true marks a key as uploadable, which GenerateHashTable(true) in UpdateArgs depends on.
    AddMapping("consent_id", &Element::consentID, true);
    AddMapping("status", &Element::status, true);
    AddMapping("device_time", &Element::deviceTime, true);
}

void GDPRConsentRecord::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("consents", &GDPRConsentRecord::consents);
}

void GDPROptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    JsonList list;
    list.reserve(m_consentList.size());
    // Null elements are skipped; with none left, "consent_list" is still set, as an empty list.
    for (const auto& element : m_consentList)
        if (element) list.emplace_back(element->GenerateHashTable(true));
    args.Set("consent_list", JsonValue(std::move(list)));
}

Request GDPRServer::MakeRequest(const std::string& version, bool agreed, int64_t time) {
    auto element = std::make_shared<GDPRConsentRecord::Element>();
    element->consentID = version;
    element->status = agreed ? GDPRConsentRecord::CONSENTED : GDPRConsentRecord::REFUSED;
    element->deviceTime = time;
    // Set by hand, since the element is filled here and not from an answer.
    element->SetPopulated(true);
    GDPROptions options({element});
    Request request = Request::Make("PUT", ENDPOINT, options.GetArgs(), {}, ACTION);
    request.retryRequestFromDisk = true;
    request.ignoreFrozenRequestsFlag = true;
    return request;
}

std::string GDPRServer::UpdateGDPRAgreed(const std::string& version, bool agreed, int64_t time) {
    // No group, no callbacks and a zero cache timeout.
    return QueueThroughAccess(MakeRequest(version, agreed, time), "", {}, {}, {}, 0);
}

std::string GDPRServer::UpdatePrivacyPolicyAgreed(const std::string& version, bool agreed, int64_t time) {
    return UpdateGDPRAgreed(version, agreed, time);
}

}  // namespace ZDServer::Requests
