#pragma once
// The player record ("player") and its acquisition entries, as the "users" endpoint answers them.
//
// Ownership: shared records held by the record store (see ServerObjectBase).
#include <cstdint>
#include <memory>
#include <string>

#include "server/ServerObjectDocument.h"

namespace ZDServer::Player {

/// Where a player came from (nested record; nothing uploadable).
class Acquisition : public Requests::ServerObjectBase {
public:
    std::string status;        ///< "status"
    std::string source;        ///< "source"
    std::string sourceHash;    ///< "source_hash"
    std::string campaign;      ///< "campaign"
    std::string campaignHash;  ///< "campaign_hash"

protected:
    void AddMappings() override;
};

/// The backend's player record (none of its keys is uploadable).
class Player : public Requests::ServerObjectDocument {
public:
    static constexpr const char* ZANDOR_PLAYER = "zandor_player";
    static constexpr const char* REGULAR_PLAYER = "regular_player";
    static constexpr const char* GUEST_PLAYER = "guest_player";
    static constexpr const char* GHOST_PLAYER = "ghost_player";

    std::string country;                ///< "country"
    std::string pushNotificationToken;  ///< "push_notification_token"
    std::string status;                 ///< "status"
    int64_t lastActive = 0;             ///< "last_active", epoch ms
    std::string playerType;             ///< "player_type"
    Requests::ServerArray<std::shared_ptr<Acquisition>> acquisition;  ///< "acquisition"
    bool recordAnalytics = false;       ///< "record_analytics"
    std::string advertisingID;          ///< "advertising_id" (MD5 of the upper-cased advertising id)
    std::string vendorID;               ///< "vendor_id"
    bool pristinePlayer = false;        ///< "pristine_player"
    std::string facebookBusinessToken;  ///< "facebook_business_token"

protected:
    void AddMappings() override;
};

}  // namespace ZDServer::Player
