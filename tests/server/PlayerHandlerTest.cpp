// Registration and player upkeep over the in-process transport, and the stored identity.
#include <gtest/gtest.h>

#include "core/Crypto.h"
#include "core/Umbrella.h"
#include "core/access/ServerAccess.h"
#include "engine/SystemInfo.h"
#include "platform/AdvertisingId.h"
#include "platform/PushToken.h"
#include "server/Player.h"
#include "server/PlayerHandler.h"
#include "server/ServerEvents.h"
#include "tests/server/ServerFixture.h"

using namespace ZDServer::Server;
using ZDServer::Events::ServerEvents;
using ZDServer::Player::PlayerHandler;

namespace {

// Follows a player's identity from registration through later starts, over a transport that the
// test answers by hand. Start makes the client, gives it to the umbrella and sets a handler to
// work on it; Tick lets queued requests out, the test reads and answers them, and Settle waits
// until the handler has taken the answer in. The tests share process-wide state: stored
// preferences, the platform's answers and the static events. Those at the end leave the network
// out and check how the creation key is sealed for one device, kept and opened again.
class PlayerHandlerTest : public BonkTest::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // By default the device has an id and allows tracking; a test that needs another answer
        // sets it before Start.
        Platform::AdvertisingId::SetAnswerForTests("ad-id", true);
    }
    void TearDown() override {
        // The handler and the umbrella were both given a plain pointer to the client, so they let
        // go of it before the base fixture's teardown.
        handler.reset();
        ZDCore::Umbrella::Instance().InitialiseServerUmbrella(nullptr, nullptr);
        // Subscribers capture locals of the test body, so none may stay on a static event after
        // the test.
        ServerEvents::NewPlayer.Unsubscribe(this);
        ServerEvents::ServerRecievedCountryCode.Unsubscribe(this);
        Platform::AdvertisingId::SetAnswerForTests(std::nullopt);
        ServerFixture::TearDown();
    }
    PlayerHandler& Start() {
        Server& s = MakeServer();
        ZDCore::Umbrella::Instance().InitialiseServerUmbrella(&s, nullptr);
        handler = std::make_unique<PlayerHandler>();
        handler->Initialise(&s, nullptr, nullptr);
        return *handler;
    }
    static std::string PlayerRecord(const std::string& id, int64_t updatedOn, const std::string& country,
                                    const std::string& advertising = "", const std::string& token = "") {
        // Callers pass 1, 2, 3 as updatedOn, so each answer is newer than the last. An advertising
        // id or token left out is sent as an empty string.
        return R"({"object_id": ")" + id + R"(", "object_type": "player", "updated_on": )" + std::to_string(updatedOn) +
               R"(, "country": ")" + country + R"(", "advertising_id": ")" + advertising +
               R"(", "push_notification_token": ")" + token + R"("})";
    }
    static std::string PlayerAnswer(const std::string& id, int64_t updatedOn, const std::string& country,
                                    const std::string& advertising = "", const std::string& token = "") {
        return Envelope(200, R"({"hits": {")" + id + R"(": )" + PlayerRecord(id, updatedOn, country, advertising, token) +
                                 R"(}, "order": [")" + id + R"("]})");
    }
    /// The pending requests' bodies/URLs as "METHOD url body".
    std::string Describe(size_t i) {
        // at() throws for a missing entry, which is why the tests check the number of pending
        // requests first.
        const auto& spec = transport->Pending().at(i)->Spec();
        return spec.method + " " + spec.url + " " + spec.body;
    }

    std::unique_ptr<PlayerHandler> handler;
};

}  // namespace

