#include "backend/Storage/PlayerStore.h"

namespace Nimbo {
namespace {

constexpr const char* SELECT_PLAYER =
    "SELECT object_id, install_id, game_edition_id, game_edition_version, locale, country, "
    "push_notification_token, advertising_id, vendor_id, facebook_business_token, facebook_id, name, "
    "client_ab_groups, acquisition, status, player_type, created_on, updated_on, last_active "
    "FROM players WHERE object_id = ?1";

PlayerRow ReadPlayer(const Statement& row) {
    PlayerRow p;
    p.objectId = row.Text(0);
    p.installId = row.Text(1);
    p.gameEditionId = row.Text(2);
    p.gameEditionVersion = row.Text(3);
    p.locale = row.Text(4);
    p.country = row.Text(5);
    p.pushNotificationToken = row.Text(6);
    p.advertisingId = row.Text(7);
    p.vendorId = row.Text(8);
    p.facebookBusinessToken = row.Text(9);
    p.facebookId = row.Text(10);
    p.name = row.Text(11);
    p.clientAbGroupsJson = row.Text(12);
    p.acquisitionJson = row.Text(13);
    p.status = row.Text(14);
    p.playerType = row.Text(15);
    p.createdOn = row.Int(16);
    p.updatedOn = row.Int(17);
    p.lastActive = row.Int(18);
    return p;
}

std::optional<PlayerRow> FindOn(Connection& db, const std::string& objectId) {
    Statement query(db, SELECT_PLAYER);
    query.Bind(1, objectId);
    if (!query.Step()) return std::nullopt;
    return ReadPlayer(query);
}

}  // namespace

PlayerStore::InsertResult PlayerStore::Insert(const PlayerRow& p) {
    bool taken = false;
    const bool ok = m_database.Write([&](Connection& db) {
        Statement insert(
            db,
            "INSERT INTO players (object_id, install_id, game_edition_id, game_edition_version, locale, "
            "country, push_notification_token, advertising_id, vendor_id, facebook_business_token, "
            "facebook_id, name, client_ab_groups, acquisition, status, player_type, created_on, "
            "updated_on, last_active) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)");
        insert.Bind(1, p.objectId).Bind(2, p.installId).Bind(3, p.gameEditionId).Bind(4, p.gameEditionVersion);
        insert.Bind(5, p.locale).Bind(6, p.country).Bind(7, p.pushNotificationToken).Bind(8, p.advertisingId);
        insert.Bind(9, p.vendorId).Bind(10, p.facebookBusinessToken).Bind(11, p.facebookId).Bind(12, p.name);
        insert.Bind(13, p.clientAbGroupsJson).Bind(14, p.acquisitionJson).Bind(15, p.status).Bind(16, p.playerType);
        insert.Bind(17, p.createdOn).Bind(18, p.updatedOn).Bind(19, p.lastActive);
        insert.Step();
        taken = insert.ConstraintFailed();
        return !insert.Failed();
    });
    if (ok) return InsertResult::Inserted;
    return taken ? InsertResult::IdTaken : InsertResult::Failed;
}

std::optional<PlayerRow> PlayerStore::Find(const std::string& objectId) {
    auto db = m_database.Read();
    if (!db) return std::nullopt;
    return FindOn(*db, objectId);
}

bool PlayerStore::Exists(const std::string& objectId) {
    auto db = m_database.Read();
    if (!db) return false;
    Statement query(*db, "SELECT 1 FROM players WHERE object_id = ?1");
    query.Bind(1, objectId);
    return query.Step();
}

std::optional<PlayerRow> PlayerStore::Update(const std::string& objectId, const PlayerUpdate& u, int64_t nowMs) {
    std::optional<PlayerRow> player;
    const bool ok = m_database.Write([&](Connection& db) {
        // NULL parameters keep the column (COALESCE), so one statement serves every combination of fields.
        Statement update(db,
                         "UPDATE players SET "
                         "country = COALESCE(?1, country), "
                         "push_notification_token = COALESCE(?2, push_notification_token), "
                         "advertising_id = COALESCE(?3, advertising_id), "
                         "vendor_id = COALESCE(?4, vendor_id), "
                         "facebook_business_token = COALESCE(?5, facebook_business_token), "
                         "facebook_id = COALESCE(?6, facebook_id), "
                         "name = COALESCE(?7, name), "
                         "acquisition = CASE WHEN ?8 IS NULL THEN acquisition "
                         "ELSE json_insert(acquisition, '$[#]', json(?8)) END, "
                         "updated_on = MAX(?9, updated_on + 1), "
                         "last_active = ?9 "
                         "WHERE object_id = ?10");
        update.Bind(1, u.country).Bind(2, u.pushNotificationToken).Bind(3, u.advertisingId).Bind(4, u.vendorId);
        update.Bind(5, u.facebookBusinessToken).Bind(6, u.facebookId).Bind(7, u.name).Bind(8, u.appendAcquisitionJson);
        update.Bind(9, nowMs).Bind(10, objectId);
        update.Step();
        if (update.Failed()) return false;
        player = FindOn(db, objectId);
        return player.has_value();
    });
    if (!ok) return std::nullopt;
    return player;
}

void PlayerStore::Touch(const std::string& objectId, int64_t nowMs) {
    m_database.Write([&](Connection& db) {
        Statement update(db, "UPDATE players SET last_active = ?1 WHERE object_id = ?2");
        update.Bind(1, nowMs).Bind(2, objectId);
        update.Step();
        return !update.Failed();
    });
}

int64_t PlayerStore::Count() {
    auto db = m_database.Read();
    if (!db) return 0;
    Statement query(*db, "SELECT COUNT(*) FROM players");
    return query.Step() ? query.Int(0) : 0;
}

}  // namespace Nimbo
