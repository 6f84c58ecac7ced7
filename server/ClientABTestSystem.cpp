/*
 * Gives the player a group in each client-side A/B test and remembers it in the save store.
 * AssignGroups looks for a stored group first and draws through SelectGroupForTest only when there
 * is none. Two forms of the same choice are in play: the store keeps the group's clientID, while
 * the returned table carries its letter. Initialise has to run first, because without definitions
 * AssignGroups returns nullopt.
 */
#include "server/ClientABTestSystem.h"

#include "core/SaveDataManager.h"
#include "core/Umbrella.h"
#include "core/access/CoreAccess.h"
#include "engine/Random.h"
#include "server/ServerInterface.h"

namespace ZDServer::ClientAB {

namespace {
ZDCore::SaveDataManager* SaveStore() {
    auto* core = ZDCore::Umbrella::Instance().Core();
    return core ? core->GetSaveDataManager() : nullptr;
}
// Wraps after 26 groups, so index 26 gives "A" again.
std::string Letter(std::size_t index) { return std::string(1, static_cast<char>('A' + index % 26)); }
}  // namespace

void ClientABTestSystem::Initialise(Server::ServerInterface* configuration) {
    m_clientAB = configuration ? configuration->GetClientAB() : nullptr;
}

std::optional<std::string> ClientABTestSystem::SelectGroupForTest(const ClientABTest& test, std::string& groupID) {
    groupID = Letter(test.groups.size());
    if (test.groups.empty()) return std::nullopt;
    float total = 0.f;
    for (const auto& group : test.groups) total += group.weight;
    // With weights 1 and 3 the draw lies in 0 to 4: 0.5 is reached by the first running sum, 1,
    // and gives "A"; 2.5 is reached only by the second, 4, and gives "B". If all weights are 0,
    // the first group wins.
    const float r = Engine::Random::Range(0.f, total);
    float running = 0.f;
    std::size_t lastWeighted = 0;
    for (std::size_t i = 0; i < test.groups.size(); ++i) {
        running += test.groups[i].weight;
        if (test.groups[i].weight > 0.f) lastWeighted = i;
        if (running >= r) {
            groupID = Letter(i);
            return test.groups[i].clientID;
        }
    }
    groupID = Letter(lastWeighted);
    return test.groups[lastWeighted].clientID;
}

std::optional<ZDCore::Utils::JsonTable> ClientABTestSystem::AssignGroups() {
    if (!m_clientAB) return std::nullopt;
    ZDCore::SaveDataManager* store = SaveStore();
    ZDCore::Utils::JsonTable result;
    for (const ClientABTest& test : m_clientAB->clientABTests) {
        if (test.optimusID.empty()) continue;
        // Checked before assignPlayers, so a stored group is sent again even when the test no
        // longer takes new players. If its clientID has left the definitions, nothing is sent and
        // no new group is drawn.
        if (std::optional<std::string> stored = GetGroupIDFromTestID(test.optimusID)) {
            // Stored by a registration that did not complete: the backend never heard of it.
            for (std::size_t i = 0; i < test.groups.size(); ++i)
                if (test.groups[i].clientID == *stored) {
                    result.Set(test.optimusID, Letter(i));
                    break;
                }
            continue;
        }
        if (!test.assignPlayers) continue;
        std::string letter;
        std::optional<std::string> clientID = SelectGroupForTest(test, letter);
        if (!clientID) continue;
        result.Set(test.optimusID, letter);
        // Without a save store the letter is still sent, but the choice is not remembered.
        if (store) store->SetString(AB_TEST_GROUP, test.optimusID, *clientID);
    }
    // One save after the loop covers all the groups set in it.
    if (store) store->Save();
    if (result.empty()) return std::nullopt;
    return result;
}

std::optional<std::string> ClientABTestSystem::GetGroupIDFromTestID(const std::string& optimusID) const {
    if (optimusID.empty()) return std::nullopt;
    ZDCore::SaveDataManager* store = SaveStore();
    if (!store) return std::nullopt;
    std::string value = store->GetString(AB_TEST_GROUP, optimusID, "");
    if (value.empty()) return std::nullopt;
    return value;
}

}  // namespace ZDServer::ClientAB