TEST_F(PlayerHandlerTest, FirstStartRegistersStoresTheIdentityThenSigns) {
    std::vector<std::string> events;
    ServerEvents::NewPlayer.Subscribe(this, [&](const std::shared_ptr<ZDServer::Player::Player>& p) {
        // The identity is stored before anyone hears of the new player.
        events.push_back("new:" + (p ? p->objectID : "") + ":" + server->GetAuthDetails().authPlayerId);
    });
    Start();
    Tick();
    ASSERT_EQ(transport->Pending().size(), 1u);
    const auto& spec = transport->Pending()[0]->Spec();
    EXPECT_EQ(spec.url, "http://live.test/users");
    JsonValue body = JSON::JsonDecode(spec.body);
    // There is no creation key before registration, so this request can carry neither a signature
    // nor a player id.
    EXPECT_FALSE(body.Find("request_data_hash"));
    EXPECT_FALSE(body.Find("auth_player_id"));
    EXPECT_FALSE(body.Find("client_ab_groups"));  // no A/B tests configured
    EXPECT_EQ(body["locale"].GetString(), "");    // no device settings in this fixture
    EXPECT_EQ(body["vendor_id"].GetString(),
              ZDCore::Utils::Encryption::CalculateMD5Hash(Engine::SystemInfo::DeviceUniqueIdentifier()));

    // The order also names "id2", for which there is no hit; the event must still come once and
    // name "id1".
    transport->RespondNext(201, Envelope(201, R"({"hits": {"id1": )" + PlayerRecord("id1", 1, "") +
                                                  R"(}, "order": ["id1", "id2"], "creation_key": "ck1"})"));
    ASSERT_TRUE(Settle([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"new:id1:id1"}));
    EXPECT_EQ(server->GetAuthDetails().authCreationKey, "ck1");
    // Reading the preferences again throws away what was only set in memory, so the id found below
    // was really saved.
    ReloadPreferences();
    EXPECT_EQ(Engine::Preferences::GetString("authPlayerId"), "id1");

    // The empty country asked the device (none here); the advertising id arrives and is sent, signed.
    Frame(0.01f);  // the platform answers on the next frame
    Tick();
    ASSERT_EQ(transport->Pending().size(), 1u);
    const auto& put = transport->Pending()[0]->Spec();
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.url, "http://live.test/users/id1?auth_player_id=id1");
    JsonValue signedBody = JSON::JsonDecode(put.body);
    EXPECT_EQ(signedBody["auth_player_id"].GetString(), "id1");
    // The signature covers the exact text of request_data, keyed with the "ck1" from the
    // registration. Decoding that text and encoding it again before signing could change the bytes
    // and with them the hash.
    EXPECT_EQ(signedBody["request_data_hash"].GetString(),
              ZDCore::Utils::Crypto::GetHMAC("ck1", signedBody["request_data"].GetString()));
    // The arguments sit in JSON text inside the body, so they need a second decode. The device
    // said "ad-id", and the id is put in upper case before it is hashed.
    EXPECT_EQ(JSON::JsonDecode(signedBody["request_data"].GetString())["args"]["advertising_id"].GetString(),
              ZDCore::Utils::Encryption::CalculateMD5Hash("AD-ID"));
}

