// The backend client against a real nimbo-server on a free loopback port with a temporary database:
// registration, signed requests the server accepts, shared network calls, HTTPS verification.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/App.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "server/Player.h"
#include "server/PlayersRequest.h"
#include "server/Server.h"
#include "server/ServerSettings.h"
#include "tests/backend/ServerProcess.h"
#include "tests/e2e/ClientTestSupport.h"

using namespace ZDServer::Server;
using ZDCore::Utils::JsonTable;
using ZDServer::Requests::PlayersRequest;
using ZDServer::Requests::Request;

namespace {

// Runs the client in this process against a server in a separate one, over loopback. SetUp starts
// the server, points the process-wide preferences, server settings and transport at this test,
// then makes the app; TearDown takes the settings and transport away again. The helpers queue a
// request and run app frames until a callback changes a local variable. Dropping `client` and
// calling StartClient again plays the part of a later game start, which takes its identity from
// the preferences in clientDir.
class ClientAgainstServer : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp early but gtest still calls TearDown, which therefore has to cope
        // with a client and app that were never made.
        if (const std::string why = NimboTest::StorageUnavailable(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(NimboTest::WriteFile(nimbo.SettingsPath(), R"({"gameID": "quibblet", "abGroup": "e2e"})"));
        ASSERT_TRUE(nimbo.Start()) << nimbo.LastLog();
        Engine::Application::SetPersistentDataPath(clientDir.Path());
        Engine::Preferences::ResetForTests(clientDir.Path());
        ServerSettings::Reset();
        ServerSettings::SetServerUrl(nimbo.BaseUrl());
        Engine::WebRequests::SetTransport(transport);
        app = std::make_unique<Engine::App>();
    }
    void TearDown() override {
        client.reset();
        app.reset();
        Engine::WebRequests::SetTransport(nullptr);
        ServerSettings::Reset();
    }

    bool RunUntil(const std::function<bool()>& done) { return BonkTest::RunFramesUntil(*app, done); }

    Server& StartClient() {
        // The new client is built before the assignment frees the old one. Tests reset `client`
        // first so that two never overlap; references from an earlier call are dead after that.
        client = std::make_unique<Server>();
        client->Initialise(nullptr);
        return *client;
    }

    /// Registers this install; answers the new player's id.
    std::string Register(Server& s) {
        bool done = false;
        // Either callback ends the wait, so a refusal fails at once with its code and not after
        // the full timeout.
        PlayersRequest::CreateUser(
            s, "en_GB", [&](const JsonTable& e) { ADD_FAILURE() << "registration failed: " << e.GetInt32("code"); done = true; },
            [&](const ResponsePtr&) { done = true; }, nullptr, JsonTable{{"test_1", "A"}});
        EXPECT_TRUE(RunUntil([&] { return done; }));
        // Read from the client, not from the response, so a filled id also shows that the client
        // took over the new identity.
        return s.GetAuthDetails().authPlayerId;
    }

    /// Fetches player `playerId` signed with `s`'s stored key; answers the player, or null with `error` set.
    std::shared_ptr<ZDServer::Player::Player> FetchPlayer(Server& s, const std::string& playerId, JsonTable& error) {
        std::shared_ptr<ZDServer::Player::Player> player;
        ZDServer::Requests::UsersOptions options({playerId});
        PlayersRequest::GetUsers(
            s, playerId, options, [&](const JsonTable& e) { error = e; },
            [&](const ResponsePtr& a) { player = a->GetHitFromIndex<ZDServer::Player::Player>(0); }, nullptr);
        // `error` must come in empty or the wait ends at once. A reply without a player sets
        // neither value and fails by timeout.
        EXPECT_TRUE(RunUntil([&] { return player || !error.empty(); }));
        return player;
    }

    NimboTest::TempDir serverDir;
    NimboTest::TempDir clientDir;
    // Declared after serverDir because its initialiser reads that path; members are destroyed in
    // reverse order, so the process object goes before its folder.
    NimboTest::ServerProcess nimbo{serverDir.Path()};
    std::shared_ptr<BonkTest::CountingTransport> transport = std::make_shared<BonkTest::CountingTransport>();
    std::unique_ptr<Engine::App> app;
    std::unique_ptr<Server> client;
};

}  // namespace

TEST_F(ClientAgainstServer, RegistersThenSignsRequestsTheServerAccepts) {
    Server& s = StartClient();
    const std::string playerId = Register(s);
    ASSERT_FALSE(playerId.empty());
    EXPECT_FALSE(s.GetAuthDetails().authCreationKey.empty());
    // Stored for the next start, the key sealed, never in the clear.
    Engine::Preferences::ResetForTests(clientDir.Path());
    EXPECT_EQ(Engine::Preferences::GetString("authPlayerId"), playerId);
    const std::string stored = Engine::Preferences::GetString("authCreationKey");
    // rfind limited to position 0 is a prefix test: it answers 0 for a value that starts with the
    // mark and npos otherwise.
    EXPECT_EQ(stored.rfind("enc1:", 0), 0u);
    EXPECT_EQ(stored.find(s.GetAuthDetails().authCreationKey), std::string::npos);

    // A later start signs its GET with the stored key, and the server accepts it.
    client.reset();
    Server& again = StartClient();
    EXPECT_EQ(again.GetAuthDetails().authPlayerId, playerId);
    JsonTable error;
    std::shared_ptr<ZDServer::Player::Player> player = FetchPlayer(again, playerId, error);
    ASSERT_TRUE(player) << "code " << error.GetInt32("code") << ": " << error.GetString("status");
    EXPECT_EQ(player->objectID, playerId);
    // Compares pointers: the cache has to hold the very object the callback received, not an equal
    // copy.
    EXPECT_EQ(again.GetObjectFromCache<ZDServer::Player::Player>(playerId), player);

    // A request signed with another key is refused by the server, and the refusal reaches the caller.
    again.GetAuthDetails().authCreationKey = "not-the-key";
    // The player id is unchanged and only the key is wrong, so the 401 below comes from the
    // signature check.
    JsonTable refused;
    again.QueueRequest(Request::Make("GET", "users", JsonTable{{"player_ids", ZDCore::Utils::JsonList{playerId}}}, playerId),
                       "", [&](const JsonTable& e) { refused = e; }, nullptr, nullptr, 0, -1);
    ASSERT_TRUE(RunUntil([&] { return !refused.empty(); }));
    EXPECT_EQ(refused.GetInt32("code"), 401) << refused.GetString("status");
}