TEST_F(PlayerHandlerTest, LaterStartFetchesThePlayerAndRaisesCountryOnlyOnAChange) {
    StoreRegisteredPlayer("p1", "secret");
    Platform::AdvertisingId::SetAnswerForTests("", false);  // tracking off: never sent
    int countryEvents = 0;
    ServerEvents::ServerRecievedCountryCode.Subscribe(this, [&] { ++countryEvents; });
    PlayerHandler& h = Start();
    Tick();
    ASSERT_EQ(transport->Pending().size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // query open.
    EXPECT_EQ(transport->Pending()[0]->Spec().url.rfind("http://live.test/users/p1?", 0), 0u);
    transport->RespondNext(200, PlayerAnswer("p1", 1, "GB"));
    ASSERT_TRUE(Settle([&] { return h.GetPlayer() != nullptr; }));
    EXPECT_EQ(countryEvents, 0);  // the first record of a run never raises it

    // Country upkeep: once per run, never empty.
    h.HandleRecievedCountryCode("");
    h.HandleRecievedCountryCode("DE");
    // Only "DE" goes out: the empty code is ignored without using up the one update of this run,
    // and "FR" comes after it was used.
    h.HandleRecievedCountryCode("FR");
    Tick();
    ASSERT_EQ(transport->Pending().size(), 1u);
    EXPECT_NE(Describe(0).find(R"(\"country\":\"DE\")"), std::string::npos) << Describe(0);
    transport->RespondNext(200, PlayerAnswer("p1", 2, "DE"));
    ASSERT_TRUE(Settle([&] { return h.GetPlayer()->country == "DE"; }));
    // The record went from "GB" to "DE", the first real change, so the event is raised once.
    EXPECT_EQ(countryEvents, 1);

    // Push token: sent only when it differs from the record's.
    Platform::PushToken::Deliver("tok");
    Tick();
    ASSERT_EQ(transport->Pending().size(), 1u);
    EXPECT_NE(Describe(0).find(R"(\"push_notification_token\":\"tok\")"), std::string::npos);
    // The answer brings the token back in the record, so delivering "tok" again finds nothing to
    // change.
    transport->RespondNext(200, PlayerAnswer("p1", 3, "DE", "", "tok"));
    ASSERT_TRUE(Settle([&] { return h.GetPlayer()->pushNotificationToken == "tok"; }));
    Platform::PushToken::Deliver("tok");
    Tick();
    EXPECT_TRUE(transport->Pending().empty());
    EXPECT_EQ(countryEvents, 1);
}

TEST_F(PlayerHandlerTest, EmptyAdvertisingIdIsStillHashedAndSentWhenItDiffers) {
    StoreRegisteredPlayer("p1", "secret");
    Platform::AdvertisingId::SetAnswerForTests("", true);
    // The request counter runs on across tests, so only the difference from here means anything.
    int before = Platform::AdvertisingId::RequestCount();
    PlayerHandler& h = Start();
    Tick();
    // The stored "old" differs from the hash of the device's answer, and that difference is what
    // sets off the upload.
    transport->RespondNext(200, PlayerAnswer("p1", 1, "GB", "old"));
    ASSERT_TRUE(Settle([&] { return h.GetPlayer() != nullptr; }));
    Frame(0.01f);  // the platform answers on the next frame
    Tick();
    ASSERT_EQ(transport->Pending().size(), 1u);
    const std::string md5Empty = ZDCore::Utils::Encryption::CalculateMD5Hash("");
    EXPECT_NE(Describe(0).find(md5Empty), std::string::npos) << Describe(0);
    transport->RespondNext(200, PlayerAnswer("p1", 2, "GB", md5Empty));
    ASSERT_TRUE(Settle([&] { return h.GetPlayer()->advertisingID == md5Empty; }));
    // Asked once per run, however many records arrive; an equal hash is not sent again.
    h.GotAdvertisingIdentifier("", true, "");
    Tick();
    EXPECT_TRUE(transport->Pending().empty());
    // Two player records arrived in this run, yet the platform was asked just once.
    EXPECT_EQ(Platform::AdvertisingId::RequestCount() - before, 1);
}

TEST_F(PlayerHandlerTest, FreezeFlagSurvivesARestartOnlyWhenSaved) {
    StoreRegisteredPlayer("p1", "secret");
    Server& s = MakeServer();
    s.GetAuthDetails().freezeRequests = true;
    // Reloading before any save drops the flag, so the 0 below shows that setting the field alone
    // stores nothing.
    ReloadPreferences();
    EXPECT_EQ(Engine::Preferences::GetInt("freezeRequests"), 0);
    s.GetAuthDetails().SaveToPlayerPreferences();
    ReloadPreferences();
    AuthDetails loaded;
    loaded.LoadFromPlayerPreferences();
    EXPECT_TRUE(loaded.freezeRequests);
    // The key comes back too, so saving the flag has not harmed the stored identity.
    EXPECT_EQ(loaded.CreationKey(), "secret");
}

// A key sealed on this device is marked as opened here, so a later load leaves it sealed (no crypto module)
// until the first signature needs it; without the mark (a folder from an older build) it is opened at load
// and marked; on another device the mark does not match, the key does not open, and the player is forgotten.
TEST_F(PlayerHandlerTest, AStoredKeyOpenedOnThisDeviceStaysSealedUntilASignatureNeedsIt) {
    // Sealing depends on the device id, so the test fixes it instead of using the real machine's.
    Engine::SystemInfo::SetDeviceUniqueIdentifierForTests("device-a");
    AuthDetails saved;
    saved.authPlayerId = "p1";
    saved.authCreationKey = "secret";
    saved.SaveToPlayerPreferences();
    const std::string stored = Engine::Preferences::GetString("authCreationKey");
    ASSERT_EQ(stored.rfind("enc1:", 0), 0u);
    ASSERT_TRUE(Engine::Preferences::HasKey("authCreationKeyOpened"));

    ReloadPreferences();
    AuthDetails later;
    later.LoadFromPlayerPreferences();
    EXPECT_EQ(later.authPlayerId, "p1");
    // The field stays empty while the key is sealed. Code must ask HasCreationKey or CreationKey
    // and not take an empty field for a missing key.
    EXPECT_TRUE(later.authCreationKey.empty());
    EXPECT_TRUE(later.HasCreationKey());
    later.SaveToPlayerPreferences();  // an unchanged identity keeps its stored text
    // Sealing the same key twice gives different texts, so equal text proves that the stored one
    // was kept and not sealed anew.
    EXPECT_EQ(Engine::Preferences::GetString("authCreationKey"), stored);
    // Asking for the key is what opens it.
    EXPECT_EQ(later.CreationKey(), "secret");

    // Without the mark the next load cannot know that the key opens here, so it opens it at once
    // and fills the field.
    Engine::Preferences::DeleteKey("authCreationKeyOpened");
    AuthDetails older;
    older.LoadFromPlayerPreferences();
    EXPECT_EQ(older.authCreationKey, "secret");
    EXPECT_TRUE(Engine::Preferences::HasKey("authCreationKeyOpened"));

    Engine::SystemInfo::SetDeviceUniqueIdentifierForTests("device-b");
    AuthDetails moved;
    moved.LoadFromPlayerPreferences();
    // The flag tells a key that would not open from one that was never stored; both leave the
    // player without an id.
    EXPECT_TRUE(moved.creationKeyUnreadable);
    EXPECT_TRUE(moved.authPlayerId.empty());
    EXPECT_FALSE(moved.HasCreationKey());
    // The test id holds for the whole process, so it is cleared for later tests.
    Engine::SystemInfo::SetDeviceUniqueIdentifierForTests("");
}

TEST(AuthDetailsSealing, CreationKeyIsSealedPerDeviceAndOlderPlainValuesStillRead) {
    Engine::SystemInfo::SetDeviceUniqueIdentifierForTests("device-a");
    std::string sealed = AuthDetails::SealCreationKey("my-key");
    EXPECT_EQ(sealed.rfind("enc1:", 0), 0u);
    EXPECT_EQ(sealed.find("my-key"), std::string::npos);
    EXPECT_NE(sealed, AuthDetails::SealCreationKey("my-key"));  // fresh salt and nonce each time
    EXPECT_EQ(AuthDetails::OpenCreationKey(sealed), "my-key");
    // A value without the "enc1:" prefix is taken as plain text and returned as it stands.
    EXPECT_EQ(AuthDetails::OpenCreationKey("plain-from-older-build"), "plain-from-older-build");
    EXPECT_EQ(AuthDetails::OpenCreationKey(""), "");
    std::string tampered = sealed;
    // Picks whichever of two letters is not already there, so the text is sure to change.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    // A failed opening gives an empty string, the same result as an empty stored value, so the
    // return value alone does not say which it was.
    EXPECT_EQ(AuthDetails::OpenCreationKey(tampered), "");
    Engine::SystemInfo::SetDeviceUniqueIdentifierForTests("device-b");
    EXPECT_EQ(AuthDetails::OpenCreationKey(sealed), "");  // another device cannot open it
    Engine::SystemInfo::SetDeviceUniqueIdentifierForTests("");
}