TEST_F(ClientAgainstServer, ASaveMovedToAnotherMachineRegistersAgainOnceAndPlaysOn) {
    // Set before the first start, because the key is sealed for the device identifier in force
    // when it is stored.
    Engine::SystemInfo::SetDeviceUniqueIdentifierForTests("machine-a");
    const std::string first = Register(StartClient());
    ASSERT_FALSE(first.empty());

    // The same data folder on another machine: the sealed key cannot be opened there.
    client.reset();
    Engine::SystemInfo::SetDeviceUniqueIdentifierForTests("machine-b");
    Engine::Preferences::ResetForTests(clientDir.Path());
    // The messages are written while the client initialises, so logging is on and stderr captured
    // only around that call.
    Engine::Log::SetEnabled(true);
    ::testing::internal::CaptureStderr();
    Server& moved = StartClient();
    const std::string log = ::testing::internal::GetCapturedStderr();
    Engine::Log::SetEnabled(false);
    EXPECT_NE(log.find("cannot be opened on this device"), std::string::npos) << log;
    EXPECT_NE(log.find("registering again as a new player"), std::string::npos) << log;
    EXPECT_TRUE(moved.GetAuthDetails().authPlayerId.empty());
    const std::string second = Register(moved);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);

    // From then on this machine's starts keep the new player, and the server accepts its signature.
    for (int start = 0; start < 2; ++start) {
        // Two rounds: the first shows that the new identity was stored, the second that a start
        // which reads it leaves it intact.
        client.reset();
        Engine::Preferences::ResetForTests(clientDir.Path());
        Server& again = StartClient();
        EXPECT_FALSE(again.GetAuthDetails().creationKeyUnreadable);
        ASSERT_EQ(again.GetAuthDetails().authPlayerId, second);
        JsonTable error;
        EXPECT_TRUE(FetchPlayer(again, second, error)) << "code " << error.GetInt32("code");
    }
    Engine::SystemInfo::SetDeviceUniqueIdentifierForTests("");
}

TEST_F(ClientAgainstServer, TwoCallersShareOneNetworkCall) {
    Server& s = StartClient();
    const std::string playerId = Register(s);
    ASSERT_FALSE(playerId.empty());
    // Registration went through the same transport, so the count is compared with this starting
    // value.
    const int before = transport->started;
    std::vector<std::string> order;
    ZDServer::Requests::UsersOptions options({playerId});
    // The tag is copied into the callback, which runs after finished() has returned; only `order`
    // is shared by reference.
    auto finished = [&](std::string tag) { return [&order, tag](const ResponsePtr&) { order.push_back(tag); }; };
    std::string k1 = PlayersRequest::GetUsers(s, playerId, options, nullptr, finished("first"), nullptr);
    // Asked before any frame has run, while the first request is still pending, so this one can
    // join it and get the same key.
    std::string k2 = PlayersRequest::GetUsers(s, playerId, options, nullptr, finished("second"), nullptr);
    EXPECT_EQ(k1, k2);
    ASSERT_TRUE(RunUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(transport->started - before, 1);
}

TEST_F(ClientAgainstServer, HttpsNeedsATrustedCertificate) {
    ASSERT_EQ(nimbo.Stop(), 0);
    const std::string cert = serverDir.Path() + "/cert.pem", key = serverDir.Path() + "/key.pem";
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 "
                                "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" + key +
                                "' -out '" + cert + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a test certificate here";
    ASSERT_TRUE(nimbo.Start({"--cert", cert, "--key", key})) << nimbo.LastLog();
    ServerSettings::SetServerUrl(nimbo.BaseUrl(true));

    // Untrusted (self-signed, not in the system store): the registration never gets an HTTP status.
    Server& s = StartClient();
    bool registered = false;
    PlayersRequest::CreateUser(s, "en_GB", nullptr, [&](const ResponsePtr&) { registered = true; }, nullptr, std::nullopt);
    // No error callback is given, so the client's network loss flag is what ends the wait.
    ASSERT_TRUE(RunUntil([&] { return s.NetworkLoss(); }));
    EXPECT_FALSE(registered);
    client.reset();

    // Trusted through --ca-file: the same registration succeeds.
    ServerSettings::SetCaFile(cert);
    Server& trusted = StartClient();
    EXPECT_FALSE(Register(trusted).empty());
}
